#pragma once

#include "files/OutputFile.h"
#include "picture/RenderJob.h"
#include "render/RenderOptions.h"

// Posters beyond kMaxPictureSide pixels a side, and tiles (--tile), are
// painted and written band by band (RenderSampledBands), so that memory stays
// bounded whatever the size: about 4 bytes a pixel for kPosterBandPixels
// pixels of picture, as much again for the band's file bytes, and the rows'
// entries; under 300 MiB for a 65536-pixel-wide poster.
bool WantsBands(const TRenderOptions& options);

// Throws TUsageError for what bands do not give: anything but a BMP or PNG
// of rows 0 ... RANGE-1 drawn as the window draws them (no --shade, region,
// animation, listing or counts), a tile count above the picture's height, a
// BMP of more than 4 GiB.
void CheckBands(const TRenderOptions& options, bool region);

// The first and one past the last line of the tile the options ask for (the
// whole height without --tile).
std::pair<int, int> TileLines(const TRenderOptions& options);

// Renders `job` in bands and commits them to `output`. A PNG of the whole
// picture carries its location as WritePicture's do; a tile's carries none.
void WriteBands(const TRenderOptions& options, const TRenderJob& job, TOutputFile& output,
                const TRowProgress& progress);
