/*
 * Paints the apex and then each row downwards into a bitmap, in the coordinates of the window's
 * drawing area.
 */
#include "render/SampledRender.h"

#include "picture/PictureLimits.h"

TDrawingArea RenderArea(int width, int height) {
  return {kWindowArea.Left, kWindowArea.Left + static_cast<float>(width), kWindowArea.Top,
          kWindowArea.Top + static_cast<float>(height)};
}

TBitmap RenderSampled(const TRenderJob& job, const TRowProgress& progress) {
  const TDrawingArea area = RenderArea(job.Width, job.Height);
  TBitmap bitmap(job.Width, job.Height);  // white, as the window clears its area
  TPixelView view = bitmap.View();
  // The area starts at the window's offset, so the origin moves there too; otherwise the picture
  // would be shifted by that offset.
  view.OriginX = static_cast<int>(area.Left);
  view.OriginY = static_cast<int>(area.Top);

  TTriangleDrawing drawing(area, job.Settings);
  drawing.PaintApex(view, job.Colors);
  if (progress) progress(0, job.Settings.Range);
  for (int n = 1; n < job.Settings.Range; ++n) {
    drawing.PaintRow(view, n, job.LockOnes, job.Mode, job.Colors);
    if (progress) progress(n, job.Settings.Range);
  }
  return bitmap;
}
