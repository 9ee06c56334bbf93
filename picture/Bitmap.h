#pragma once

#include <stdexcept>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "palette/Color.h"
#include "picture/PixelView.h"

class TWorkers;

// A picture of Width x Height pixels, white when new. Pixels are laid out as
// on the window's canvas (PixelOf), so copies between the two move them
// unchanged.
class TBitmap {
 public:
  static constexpr int kMaxSide = 1 << 15;

  // Throws std::invalid_argument unless both sides are 1 ... kMaxSide. With
  // `workers`, the threads share filling it (a poster's first touch of its
  // pages is most of the cost).
  TBitmap(int width, int height, TWorkers* workers = nullptr);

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
  // Pixels are written once, white or by the caller's filling, not zeroed first.
  template <class T>
  struct TUnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = TUnsetAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };
  std::vector<std::uint32_t, TUnsetAllocator<std::uint32_t>> pixels_;
};
