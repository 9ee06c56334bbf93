#include "picture/SampledRender.h"

#include "picture/PictureLimits.h"

namespace {

constexpr int kReadAhead = 256;

}  // namespace

TBitmap RenderSampled(const TRenderJob& job, const TRowProgress& progress) {
  const TDrawingArea area = RenderArea(job.Width, job.Height);
  TBitmap bitmap(job.Width, job.Height, job.Workers);  // white, as the window clears its area
  TPixelView view = bitmap.View();
  view.OriginX = static_cast<int>(area.Left);
  view.OriginY = static_cast<int>(area.Top);

  // Only what stays visible is painted: nobody looks at the picture before
  // it is done.
  TTriangleDrawing drawing(area, job.Settings(), TRowSource::Best);
  drawing.UseWorkers(job.Workers);
  // Lock Ones is the same for every row: rows computed row by row can be
  // worked out many at a time on the threads.
  drawing.SetReadAhead(kReadAhead);
  drawing.PaintApex(view, job.Recipe.Colors);
  if (progress) progress(0, job.Range);
  for (int n = 1; n < job.Range; n = drawing.NextRow(n)) {
    drawing.Step(view, n, job.Recipe.LockOnes, job.Recipe.Mode(), job.Recipe.Colors);
    if (progress) progress(n, job.Range);
  }
  return bitmap;
}
