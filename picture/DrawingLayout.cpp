/*
 * Turns row numbers into pixel edges, by one of two rules that the cell width chooses: wide cells
 * are painted one by one, while narrow ones give way to one-pixel columns that each show a sampled
 * entry. Counts, boundaries and spans have to agree, since painted item j lies between boundaries
 * j and j + 1. Vertical extents come from a separate tracker, which carries the previous row's
 * bottom from call to call.
 */
#include "picture/DrawingLayout.h"

#include <stdexcept>

namespace {

// Conversion of a real value to a pixel: truncation toward zero.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

TDrawingLayout::TDrawingLayout(const TDrawingArea& area, int range)
    : area_(area),
      range_(range),
      areaWidth_(static_cast<std::int64_t>(area.Right - area.Left)),
      h_(static_cast<float>(static_cast<double>(area.Bottom - area.Top) / (range + 1.0))),
      w_(static_cast<float>(static_cast<double>(area.Right - area.Left) / (range + 1.0))),
      c_(Trunc((static_cast<double>(area.Left) + area.Right - w_) * 0.5)) {
  // BoundaryCount and PaintedCount divide by range_, so zero must not get past here.
  if (range < 1) throw std::invalid_argument("A drawing needs at least one row");
}

TRect TDrawingLayout::ClearRect() const {
  // Rows thinner than 2 pixels are stretched to 2, so the last ones can reach past the area's
  // bottom.
  return {Trunc(area_.Left), Trunc(area_.Top), Trunc(area_.Right), Trunc(area_.Bottom + 2.0)};
}

TRect TDrawingLayout::ApexRect() const {
  const float left = static_cast<float>(c_);
  const float right = w_ < 2.0F ? static_cast<float>(left + 2.0) : static_cast<float>(left + static_cast<double>(w_));
  const float top = area_.Top;
  const float bottom = static_cast<float>(static_cast<double>(top) + h_);
  return {Trunc(left), Trunc(top), Trunc(right), Trunc(bottom)};
}

int TDrawingLayout::BoundaryCount(int n) const {
  if (CellBoundaries()) return n + 2;
  // i = 0, 1, ... while i < width*n/N + 3, i.e. i*N < width*n + 3N.
  const std::int64_t limit = areaWidth_ * n + 3LL * range_;
  // Division rounded up: width 592, 1000 rows and n = 500 give 299, three more than the 296
  // columns painted, so X[296] exists to close the last one.
  return static_cast<int>((limit + range_ - 1) / range_);
}

void TDrawingLayout::Boundaries(int n, std::span<int> X) const {
  const int count = BoundaryCount(n);
  if (static_cast<int>(X.size()) < count) throw std::length_error("Boundary buffer too small");
  if (CellBoundaries()) {
    const double left = c_ - static_cast<double>(n) * w_ * 0.5;
    // Each edge is worked out from left, not from the edge before it, so rounding errors do not
    // add up along the row.
    for (int i = 0; i < count; ++i) X[static_cast<std::size_t>(i)] = Trunc(left + static_cast<double>(i) * w_);
  } else {
    const double left = c_ - static_cast<double>(areaWidth_) * n / (2.0 * range_);
    for (int i = 0; i < count; ++i) X[static_cast<std::size_t>(i)] = Trunc(left + i);
  }
}

std::pair<int, int> TDrawingLayout::Span(int n) const {
  // The same expressions as Boundaries, for i = 0 and i = PaintedCount(n).
  const int last = PaintedCount(n);
  if (CellBoundaries()) {
    const double left = c_ - static_cast<double>(n) * w_ * 0.5;
    return {Trunc(left), Trunc(left + static_cast<double>(last) * w_)};
  }
  const double left = c_ - static_cast<double>(areaWidth_) * n / (2.0 * range_);
  return {Trunc(left), Trunc(left + last)};
}

int TDrawingLayout::PaintedCount(int n) const {
  if (PaintsCells()) return n + 1;
  // j = 0, 1, ... while j < width*n/N.
  const std::int64_t limit = areaWidth_ * n;
  return static_cast<int>((limit + range_ - 1) / range_);
}

int TDrawingLayout::EntryOf(int j) const {
  if (PaintsCells()) return j;
  // For j below PaintedCount(n) the result stays below n: with width 592, 1000 rows and n = 500,
  // the last column, j = 295, shows entry 498.
  return static_cast<int>(static_cast<std::int64_t>(j) * range_ / areaWidth_);
}

TRowExtent TRowTracker::Next(int n) {
  float top = static_cast<float>(static_cast<double>(n) * h_ + areaTop_);
  const float bottom = h_ < 2.0F ? static_cast<float>(top + 2.0) : static_cast<float>(static_cast<double>(top) + h_);
  // Closes a gap that rounding may leave between rows. As bottom was taken from the unmoved top,
  // the row grows taller instead of shifting up.
  if (top > prevBottom_) top = prevBottom_;
  prevBottom_ = bottom;
  return {Trunc(top), Trunc(bottom)};
}
