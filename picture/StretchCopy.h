#pragma once

#include "picture/PixelView.h"

// Copies the rectangle `from` of source into the rectangle `to` of target,
// scaling by nearest neighbour: target pixel (to.Left + i, to.Top + j) takes
// source pixel (from.Left + trunc(i * fromWidth / toWidth),
// from.Top + trunc(j * fromHeight / toHeight)), its value unchanged. Shrinking
// by one column therefore drops the last source column, and enlarging repeats
// pixels. Target pixels outside the target, or whose source pixel lies outside
// the source, are left as they are. Source and target must not overlap.
void StretchCopy(const TPixelView& source, const TRect& from, const TPixelView& target, const TRect& to);
