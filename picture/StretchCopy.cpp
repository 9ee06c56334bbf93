/*
 * Scales by nearest neighbour through two lookup tables, one for columns and one for rows, so that
 * the pixel loop does no division; positions off the source hold -1 and are skipped.
 */
#include "picture/StretchCopy.h"

#include <cstdint>
#include <vector>

namespace {

// Source coordinate for each target coordinate to.first ... to.last - 1, or -1
// where it falls outside the source's bounds lo ... hi - 1.
std::vector<int> SourceOf(int fromFirst, int fromLast, int toFirst, int toLast, int lo, int hi) {
  const std::int64_t fromSize = fromLast - fromFirst;
  const std::int64_t toSize = toLast - toFirst;
  std::vector<int> map(static_cast<std::size_t>(toSize));
  for (std::int64_t i = 0; i < toSize; ++i) {
    // Multiplying before dividing, in 64 bits, keeps rounding from adding up: 3 source pixels over
    // 5 target pixels give offsets 0, 0, 1, 1, 2.
    const auto s = static_cast<int>(fromFirst + i * fromSize / toSize);
    map[static_cast<std::size_t>(i)] = s >= lo && s < hi ? s : -1;
  }
  return map;
}

}  // namespace

void StretchCopy(const TPixelView& source, const TRect& from, const TPixelView& target, const TRect& to) {
  if (from.Empty() || to.Empty()) return;
  const TRect s = source.Bounds();
  const std::vector<int> column = SourceOf(from.Left, from.Right, to.Left, to.Right, s.Left, s.Right);
  const std::vector<int> row = SourceOf(from.Top, from.Bottom, to.Top, to.Bottom, s.Top, s.Bottom);
  // Clipping only narrows the loops; the tables stay indexed from the unclipped `to`, so a cut
  // edge does not shift the scaling.
  const TRect written = target.Clip(to);
  for (int y = written.Top; y < written.Bottom; ++y) {
    const int sy = row[static_cast<std::size_t>(y - to.Top)];
    if (sy < 0) continue;
    for (int x = written.Left; x < written.Right; ++x) {
      const int sx = column[static_cast<std::size_t>(x - to.Left)];
      if (sx >= 0) *target.At(x, y) = *source.At(sx, sy);
    }
  }
}
