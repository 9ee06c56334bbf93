#pragma once

#include <atomic>

#include "picture/CellStats.h"
#include "picture/TriangleView.h"

class TViewPainter;
class TWorkers;

// The share of non-zero cells among the points `samples` samples a pixel
// take (TViewPass::Samples: the view refined to SampleGrid(samples)): every
// sample on a cell counts once, however many samples fall on the same cell.
// For a painter of a rule with a closed form (std::invalid_argument
// otherwise). The share is not exact; SamplesPerPixel says how it was had.
// Once `cancel` is true the count stops and throws TCountCancelled.
TCellShare SampledNonZeroShare(const TViewPainter& painter, const TTriangleView& view, int samples,
                               TWorkers* workers, const std::atomic<bool>* cancel = nullptr);
