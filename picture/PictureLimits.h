#pragma once

#include "picture/DrawingLayout.h"

// The window's drawing area, (160, 10) - (752, 516); its size is the size of a
// picture when none is asked for.
inline constexpr TDrawingArea kWindowArea{};
inline constexpr int kDefaultPictureWidth = static_cast<int>(kWindowArea.Right - kWindowArea.Left);
inline constexpr int kDefaultPictureHeight = static_cast<int>(kWindowArea.Bottom - kWindowArea.Top);

// The largest width and height of a rendered picture.
inline constexpr int kMaxPictureSide = 16384;
