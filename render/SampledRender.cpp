#include "render/SampledRender.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr float kAreaLeft = 160;
constexpr float kAreaTop = 10;

}  // namespace

TDrawingArea RenderArea(int width, int height) {
  return {kAreaLeft, kAreaLeft + static_cast<float>(width), kAreaTop, kAreaTop + static_cast<float>(height)};
}

TBitmap RenderSampled(const TRenderJob& job, const TRowProgress& progress) {
  const TDrawingArea area = RenderArea(job.Width, job.Height);
  TBitmap bitmap(job.Width, job.Height);  // white, as the window clears its area
  TPixelView view = bitmap.View();
  view.OriginX = static_cast<int>(area.Left);
  view.OriginY = static_cast<int>(area.Top);

  TTriangleDrawing drawing(area, job.Settings);
  drawing.PaintApex(view, job.Colors);
  const int range = job.Settings.Range;
  if (progress) progress(0, range);
  if (job.Workers == nullptr) {
    for (int n = 1; n < range; ++n) {
      drawing.PaintRow(view, n, job.LockOnes, job.Mode, job.Colors);
      if (progress) progress(n, range);
    }
    return bitmap;
  }
  // Rows computed a few hundred at a time on the threads, then painted.
  drawing.UseWorkers(job.Workers);
  const std::vector<std::uint8_t> locks(512, job.LockOnes ? 1 : 0);
  for (int n = 1; n < range;) {
    const int count = std::min(range - n, static_cast<int>(locks.size()));
    drawing.ComputeRows(n, std::span(locks).first(static_cast<std::size_t>(count)));
    for (const int last = n + count; n < last; ++n) {
      drawing.PaintComputedRow(view, n, job.Mode, job.Colors);
      if (progress) progress(n, range);
    }
  }
  return bitmap;
}
