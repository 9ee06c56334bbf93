#pragma once

// PNG files taken apart chunk by chunk, for the tests that hold a program's
// files against the encoder's bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/PngEncoder.h"

// The file with its tEXt chunks left out, every other byte as it is.
inline std::string WithoutTextChunks(const std::string& png) {
  std::string out = png.substr(0, 8);
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + i])); };
    const std::uint32_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    const std::size_t whole = std::size_t{length} + 12;
    if (png.compare(at + 4, 4, "tEXt") != 0) out += png.substr(at, whole);
    at += whole;
  }
  return out;
}

// The texts a PNG of corvana-render carries: its location alone.
inline std::array<TPngText, 1> LocationTexts(const std::string& location) {
  return {TPngText{"Corvana location", location}};
}
