#pragma once

#include "picture/Bitmap.h"
#include "picture/RenderJob.h"
#include "picture/DrawingLayout.h"

// The drawing area a picture of width x height pixels is painted in: the
// window's own area (160, 10) - (752, 516) at the default 592 x 506, and
// (160, 10) - (160 + width, 10 + height) for other sizes. The offset matters:
// rows start at single-precision n*h + 10, whose truncation depends on it.
TDrawingArea RenderArea(int width, int height);

// The picture exactly as the window's "Draw It" paints it into its drawing
// area, with the window's own layout and painting: the apex, then rows
// 1 ... N-1, each cell or one-pixel column in the colour of the one entry it
// shows; values no colour selects stay white. Pixels the window would paint
// outside the area are cut off.
TBitmap RenderSampled(const TRenderJob& job, const TRowProgress& progress = {});
