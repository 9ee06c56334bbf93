#include "picture/Bitmap.h"

#include <stdexcept>
#include <string>

namespace {

int CheckedSide(int side, const char* what) {
  if (side < 1 || side > TBitmap::kMaxSide) {
    throw std::invalid_argument(std::string("Bitmap ") + what + " " + std::to_string(side) + " is out of range");
  }
  return side;
}

}  // namespace

TBitmap::TBitmap(int width, int height)
    : width_(CheckedSide(width, "width")),
      height_(CheckedSide(height, "height")),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), PixelOf(clWhite)) {}

TPixelView TBitmap::View() { return TPixelView{pixels_, width_, height_, width_, 0, 0}; }

std::span<const std::uint32_t> TBitmap::Row(int y) const {
  return std::span<const std::uint32_t>(pixels_).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                                         static_cast<std::size_t>(width_));
}
