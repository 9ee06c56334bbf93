#pragma once

#include "picture/Bitmap.h"
#include "picture/RenderJob.h"
#include "picture/DrawingLayout.h"
#include "picture/PictureLimits.h"  // RenderArea

// The picture exactly as the window's "Draw It" paints it into its drawing
// area, with the window's own layout and painting: the apex, then rows
// 1 ... N-1, each cell or one-pixel column in the colour of the one entry it
// shows; values no colour selects stay white. Pixels the window would paint
// outside the area are cut off.
TBitmap RenderSampled(const TRenderJob& job, const TRowProgress& progress = {});
