#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "picture/RenderJob.h"

// Lines of a picture handed on in order: `lines` lines of the picture's
// width, top to bottom, starting at picture line `first`.
using TBandSink = std::function<void(std::span<const std::uint32_t> pixels, int first, int lines)>;

// Lines a band buffer holds beyond its band: rows less than two pixels apart
// are 2 lines tall (3 with rounding), and reach at most this far past the
// band they start in before the band is handed on. Taller rows are painted
// again into each band they reach.
inline constexpr int kBandOverlapLines = 4;

// The pixels of RenderSampled(job), lines firstLine ... lastLine-1 only,
// painted in one pass over the rows into a buffer of bandLines +
// kBandOverlapLines lines and handed to `sink` band by band (at most
// bandLines lines each), so that a poster is never whole in memory: the
// buffer takes 4 * width * (bandLines + kBandOverlapLines) bytes. Rows start
// no higher than the row before them, so a band is done once the next row
// to paint starts below it.
void RenderSampledBands(const TRenderJob& job, int firstLine, int lastLine, int bandLines, const TBandSink& sink,
                        const TRowProgress& progress = {});
