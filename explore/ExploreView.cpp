#include "explore/ExploreView.h"

#include <algorithm>
#include <optional>

namespace {

__extension__ typedef __int128 i128;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / b to the nearest whole number, for b > 0.
i128 RoundDiv(i128 a, i128 b) { return FloorDiv(2 * a + b, 2 * b); }

__extension__ typedef unsigned __int128 u128;

constexpr u128 kMostTerm = std::uint64_t{1} << 62;

enum class TSide { Nearest, Below, Above };

// The ratio closest to n / d (d > 0) among the convergents of its continued
// fraction whose terms are at most maxNum and maxDen (the best approximations
// for the size of their terms), on the side asked for where there is one:
// n / d itself when it fits; at least 1 / maxDen.
TRatio Closest(u128 n, u128 d, u128 maxNum, u128 maxDen, TSide side = TSide::Nearest) {
  u128 h0 = 0, h1 = 1, k0 = 1, k1 = 0;  // the two convergents before, numerators and denominators
  u128 bestH = 0, bestK = 1, lastH = 0, lastK = 1;
  bool any = false, onSide = false;
  for (int i = 0; d != 0; ++i) {
    const u128 a = n / d;
    if ((h1 != 0 && a > (maxNum - h0) / h1) || (k1 != 0 && a > (maxDen - k0) / k1)) break;
    const u128 h = a * h1 + h0, k = a * k1 + k0;
    h0 = h1, h1 = h, k0 = k1, k1 = k;
    lastH = h, lastK = k, any = true;
    const u128 r = n - a * d;
    // Convergents 0, 2, 4 ... lie below n / d, 1, 3 ... above; the last is n / d.
    if (side == TSide::Nearest || r == 0 || (i % 2 == 0) == (side == TSide::Below)) {
      bestH = h, bestK = k, onSide = true;
    }
    n = d;
    d = r;
  }
  if (!any) return TRatio{static_cast<std::uint64_t>(maxNum), 1};  // past maxNum
  if (!onSide) bestH = lastH, bestK = lastK;
  if (bestH == 0) return TRatio{1, static_cast<std::uint64_t>(maxDen)};
  return TRatio{static_cast<std::uint64_t>(bestH), static_cast<std::uint64_t>(bestK)};
}

// n / d (both > 0) as a ratio of 62-bit whole numbers: exact when it fits in
// lowest terms, else the closest that does (off by far less than one part in
// 2^60 unless the value itself is beyond 2^62 or below 2^-62).
TRatio Reduced(u128 n, u128 d) {
  if (n <= kMostTerm && d <= kMostTerm) {
    return TRatio::Of(static_cast<std::uint64_t>(std::max<u128>(n, 1)), static_cast<std::uint64_t>(std::max<u128>(d, 1)));
  }
  return Closest(n, std::max<u128>(d, 1), kMostTerm, kMostTerm);
}

// r times f, f of 62-bit terms.
TRatio Times(TRatio r, TRatio f) { return Reduced(u128{r.Num} * f.Num, u128{r.Den} * f.Den); }

// b / a, the factor that takes a to b.
TRatio FactorTo(TRatio a, TRatio b) { return Reduced(u128{b.Num} * a.Den, u128{b.Den} * a.Num); }

// Aspects of terms up to this (square cells: 2 / 1) are kept exactly.
constexpr std::uint64_t kExactAspect = std::uint64_t{1} << 24;

bool Less(TRatio a, TRatio b) { return u128{a.Num} * b.Den < u128{b.Num} * a.Den; }

// r to the nearest multiple of 1 / kScaleDen when its denominator is larger
// (at least 1 / kScaleDen); a value too large for that, to the nearest whole
// number (off by less than one part in 2^38).
TRatio Rounded(TRatio r) {
  constexpr std::uint64_t kDen = TExploreView::kScaleDen;
  if (r.Num == 0) return TRatio{1, 1};
  if (r.Den <= kDen) return r;
  const u128 num = (u128{r.Num} * kDen + r.Den / 2) / r.Den;
  if (num > kMostTerm) return TRatio{static_cast<std::uint64_t>((u128{r.Num} + r.Den / 2) / r.Den), 1};
  return TRatio::Of(static_cast<std::uint64_t>(std::max<u128>(num, 1)), kDen);
}

}  // namespace

