#include "explore/SaveFraming.h"

#include <algorithm>

namespace {

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / b to the nearest whole number (halves up), for b > 0.
i128 RoundDiv(i128 a, i128 b) { return FloorDiv(2 * a + b, 2 * b); }

// r times num / den, reduced to 62-bit terms as the view's own scales are.
TRatio Scaled(TRatio r, std::uint64_t num, std::uint64_t den) {
  constexpr u128 kMost = std::uint64_t{1} << 62;
  u128 n = u128{r.Num} * num;
  u128 d = u128{r.Den} * den;
  while (n > kMost || d > kMost) {
    n = (n + 1) / 2;
    d = (d + 1) / 2;
  }
  return TRatio::Of(static_cast<std::uint64_t>(std::max<u128>(n, 1)), static_cast<std::uint64_t>(std::max<u128>(d, 1)));
}

// The edge that puts the middle of `pixels` pixels of scale `to` where twice
// the middle, in 1 / from.Den of a unit, is middle2 (from: the scale the
// middle was measured in): middle - pixels to / 2, to the nearest 1 / to.Den
// of a unit. The explorer's scales have denominators of at most 2^24 and
// numerators below 2^63, so every product stays below 2^115.
i128 EdgeFor(i128 middle2, TRatio from, int pixels, TRatio to) {
  // middle2 / (2 from.Den) - pixels to.Num / (2 to.Den), in 1 / to.Den: over 2 from.Den.
  return RoundDiv(middle2 * to.Den - static_cast<i128>(pixels) * to.Num * from.Den, 2 * static_cast<i128>(from.Den));
}

}  // namespace

TTriangleView SavedView(const TExploreView& shown, int width, int height, TSaveFraming framing) {
  width = std::clamp(width, 1, TTriangleView::kMaxSide);
  height = std::clamp(height, 1, TTriangleView::kMaxSide);
  const TRatio rows = shown.Scale();
  const TRatio us = shown.UScale();
  // Twice the middle of the view on screen: in 1 / rows.Den of a row down and
  // 1 / us.Den of a half cell across.
  const i128 middleRow2 = 2 * (static_cast<i128>(shown.TopRow()) * rows.Den + shown.RowPart()) +
                          static_cast<i128>(shown.Height()) * rows.Num;
  const i128 middleU2 =
      2 * (static_cast<i128>(shown.LeftU()) * us.Den + shown.UPart()) + static_cast<i128>(shown.Width()) * us.Num;

  TRatio rowsOut = rows;
  TRatio usOut = us;
  if (framing == TSaveFraming::FitRegion) {
    // The factor max(W / w, H / h), which the tighter side sets.
    const bool byWidth = static_cast<std::int64_t>(shown.Width()) * height >=
                         static_cast<std::int64_t>(shown.Height()) * width;
    const auto num = static_cast<std::uint64_t>(byWidth ? shown.Width() : shown.Height());
    const auto den = static_cast<std::uint64_t>(byWidth ? width : height);
    rowsOut = Scaled(rows, num, den);
    usOut = Scaled(us, num, den);
  }
  // The scales as a view of this size may have them (rounded, within bounds).
  const TExploreView bounded = TExploreView::Of(0, 0, rowsOut, usOut, width, height);
  rowsOut = bounded.Scale();
  usOut = bounded.UScale();

  // The edges in 1 / Den of a row and of a half cell: whole ones and parts.
  i128 top = EdgeFor(middleRow2, rows, height, rowsOut);
  const i128 left = EdgeFor(middleU2, us, width, usOut);
  if (top < 0) top = 0;  // never above row 0
  const i128 topRow = FloorDiv(top, rowsOut.Den), leftU = FloorDiv(left, usOut.Den);
  const bool rowInside = topRow <= static_cast<i128>(TTriangleView::kMaxRow);
  const bool uInside = leftU >= -TTriangleView::kMaxU && leftU <= TTriangleView::kMaxU;
  return TTriangleView::OfScales(
             static_cast<std::uint64_t>(std::clamp<i128>(topRow, 0, TTriangleView::kMaxRow)),
             static_cast<std::int64_t>(std::clamp<i128>(leftU, -TTriangleView::kMaxU, TTriangleView::kMaxU)),
             rowsOut, usOut, width, height)
      .WithParts(rowInside ? static_cast<std::uint64_t>(top - topRow * rowsOut.Den) : 0,
                 uInside ? static_cast<std::uint64_t>(left - leftU * usOut.Den) : 0);
}
