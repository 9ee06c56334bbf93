#pragma once

#include <functional>
#include <ostream>

#include "render/RenderOptions.h"

class TWorkers;

// The deepest row --print computes row by row, for the rules that have no
// closed form (TCellFormula): the engine's last row.
inline constexpr std::uint64_t kMaxPrintRowByRow = kMaxRange - 1;

// Throws TUsageError, before anything is written, when the rule has no closed
// form and the row lies beyond kMaxPrintRowByRow; the message names the rules
// that reach every row.
void CheckPrintable(const TRenderOptions& options);

// --print: entries First ... Last of row Row, "k value" a line, to `out`.
// Closed forms read each entry straight from n and k (a batch of entries a
// row at a time); other rules compute rows 0 ... Row on the workers
// (nullptr: this thread), telling progress(row, rows) as they go.
void PrintEntries(const TRenderOptions& options, TWorkers* workers, std::ostream& out,
                  const std::function<void(int row, int range)>& progress = {});