TExploreView TExploreView::Whole(std::uint64_t rows, int width, int height) {
  return Triangle(0, 0, std::max<std::uint64_t>(rows, 1), width, height);
}

TExploreView TExploreView::Triangle(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width,
                                    int height) {
  TExploreView v = Placed(row, entry, rows, width, height);
  v.Clamp();
  return v;
}

TExploreView TExploreView::Placed(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width,
                                  int height) {
  TExploreView v{TBlank{}};
  v.width_ = std::clamp(width, 1, TTriangleView::kMaxSide);
  v.height_ = std::clamp(height, 1, TTriangleView::kMaxSide);
  // rows + 1 rows over the height and 2 (rows + 1) half cells over the width,
  // whichever is tighter, as the main window leaves a row's room around its drawing.
  const std::uint64_t span = std::min<std::uint64_t>(rows, 2 * kMaxRow) + 1;
  const auto side = static_cast<std::uint64_t>(std::min(v.width_, v.height_));
  v.aspect_ = TRatio{2, 1};
  v.SetRowScale(TRatio::Of(span, side));
  v.topRow_ = std::min(row, kMaxRow);
  // The middle of cell (row, entry) at the middle of the width.
  const i128 middle = 2 * static_cast<i128>(entry) - static_cast<i128>(row) + 1;
  v.leftU_ = static_cast<std::int64_t>(
      middle - RoundDiv(static_cast<i128>(v.width_) * v.uScale_.Num, 2 * static_cast<i128>(v.uScale_.Den)));
  return v;
}

TExploreView TExploreView::Of(std::uint64_t topRow, std::int64_t leftU, TRatio cellsPerPixel, int width,
                              int height) {
  if (cellsPerPixel.Num == 0 || cellsPerPixel.Den == 0) cellsPerPixel = TRatio{1, 1};
  return Of(topRow, leftU, cellsPerPixel, Reduced(u128{2} * cellsPerPixel.Num, cellsPerPixel.Den), width, height);
}

TExploreView TExploreView::Of(std::uint64_t topRow, std::int64_t leftU, TRatio rowsPerPixel, TRatio uPerPixel,
                              int width, int height) {
  TExploreView v{TBlank{}};
  v.width_ = std::clamp(width, 1, TTriangleView::kMaxSide);
  v.height_ = std::clamp(height, 1, TTriangleView::kMaxSide);
  v.topRow_ = std::min(topRow, kMaxRow);
  v.leftU_ = std::clamp(leftU, -TTriangleView::kMaxU, TTriangleView::kMaxU);
  if (rowsPerPixel.Num == 0 || rowsPerPixel.Den == 0) rowsPerPixel = TRatio{1, 1};
  if (uPerPixel.Num == 0 || uPerPixel.Den == 0) uPerPixel = TRatio{2, 1};
  // As given, even off to the side of the triangle: the next move clamps it.
  v.SetScales(rowsPerPixel, uPerPixel);
  v.aspect_ = Reduced(u128{v.uScale_.Num} * v.scale_.Den, u128{v.uScale_.Den} * v.scale_.Num);
  return v;
}

TExploreView TExploreView::Of(const TTriangleView& view) {
  TExploreView v = Of(view.TopRow(), view.LeftU(), view.RowsPerPixel(), view.UPerPixel(), view.Width(), view.Height());
  // A part in the units of the scale kept: as given, or rounded down to the rounded scale's.
  const auto part = [](std::uint64_t given, TRatio from, TRatio to) {
    return static_cast<i128>(u128{given} * to.Den / from.Den);
  };
  v.restRow_ = part(view.RowPart(), view.RowsPerPixel(), v.scale_);
  v.restU_ = part(view.UPart(), view.UPerPixel(), v.uScale_);
  return v;
}

TTriangleView TExploreView::View() const {
  return TTriangleView::OfScales(topRow_, leftU_, scale_, uScale_, width_, height_)
      .WithParts(static_cast<std::uint64_t>(restRow_), static_cast<std::uint64_t>(restU_));
}

bool TExploreView::SquareCells() const { return u128{uScale_.Num} * scale_.Den == u128{2} * scale_.Num * uScale_.Den; }

std::uint64_t TExploreView::CentreRow() const {
  std::uint64_t n = kMaxRow;
  View().RowAt(height_ / 2, n);
  return n;
}

