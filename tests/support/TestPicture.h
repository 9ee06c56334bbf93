#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "palette/Color.h"
#include "picture/PixelView.h"

// A white picture large enough for the window's drawing area, for tests that
// paint drawings side by side.
struct TPicture {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 560;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, PixelOf(clWhite));
  TPixelView View() { return TPixelView{pixels, kWidth, kHeight, kWidth, 0, 0}; }
};

// Distinct colours for every value below the modulus (and at least 100), or
// for `count` values; `seed` gives another table.
inline std::vector<TColor> TestPalette(int modulus, int count = 0, unsigned seed = 0) {
  std::vector<TColor> colors(static_cast<std::size_t>(count > 0 ? count : std::max(modulus, 100)));
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<TColor>(((i + seed) * 0x9E3779U) & 0xFFFFFFU);
  return colors;
}
