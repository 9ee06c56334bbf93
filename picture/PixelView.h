#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "palette/Color.h"

static_assert(std::endian::native == std::endian::little, "pixels are laid out for little-endian machines");

// A rectangle (Left, Top) - (Right, Bottom): columns Left ... Right-1 and rows
// Top ... Bottom-1; empty when Right <= Left or Bottom <= Top.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Smallest rectangle holding both; an empty rectangle adds nothing.
TRect Union(const TRect& a, const TRect& b);

// One pixel: bytes R, G, B, 0xFF in memory, which on a little-endian machine is
// the colour value with 0xFF in the top byte.
constexpr std::uint32_t PixelOf(TColor c) { return 0xFF000000U | (static_cast<std::uint32_t>(c) & 0xFFFFFFU); }
constexpr TColor ColorOfPixel(std::uint32_t p) { return static_cast<TColor>(p & 0xFFFFFFU); }

// A window onto 32-bit pixels addressed in drawing coordinates: coordinate
// (x, y) is pixels[(y - OriginY) * Stride + (x - OriginX)]. Writes are clipped.
struct TPixelView {
  std::span<std::uint32_t> Pixels;
  int Width = 0;
  int Height = 0;
  std::ptrdiff_t Stride = 0;  // in pixels
  int OriginX = 0;
  int OriginY = 0;

  TRect Bounds() const { return {OriginX, OriginY, OriginX + Width, OriginY + Height}; }
  TRect Clip(const TRect& r) const;

  // Address of pixel (x, y), which must lie inside Bounds().
  std::uint32_t* At(int x, int y) const {
    return Pixels.data() + static_cast<std::ptrdiff_t>(y - OriginY) * Stride + (x - OriginX);
  }
  TColor ColorAt(int x, int y) const { return ColorOfPixel(*At(x, y)); }

  // Fills the clipped rectangle; returns the part that was written.
  TRect Fill(const TRect& r, TColor color) const;
};