std::int64_t TExploreView::CentreU() const {
  return static_cast<std::int64_t>(
      leftU_ + FloorDiv(2 * restU_ + static_cast<i128>(width_) * uScale_.Num, 2 * static_cast<i128>(uScale_.Den)));
}

std::uint64_t TExploreView::CentreEntry() const {
  const std::uint64_t n = CentreRow();
  const i128 twice = static_cast<i128>(CentreU()) + static_cast<i128>(n);
  if (twice < 0) return 0;
  return static_cast<std::uint64_t>(std::min<i128>(twice / 2, static_cast<i128>(n)));
}

std::uint64_t TExploreView::VisibleRows() const {
  const i128 rows = (static_cast<i128>(height_) * scale_.Num + scale_.Den - 1) / scale_.Den;
  return static_cast<std::uint64_t>(std::min<i128>(rows, static_cast<i128>(UINT64_MAX)));
}

TExploreView::TBounds TExploreView::Bounds() const {
  // Twice the deepest row over the height, and over half the width; at most
  // kMaxMagnification pixels a cell each way.
  return {TRatio::Of(2 * (kMaxRow + 1), static_cast<std::uint64_t>(height_)),
          TRatio::Of(4 * (kMaxRow + 1), static_cast<std::uint64_t>(std::max((width_ + 1) / 2, 1))),
          TRatio{1, kMaxMagnification}, TRatio::Of(2, kMaxMagnification)};
}

void TExploreView::SetRowScale(TRatio rows) {
  const TBounds b = Bounds();
  // The bounds of the half cells across, as bounds of the rows down at this
  // aspect (exactly: u / aspect = u.Num aspect.Den / (u.Den aspect.Num)).
  const u128 atUMostNum = u128{b.UMost.Num} * aspect_.Den, atUMostDen = u128{b.UMost.Den} * aspect_.Num;
  const u128 atULeastNum = u128{b.ULeast.Num} * aspect_.Den, atULeastDen = u128{b.ULeast.Den} * aspect_.Num;
  const TRatio rowsAtUMost = Reduced(atUMostNum, atUMostDen);
  const TRatio rowsAtULeast = Reduced(atULeastNum, atULeastDen);
  const bool uFirstAtMost = Less(rowsAtUMost, b.RowsMost);
  const bool uFirstAtLeast = Less(b.RowsLeast, rowsAtULeast);
  const TRatio most = uFirstAtMost ? rowsAtUMost : b.RowsMost;
  const TRatio least = uFirstAtLeast ? rowsAtULeast : b.RowsLeast;
  if (Less(most, least)) {
    // An aspect so extreme that both bounds cannot hold: each on its own.
    SetScales(rows, Reduced(u128{rows.Num} * aspect_.Num, u128{rows.Den} * aspect_.Den));
    return;
  }
  rows = Rounded(rows);
  restRow_ = restU_ = 0;
  if (aspect_.Num <= kExactAspect && aspect_.Den <= kExactAspect) {
    // The half cells across are the rows times the aspect, exactly (square
    // cells stay square): the rows' terms small enough for that, and at a
    // bound the closest such rows within it.
    const u128 maxNum = kMostTerm / aspect_.Num, maxDen = kMostTerm / aspect_.Den;
    if (!Less(rows, most)) {
      rows = uFirstAtMost ? Closest(atUMostNum, atUMostDen, maxNum, maxDen, TSide::Below)
                          : Closest(b.RowsMost.Num, b.RowsMost.Den, maxNum, maxDen, TSide::Below);
    } else if (!Less(least, rows)) {
      rows = uFirstAtLeast ? Closest(atULeastNum, atULeastDen, maxNum, maxDen, TSide::Above)
                           : Closest(b.RowsLeast.Num, b.RowsLeast.Den, maxNum, maxDen, TSide::Above);
    } else {
      rows = Closest(rows.Num, rows.Den, maxNum, maxDen);
    }
    scale_ = rows;
    uScale_ = Reduced(u128{rows.Num} * aspect_.Num, u128{rows.Den} * aspect_.Den);
    return;
  }
  // An aspect of larger terms: the half cells across rounded as the rows
  // are, each time from the aspect given (the error does not add up); at a
  // bound of their own they are that bound.
  std::optional<TRatio> u;
  if (!Less(rows, most)) {
    rows = Rounded(most);
    if (uFirstAtMost) u = b.UMost;
  } else if (!Less(least, rows)) {
    rows = Rounded(least);
    if (uFirstAtLeast) u = b.ULeast;
  }
  scale_ = rows;
  uScale_ = u ? *u : Rounded(Reduced(u128{rows.Num} * aspect_.Num, u128{rows.Den} * aspect_.Den));
}

