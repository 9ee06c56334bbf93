#pragma once

#include <stdexcept>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"
#include "picture/PixelView.h"

// A picture of Width x Height pixels, white when new. Pixels are laid out as
// on the window's canvas (PixelOf), so copies between the two move them
// unchanged.
class TBitmap {
 public:
  static constexpr int kMaxSide = 1 << 15;

  // Throws std::invalid_argument unless both sides are 1 ... kMaxSide.
  TBitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  TPixelView View();
  // Throws std::out_of_range outside the bitmap.
  TColor Pixel(int x, int y) const {
    if (x < 0 || x >= Width() || y < 0 || y >= Height()) throw std::out_of_range("Pixel outside the bitmap");
    return ColorOfPixel(Row(y)[static_cast<std::size_t>(x)]);
  }
  std::span<const std::uint32_t> Row(int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};
