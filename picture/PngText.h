#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The text a PNG file keeps under a key: a tEXt chunk, a zTXt chunk
// (deflated) or an iTXt chunk (UTF-8, deflated or not), wherever it lies
// among the chunks. The image data is skipped, not decoded, so a picture of
// any size is read in a few reads. Every chunk's CRC is checked up to the
// one found; the first chunk of the key is taken.
struct TPngTextRead {
  enum class TState {
    Found,       // Text holds the text
    NoText,      // a PNG without a chunk of that key; Reason says so
    NotPng,      // a file that is not a PNG at all
    Unreadable,  // not read: Reason says why (the system's reason, damaged, cut short)
  };
  TState State = TState::Unreadable;
  std::string Text;
  std::string Reason;
};

// A text longer than this is taken as damage, not read.
inline constexpr std::size_t kMaxPngTextBytes = std::size_t{1} << 20;

TPngTextRead ReadPngText(const std::filesystem::path& path, std::string_view key);
TPngTextRead ReadPngText(std::span<const std::uint8_t> bytes, std::string_view key);
