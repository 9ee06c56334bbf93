#pragma once

#include "picture/SmallWork.h"
#include "render/RenderOptions.h"

// A whole-triangle picture, not shaded, with no animation, listing or
// counts, that is small work by SmallDrawingWork (picture/SmallWork.h):
// drawn on the calling thread alone.
bool SmallPictureWork(const TRenderOptions& options, bool region);
