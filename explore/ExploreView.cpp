#include "explore/ExploreView.h"

#include <algorithm>

namespace {

__extension__ typedef __int128 i128;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / b to the nearest whole number, for b > 0.
i128 RoundDiv(i128 a, i128 b) { return FloorDiv(2 * a + b, 2 * b); }

}  // namespace

TExploreView TExploreView::Whole(std::uint64_t rows, int width, int height) {
  return Triangle(0, 0, std::max<std::uint64_t>(rows, 1), width, height);
}

TExploreView TExploreView::Triangle(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width,
                                    int height) {
  TExploreView v{TBlank{}};
  v.width_ = std::clamp(width, 1, TTriangleView::kMaxSide);
  v.height_ = std::clamp(height, 1, TTriangleView::kMaxSide);
  // rows + 1 rows over the height and 2 (rows + 1) half cells over the width,
  // whichever is tighter, as the main window leaves a row's room around its drawing.
  const std::uint64_t span = std::min<std::uint64_t>(rows, 2 * kMaxRow) + 1;
  v.SetScale(TRatio::Of(span, static_cast<std::uint64_t>(std::min(v.width_, v.height_))));
  v.topRow_ = std::min(row, kMaxRow);
  // The middle of cell (row, entry) at the middle of the width.
  const i128 middle = 2 * static_cast<i128>(entry) - static_cast<i128>(row) + 1;
  v.leftU_ = static_cast<std::int64_t>(middle - RoundDiv(static_cast<i128>(v.width_) * v.scale_.Num, v.scale_.Den));
  v.Clamp();
  return v;
}

TExploreView TExploreView::Of(std::uint64_t topRow, std::int64_t leftU, TRatio cellsPerPixel, int width,
                              int height) {
  TExploreView v{TBlank{}};
  v.width_ = std::clamp(width, 1, TTriangleView::kMaxSide);
  v.height_ = std::clamp(height, 1, TTriangleView::kMaxSide);
  v.topRow_ = std::min(topRow, kMaxRow);
  v.leftU_ = std::clamp(leftU, -TTriangleView::kMaxU, TTriangleView::kMaxU);
  v.SetScale(cellsPerPixel);
  v.Clamp();
  return v;
}

TTriangleView TExploreView::View() const { return TTriangleView::OfScale(topRow_, leftU_, scale_, width_, height_); }

std::uint64_t TExploreView::CentreRow() const {
  std::uint64_t n = kMaxRow;
  View().RowAt(height_ / 2, n);
  return n;
}

