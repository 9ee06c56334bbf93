/*
 * Holds the pixels of a picture in one block, row after row with no padding, and fills it with
 * white on construction, on several threads if workers are given. View lends the block for
 * painting and Row lends one line for reading.
 */
#include "picture/Bitmap.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "triangle/Workers.h"

namespace {

// Runs in the initialiser list, so a bad side throws before any pixels are allocated.
int CheckedSide(int side, const char* what) {
  if (side < 1 || side > TBitmap::kMaxSide) {
    throw std::invalid_argument(std::string("Bitmap ") + what + " " + std::to_string(side) + " is out of range");
  }
  return side;
}

}  // namespace

TBitmap::TBitmap(int width, int height, TWorkers* workers)
    : width_(CheckedSide(width, "width")),
      height_(CheckedSide(height, "height")),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
  // The allocator leaves new pixels unset, so the fill has to reach every one.
  const std::uint32_t white = PixelOf(clWhite);
  // Parts of about a megabyte: enough to be worth a thread, few enough to balance.
  constexpr std::size_t kPartPixels = std::size_t{1} << 18;
  // Rounded up: 1,000,000 pixels make 4 parts, the last with 213,568. Parts do not overlap, so the
  // threads need no locking.
  const std::size_t parts = workers == nullptr ? 1 : (pixels_.size() + kPartPixels - 1) / kPartPixels;
  if (parts <= 1) {
    std::fill(pixels_.begin(), pixels_.end(), white);
    return;
  }
  workers->Run(static_cast<int>(parts), [&](int part) {
    const std::size_t from = static_cast<std::size_t>(part) * kPartPixels;
    const std::size_t to = std::min(pixels_.size(), from + kPartPixels);
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(from), pixels_.begin() + static_cast<std::ptrdiff_t>(to), white);
  });
}

TPixelView TBitmap::View() { return TPixelView{pixels_, width_, height_, width_, 0, 0}; }

// The caller must keep y within 0 ... Height() - 1; it is not checked here.
std::span<const std::uint32_t> TBitmap::Row(int y) const {
  return std::span<const std::uint32_t>(pixels_).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
                                                         static_cast<std::size_t>(width_));
}
