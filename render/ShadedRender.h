#pragma once

#include "picture/Bitmap.h"
#include "render/RenderJob.h"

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
// Takes O(cells + N*W + W*H) time; nothing is allocated per row. Rows held as
// bits or 16-bit entries are read as they are held (runs of bits a word at a
// time), which gives the same pixels as reading every row through
// TRowRecurrence::Row(); `rowsAs` chooses, for checking that.
enum class TShadedRows { AsHeld, Expanded };
TBitmap RenderShaded(const TRenderJob& job, const TRowProgress& progress = {},
                     TShadedRows rowsAs = TShadedRows::AsHeld);
