/*
 * Turns down regions, shading, printing, statistics and animation first, so that only a plain
 * drawing's size reaches SmallDrawingWork.
 */
#include "render/SmallWork.h"

bool SmallPictureWork(const TRenderOptions& options, bool region) {
  if (region || options.Shade || options.Print.Active || options.Stats != TStatsFormat::None ||
      options.Animate.Kind != TAnimateKind::None) {
    return false;
  }
  return SmallDrawingWork(options.Settings, options.LockOnes, options.Width, options.Height);
}
