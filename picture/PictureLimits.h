#pragma once

#include "picture/DrawingLayout.h"

// The window's drawing area, (160, 10) - (752, 516); its size is the size of a
// picture when none is asked for.
inline constexpr TDrawingArea kWindowArea{};
inline constexpr int kDefaultPictureWidth = static_cast<int>(kWindowArea.Right - kWindowArea.Left);
inline constexpr int kDefaultPictureHeight = static_cast<int>(kWindowArea.Bottom - kWindowArea.Top);

// The drawing area a picture of width x height pixels is painted in: the
// window's own area (160, 10) - (752, 516) at the default 592 x 506, and
// (160, 10) - (160 + width, 10 + height) for other sizes. The offset matters:
// rows start at single-precision n*h + 10, whose truncation depends on it.
constexpr TDrawingArea RenderArea(int width, int height) {
  return {kWindowArea.Left, kWindowArea.Left + static_cast<float>(width), kWindowArea.Top,
          kWindowArea.Top + static_cast<float>(height)};
}

// The largest width and height of a rendered picture.
inline constexpr int kMaxPictureSide = 16384;

// Posters beyond kMaxPictureSide, up to this many pixels a side, and tiles
// of any picture, are painted and encoded in bands (RenderSampledBands).
inline constexpr int kMaxPosterSide = 65536;
// The pixels of a poster's band: 64 MiB of picture at 4 bytes a pixel.
inline constexpr long long kPosterBandPixels = 1LL << 24;
