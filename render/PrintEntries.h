#pragma once

#include <functional>
#include <ostream>

#include "render/RenderOptions.h"

class TWorkers;

// Throws TUsageError, before anything is written, when the rule has no closed
// form and the row lies beyond kMaxRowByRowRow, the depth limit regions and
// --stats share, with their message (RegionRowRefusal).
void CheckPrintable(const TRenderOptions& options);

// --print: entries First ... Last of row Row, "k value" a line, to `out`, as
// ReadRowEntries reads them (rows computed on the workers, nullptr: this
// thread, telling progress(row, rows) as they go).
void PrintEntries(const TRenderOptions& options, TWorkers* workers, std::ostream& out,
                  const std::function<void(int row, int range)>& progress = {});
