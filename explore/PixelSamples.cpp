/*
 * Decides how many samples a pixel gets by comparing the view's scales with the size of a cell.
 */
#include "explore/PixelSamples.h"

#include <exception>

#include "picture/RegionRender.h"

bool PixelCoversCells(const TTriangleView& view) {
  const TRatio rows = view.RowsPerPixel();
  const TRatio u = view.UPerPixel();
  // Compared as whole numbers (denominators are at most 2^62): rows > 1, u > 2.
  return rows.Num > rows.Den || u.Num > 2 * u.Den;
}

int FrameSamples(const TTriangleView& view, const TExploreSettings& settings) {
  if (settings.Samples <= 1 || !PixelCoversCells(view)) return 1;
  try {
    // The refined view is thrown away: the call only tests whether the grid is possible, and an
    // exception gives 1.
    const auto [sx, sy] = SampleGrid(settings.Samples);
    (void)view.Refined(sx, sy);
  } catch (const std::exception&) {
    return 1;
  }
  return settings.Samples;
}
