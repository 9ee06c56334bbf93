#pragma once

#include <functional>

#include "picture/Bitmap.h"
#include "picture/RenderJob.h"

// The triangle shaded by area, for pictures in which one pixel covers many
// cells. Geometry, in continuous picture coordinates (pixel (x, y) is the unit
// square [x, x+1) x [y, y+1)), for N rows on a W x H picture:
// - rows are h = H / (N+1) high; row n covers y in [n*h, (n+1)*h), so the last
//   slot of height h at the bottom stays empty, as in the window;
// - cells are w = W / (N+1) wide; row n's n+1 cells sit side by side centred on
//   the picture's middle: cell j covers x in [W/2 + (j - (n+1)/2) * w, ... + w).
// Row 0 is colour 1, as the window's apex; a cell of row n >= 1 has the colour
// its value selects, or white when no colour selects it. Each channel of a
// pixel is the area-weighted mean of the colours over the pixel's square,
// white where no cell lies, rounded to the nearest whole value (halves up).
// The areas and their sums are exact whole numbers (ShadeColumns.h), so the
// mean is exact before it is rounded.
//
// Rows are read as the engine holds them: bits, and 16- or 32-bit entries
// reduced to masks of the zero and the positive entries when only those
// decide the colour, are counted a word at a time; `rowsAs` = Expanded reads
// every row through TRowRecurrence::Row() and colours entry by entry instead,
// for checking that. Takes O(cells / 64 + N*W + W*H) time for masks and
// O(cells + N*W + W*H) for entries.
enum class TShadedRows { AsHeld, Expanded };

// Runs fn(0) ... fn(parts-1), in any order and possibly at once, and returns
// when all have returned (as TWorkers::Run does).
using TParallelFor = std::function<void(int parts, const std::function<void(int part)>& fn)>;

// How the work is split: rows held as bits are painted on the job's threads
// while they are computed, each thread over the pixel columns of its
// stretch of the rows (TRowRecurrence::TStretchLayout). Other rows come in
// blocks computed on the job's threads, then `Parts` parts paint the block,
// each over its own range of pixel columns. An empty Run runs the parts one
// after another. A block holds at most 128 rows, kept as masks, bits or a
// few rows of entries per thread.
struct TShadeParallel {
  int Parts = 1;
  TParallelFor Run;
};

TBitmap RenderShaded(const TRenderJob& job, const TRowProgress& progress = {},
                     TShadedRows rowsAs = TShadedRows::AsHeld, const TShadeParallel& parallel = {});