std::int64_t TExploreView::CentreU() const {
  return static_cast<std::int64_t>(leftU_ + FloorDiv(static_cast<i128>(width_) * scale_.Num, scale_.Den));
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

TRatio TExploreView::MaxScale() const {
  // Twice the deepest row over the height, and over half the width.
  return TRatio::Of(2 * (kMaxRow + 1), static_cast<std::uint64_t>(std::max(height_, (width_ + 1) / 2)));
}

void TExploreView::SetScale(TRatio scale) {
  if (scale.Num == 0) scale = TRatio{1, 1};
  if (scale.Den > kScaleDen) {
    const i128 num = (static_cast<i128>(scale.Num) * kScaleDen + scale.Den / 2) / scale.Den;
    scale = TRatio::Of(static_cast<std::uint64_t>(std::max<i128>(num, 1)), kScaleDen);
  }
  const TRatio most = MaxScale();
  if (static_cast<i128>(scale.Num) * most.Den > static_cast<i128>(most.Num) * scale.Den) scale = most;
  if (static_cast<i128>(scale.Num) * kMaxMagnification < scale.Den) scale = TRatio{1, kMaxMagnification};
  scale_ = scale;
  restRow_ = restU_ = 0;
}

void TExploreView::ZoomAbout(int x, int y, std::uint64_t num, std::uint64_t den) {
  if (num == 0 || den == 0) return;
  const TRatio before = scale_;
  const i128 n = static_cast<i128>(before.Num) * num;
  const i128 d = static_cast<i128>(before.Den) * den;
  // Bring the product to 64 bits before it is reduced and rounded.
  i128 nn = n, dd = d;
  while (nn > static_cast<i128>(UINT64_MAX / 4) || dd > static_cast<i128>(UINT64_MAX / 4)) {
    nn = (nn + 1) / 2;
    dd = (dd + 1) / 2;
  }
  SetScale(TRatio::Of(static_cast<std::uint64_t>(std::max<i128>(nn, 1)), static_cast<std::uint64_t>(std::max<i128>(dd, 1))));
  const TRatio after = scale_;
  // The cell under pixel (x, y) stays under it: the row the line shows and
  // the half cell the column's centre falls in are kept, the top row and the
  // left edge being whole numbers.
  const i128 lineRow = FloorDiv((2 * static_cast<i128>(y) + 1) * before.Num, 2 * static_cast<i128>(before.Den));
  const i128 columnU = FloorDiv((2 * static_cast<i128>(x) + 1) * before.Num, before.Den);
  const i128 lineRowAfter = FloorDiv((2 * static_cast<i128>(y) + 1) * after.Num, 2 * static_cast<i128>(after.Den));
  const i128 columnUAfter = FloorDiv((2 * static_cast<i128>(x) + 1) * after.Num, after.Den);
  const i128 top = static_cast<i128>(topRow_) + lineRow - lineRowAfter;
  const i128 left = static_cast<i128>(leftU_) + columnU - columnUAfter;
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  Clamp();
}

void TExploreView::Pan(int dx, int dy) {
  // A pixel is s = Num / Den rows and 2 s half cells; the rests count 1 / Den.
  restRow_ -= static_cast<i128>(dy) * scale_.Num;
  restU_ -= 2 * static_cast<i128>(dx) * scale_.Num;
  const i128 rows = restRow_ / static_cast<i128>(scale_.Den);
  const i128 us = restU_ / static_cast<i128>(scale_.Den);
  restRow_ -= rows * scale_.Den;
  restU_ -= us * scale_.Den;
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
  // The rectangle's middle, in 1 / (2 Den) of a row and of a half cell.
  const TRatio before = scale_;
  const i128 midRow = 2 * static_cast<i128>(topRow_) * before.Den + static_cast<i128>(y0 + y1) * before.Num;
  const i128 midU = 2 * static_cast<i128>(leftU_) * before.Den + 2 * static_cast<i128>(x0 + x1) * before.Num;
  const bool byWidth = w * static_cast<std::uint64_t>(height_) >= h * static_cast<std::uint64_t>(width_);
  ZoomAbout(0, 0, byWidth ? w : h, static_cast<std::uint64_t>(byWidth ? width_ : height_));
  const TRatio after = scale_;
  // top = mid - H s / 2, left = mid - W s (the width spans 2 W s half cells).
  const i128 top = FloorDiv(midRow * after.Den - static_cast<i128>(height_) * after.Num * before.Den,
                            2 * static_cast<i128>(before.Den) * after.Den);
  const i128 left = FloorDiv(midU * after.Den - 2 * static_cast<i128>(width_) * after.Num * before.Den,
                             2 * static_cast<i128>(before.Den) * after.Den);
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  Clamp();
}

void TExploreView::CentreOn(std::uint64_t n, std::uint64_t k) {
  n = std::min(n, kMaxRow);
  k = std::min(k, n);
  const i128 top = static_cast<i128>(n) - FloorDiv(static_cast<i128>(height_) * scale_.Num, 2 * static_cast<i128>(scale_.Den));
  const i128 left = 2 * static_cast<i128>(k) - static_cast<i128>(n) + 1 -
                    RoundDiv(static_cast<i128>(width_) * scale_.Num, scale_.Den);
  topRow_ = static_cast<std::uint64_t>(std::clamp<i128>(top, 0, kMaxRow));
  leftU_ = static_cast<std::int64_t>(std::clamp<i128>(left, -TTriangleView::kMaxU, TTriangleView::kMaxU));
  restRow_ = restU_ = 0;
  Clamp();
}

void TExploreView::Resize(int width, int height) {
  width_ = std::clamp(width, 1, TTriangleView::kMaxSide);
  height_ = std::clamp(height, 1, TTriangleView::kMaxSide);
  SetScale(scale_);
  Clamp();
}

TExploreView::TBlock TExploreView::SnapToBlock(std::uint32_t p) {
  if (p < 2) return {};
  const std::uint64_t visible = VisibleRows();
  std::uint64_t block = p;
  while (block <= visible && block <= kMaxRow / p) block *= p;
  const std::uint64_t n = CentreRow();
  const std::uint64_t k = CentreEntry();
  const TBlock b{n / block * block, k / block * block, block};
  *this = Triangle(b.Row, b.Entry, b.Size, width_, height_);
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
