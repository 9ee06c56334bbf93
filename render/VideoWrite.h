#pragma once

#include <functional>

#include "files/OutputFile.h"
#include "picture/Bitmap.h"
#include "render/RenderOptions.h"

// Renders every frame with `render` (given its number) and encodes them into
// `output` as the video its format names (--fps, --quality), as EncodeVideo
// does (picture/VideoPipeline.h). frameDone(i) is told once frame i is
// painted. The file appears whole or not at all (TOutputFile).
void WriteVideo(const TRenderOptions& options, const std::function<TBitmap(int frame)>& render, TOutputFile& output,
                const std::function<void(int frame)>& frameDone = {});
