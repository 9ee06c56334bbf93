#include "explore/ExploreView.h"

#include <algorithm>

namespace {

using TFixed = TExploreView::TFixed;
constexpr TFixed kOne = TExploreView::kOne;

// floor(a / b) for b > 0.
TFixed FloorDiv(TFixed a, TFixed b) {
  TFixed q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

TFixed FloorToWhole(TFixed v) { return FloorDiv(v, kOne); }

TFixed Whole(std::uint64_t v) { return static_cast<TFixed>(v) * kOne; }

}  // namespace

TExploreView TExploreView::Whole(std::uint64_t rows, int width, int height) {
  return Triangle(0, 0, rows, width, height);
}

TExploreView TExploreView::Triangle(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width,
                                    int height) {
  TExploreView v;
  v.width_ = std::max(width, 1);
  v.height_ = std::max(height, 1);
  const TFixed span = static_cast<TFixed>(rows) + 1;
  v.rowsPerPixel_ = span * kOne / v.height_;
  v.uPerPixel_ = 2 * span * kOne / v.width_;
  v.top_ = ::Whole(row);
  // The apex covers U in [2 entry - row, 2 entry - row + 2); its middle, and the
  // middle of every row below, sits at the middle of the view.
  const TFixed apexMiddle = (2 * static_cast<TFixed>(entry) - static_cast<TFixed>(row) + 1) * kOne;
  v.left_ = apexMiddle - v.uPerPixel_ * v.width_ / 2;
  v.Clamp();
  return v;
}

bool TExploreView::RowAt(int y, std::uint64_t& n) const {
  const TFixed row = FloorToWhole(top_ + rowsPerPixel_ * y);
  if (row < 0 || row > static_cast<TFixed>(kMaxRow)) return false;
  n = static_cast<std::uint64_t>(row);
  return true;
}

std::int64_t TExploreView::UAt(int x) const { return static_cast<std::int64_t>(FloorToWhole(left_ + uPerPixel_ * x)); }

bool TExploreView::EntryOfU(std::int64_t u, std::uint64_t n, std::uint64_t& k) {
  const TFixed twice = static_cast<TFixed>(u) + static_cast<TFixed>(n);  // 2k or 2k + 1
  if (twice < 0 || twice >= 2 * static_cast<TFixed>(n) + 2) return false;
  k = static_cast<std::uint64_t>(twice / 2);
  return true;
}

bool TExploreView::EntryAt(int x, std::uint64_t n, std::uint64_t& k) const { return EntryOfU(UAt(x), n, k); }

std::int64_t TExploreView::CentreRow() const {
  return static_cast<std::int64_t>(FloorToWhole(top_ + rowsPerPixel_ * height_ / 2));
}

std::int64_t TExploreView::CentreU() const {
  return static_cast<std::int64_t>(FloorToWhole(left_ + uPerPixel_ * width_ / 2));
}

std::uint64_t TExploreView::VisibleRows() const {
  return static_cast<std::uint64_t>((rowsPerPixel_ * height_ + kOne - 1) / kOne);
}

TFixed TExploreView::MaxRowsPerPixel() const { return 2 * ::Whole(kMaxRow + 1) / height_; }

void TExploreView::ZoomAbout(int x, int y, std::int64_t num, std::int64_t den) {
  if (num <= 0 || den <= 0) return;
  const TFixed pointRow = top_ + rowsPerPixel_ * y;
  const TFixed pointU = left_ + uPerPixel_ * x;
  TFixed rows = rowsPerPixel_ * num / den;
  TFixed us = uPerPixel_ * num / den;
  // Both scales stop at their limits together, keeping their ratio.
  const TFixed maxRows = MaxRowsPerPixel();
  const TFixed maxUs = 4 * ::Whole(kMaxRow + 1) / width_;
  if (rows > maxRows) {
    us = us * maxRows / rows;
    rows = maxRows;
  }
  if (us > maxUs) {
    rows = rows * maxUs / us;
    us = maxUs;
  }
  if (rows < kMinRowsPerPixel) {
    us = us * kMinRowsPerPixel / rows;
    rows = kMinRowsPerPixel;
  }
  if (rows <= 0 || us <= 0) return;
  rowsPerPixel_ = rows;
  uPerPixel_ = us;
  top_ = pointRow - rowsPerPixel_ * y;
  left_ = pointU - uPerPixel_ * x;
  Clamp();
}

void TExploreView::Pan(int dx, int dy) {
  top_ -= rowsPerPixel_ * dy;
  left_ -= uPerPixel_ * dx;
  Clamp();
}

void TExploreView::Frame(int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  const std::int64_t w = std::max(x1 - x0, 1);
  const std::int64_t h = std::max(y1 - y0, 1);
  const TFixed middleRow = top_ + rowsPerPixel_ * (y0 + y1) / 2;
  const TFixed middleU = left_ + uPerPixel_ * (x0 + x1) / 2;
  // The rectangle fits when the larger of w / width and h / height becomes 1.
  const bool byWidth = w * height_ >= h * width_;
  ZoomAbout(0, 0, byWidth ? w : h, byWidth ? width_ : height_);
  top_ = middleRow - rowsPerPixel_ * height_ / 2;
  left_ = middleU - uPerPixel_ * width_ / 2;
  Clamp();
}

void TExploreView::CentreOn(std::uint64_t n, std::uint64_t k) {
  top_ = ::Whole(n) + kOne / 2 - rowsPerPixel_ * height_ / 2;
  left_ = (2 * static_cast<TFixed>(k) - static_cast<TFixed>(n) + 1) * kOne - uPerPixel_ * width_ / 2;
  Clamp();
}

void TExploreView::Resize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  ZoomAbout(0, 0, 1, 1);  // the scale limits of the new size
}

void TExploreView::SnapToBlock(std::uint32_t p) {
  if (p < 2) return;
  const std::uint64_t visible = VisibleRows();
  std::uint64_t block = p;
  while (block <= visible && block <= kMaxRow / p) block *= p;
  const std::uint64_t n = static_cast<std::uint64_t>(std::max<std::int64_t>(CentreRow(), 0));
  std::uint64_t k = 0;
  if (!EntryOfU(CentreU(), n, k)) k = CentreU() < 0 ? 0 : n;
  *this = Triangle(n / block * block, k / block * block, block, width_, height_);
}

void TExploreView::Clamp() {
  const TFixed middleRow = top_ + rowsPerPixel_ * height_ / 2;
  if (middleRow < 0) top_ -= middleRow;
  const TFixed deepest = ::Whole(kMaxRow);
  if (middleRow > deepest) top_ -= middleRow - deepest;
  // Row n covers U in [-n, n + 2): the middle of the view stays over the
  // middle row's cells.
  const TFixed n = std::max<TFixed>(FloorToWhole(top_ + rowsPerPixel_ * height_ / 2), 0);
  const TFixed middleU = left_ + uPerPixel_ * width_ / 2;
  const TFixed lo = -n * kOne;
  const TFixed hi = (n + 2) * kOne - 1;
  if (middleU < lo) left_ += lo - middleU;
  if (middleU > hi) left_ -= middleU - hi;
}

void TExploreView::Set(int width, int height, TFixed top, TFixed left, TFixed rowsPerPixel, TFixed uPerPixel) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  top_ = top;
  left_ = left;
  rowsPerPixel_ = std::max<TFixed>(rowsPerPixel, 1);
  uPerPixel_ = std::max<TFixed>(uPerPixel, 1);
  ZoomAbout(0, 0, 1, 1);
}