void TExploreView::SetScales(TRatio rows, TRatio u) {
  rows = Rounded(rows);
  u = Rounded(u);
  const TBounds b = Bounds();
  const TRatio rowsMost = b.RowsMost, uMost = b.UMost, rowsLeast = b.RowsLeast, uLeast = b.ULeast;
  // A scale past its bound brings both back by the same factor; twice round,
  // as the second scale may then pass one of its own.
  for (int pass = 0; pass < 2; ++pass) {
    if (Less(rowsMost, rows)) u = Times(u, FactorTo(rows, rowsMost)), rows = rowsMost;
    if (Less(rows, rowsLeast)) u = Times(u, FactorTo(rows, rowsLeast)), rows = rowsLeast;
    if (Less(uMost, u)) rows = Times(rows, FactorTo(u, uMost)), u = uMost;
    if (Less(u, uLeast)) rows = Times(rows, FactorTo(u, uLeast)), u = uLeast;
    rows = Rounded(rows);
    u = Rounded(u);
  }
  // An aspect so extreme that both bounds cannot hold: each on its own.
  rows = Less(rowsMost, rows) ? rowsMost : Less(rows, rowsLeast) ? rowsLeast : rows;
  u = Less(uMost, u) ? uMost : Less(u, uLeast) ? uLeast : u;
  scale_ = rows;
  uScale_ = u;
  restRow_ = restU_ = 0;
}

void TExploreView::ZoomAbout(int x, int y, std::uint64_t num, std::uint64_t den) {
  if (num == 0 || den == 0) return;
  const TRatio before = scale_, beforeU = uScale_;
  const i128 restBefore = restRow_, restUBefore = restU_;
  const TRatio factor = Reduced(num, den);
  SetRowScale(Times(scale_, factor));
  // Already at a bound: nothing moves, so that pushing on it does not wear
  // the aspect down one rounding at a time.
  const TRatio after = scale_, afterU = uScale_;
  if ((num > den && !Less(before, after) && !Less(beforeU, afterU)) ||
      (num < den && !Less(after, before) && !Less(afterU, beforeU))) {
    scale_ = before;
    uScale_ = beforeU;
    restRow_ = restBefore;
    restU_ = restUBefore;
    return;
  }
  // The cell under pixel (x, y) stays under it: the row the line shows and
  // the half cell the column's centre falls in are kept (from the edges'
  // parts before), the top row and the left edge whole numbers after.
  const auto rowOf = [y](TRatio s, i128 part) {
    return FloorDiv(2 * part + (2 * static_cast<i128>(y) + 1) * s.Num, 2 * static_cast<i128>(s.Den));
  };
  const auto uOf = [x](TRatio s, i128 part) {
    return FloorDiv(2 * part + (2 * static_cast<i128>(x) + 1) * s.Num, 2 * static_cast<i128>(s.Den));
  };
  const i128 top = static_cast<i128>(topRow_) + rowOf(before, restBefore) - rowOf(after, 0);
  const i128 left = static_cast<i128>(leftU_) + uOf(beforeU, restUBefore) - uOf(afterU, 0);
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  Clamp();
}

void TExploreView::Pan(int dx, int dy) {
  // A pixel is Num / Den rows and UNum / UDen half cells; the rests count 1 / Den and 1 / UDen.
  restRow_ -= static_cast<i128>(dy) * scale_.Num;
  restU_ -= static_cast<i128>(dx) * uScale_.Num;
  // Whole rows and half cells to the edges, the parts left 0 ... Den - 1.
  const i128 rows = FloorDiv(restRow_, static_cast<i128>(scale_.Den));
  const i128 us = FloorDiv(restU_, static_cast<i128>(uScale_.Den));
  restRow_ -= rows * scale_.Den;
  restU_ -= us * uScale_.Den;
  const i128 top = static_cast<i128>(topRow_) + rows;
  if (top < 0 || top > static_cast<i128>(kMaxRow)) restRow_ = 0;
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(
      std::clamp<i128>(static_cast<i128>(leftU_) + us, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  const i128 restRow = restRow_, restU = restU_;
  Clamp();
  restRow_ = restRow;
  restU_ = restU;
}

void TExploreView::Frame(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  const std::uint64_t w = static_cast<std::uint64_t>(std::max(x1 - x0, 1));
  const std::uint64_t h = static_cast<std::uint64_t>(std::max(y1 - y0, 1));
  // The rectangle's middle, in 1 / (2 Den) of a row and 1 / (2 UDen) of a half cell.
  const TRatio before = scale_, beforeU = uScale_;
  const i128 midRow =
      2 * (static_cast<i128>(topRow_) * before.Den + restRow_) + static_cast<i128>(y0 + y1) * before.Num;
  const i128 midU = 2 * (static_cast<i128>(leftU_) * beforeU.Den + restU_) + static_cast<i128>(x0 + x1) * beforeU.Num;
  const bool byWidth = w * static_cast<std::uint64_t>(height_) >= h * static_cast<std::uint64_t>(width_);
  ZoomAbout(0, 0, byWidth ? w : h, static_cast<std::uint64_t>(byWidth ? width_ : height_));
  const TRatio after = scale_, afterU = uScale_;
  // top = mid - H s / 2, left = mid - W u / 2.
  const i128 top = FloorDiv(midRow * after.Den - static_cast<i128>(height_) * after.Num * before.Den,
                            2 * static_cast<i128>(before.Den) * after.Den);
  const i128 left = FloorDiv(midU * afterU.Den - static_cast<i128>(width_) * afterU.Num * beforeU.Den,
                             2 * static_cast<i128>(beforeU.Den) * afterU.Den);
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  Clamp();
}

void TExploreView::CentreOn(std::uint64_t n, std::uint64_t k) {
  n = std::min(n, kMaxRow);
  k = std::min(k, n);
  const i128 top = static_cast<i128>(n) - FloorDiv(static_cast<i128>(height_) * scale_.Num, 2 * static_cast<i128>(scale_.Den));
  const i128 left = 2 * static_cast<i128>(k) - static_cast<i128>(n) + 1 -
                    RoundDiv(static_cast<i128>(width_) * uScale_.Num, 2 * static_cast<i128>(uScale_.Den));
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  restRow_ = restU_ = 0;
  Clamp();
}

void TExploreView::Resize(int width, int height) {
  width = std::clamp(width, 1, TTriangleView::kMaxSide);
  height = std::clamp(height, 1, TTriangleView::kMaxSide);
  if (width == width_ && height == height_) return;  // a view as given stays so
  width_ = width;
  height_ = height;
  // The edges' parts stay where the scales do.
  const TRatio rows = scale_, us = uScale_;
  const i128 restRow = restRow_, restU = restU_;
  SetRowScale(scale_);
  Clamp();
  if (scale_ == rows && uScale_ == us) {
    restRow_ = restRow;
    restU_ = restU;
  }
}

TExploreView::TBlock TExploreView::SnapToBlock(std::uint32_t p) {
  if (p < 2) return {};
  const std::uint64_t visible = VisibleRows();
  std::uint64_t block = p;
  while (block <= visible && block <= kMaxRow / p) block *= p;
  const std::uint64_t n = CentreRow();
  const std::uint64_t k = CentreEntry();
  const TBlock b{n / block * block, k / block * block, block};
  // Not clamped: near row 10^18 the block's lower part may lie past it, and
  // the block stays at the top of the view (the next move brings the middle back).
  *this = Placed(b.Row, b.Entry, b.Size, width_, height_);
  return b;
}

void TExploreView::Clamp() {
  // The middle row at most the deepest.
  const i128 half = FloorDiv(static_cast<i128>(height_) * scale_.Num, 2 * static_cast<i128>(scale_.Den));
  if (static_cast<i128>(topRow_) + half > static_cast<i128>(kMaxRow)) {
    topRow_ = static_cast<std::uint64_t>(std::max<i128>(static_cast<i128>(kMaxRow) - half, 0));
  }
  // Row n covers U in [-n, n + 2): the middle stays over the middle row's cells.
  const i128 n = static_cast<i128>(CentreRow());
  const i128 middle = CentreU();
  if (middle < -n) leftU_ += static_cast<std::int64_t>(-n - middle);
  if (middle > n + 1) leftU_ -= static_cast<std::int64_t>(middle - (n + 1));
  restRow_ = restU_ = 0;
}
