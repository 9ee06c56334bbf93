#include "picture/CoveredRows.h"

namespace {

int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

TCoveredRows::TCoveredRows(const TDrawingArea& area, const TDrawingLayout& layout)
    : layout_(layout),
      areaTop_(area.Top),
      h_(layout.RowHeight()),
      range_(layout.Range()),
      // Rows less than a pixel apart are 2 pixels tall and never start below
      // the row before them ends, so a row's extent is its own (TRowTracker
      // clamps nothing), and a margin of a pixel keeps single-precision
      // rounding from mattering.
      applies_(!layout.CellBoundaries() && layout.RowHeight() < 1.0F) {}

// The expressions of TRowTracker::Next, which never clamps here.
int TCoveredRows::Top(int r) const { return Trunc(static_cast<float>(static_cast<double>(r) * h_ + areaTop_)); }

int TCoveredRows::Bottom(int r) const {
  const float top = static_cast<float>(static_cast<double>(r) * h_ + areaTop_);
  return Trunc(static_cast<float>(top + 2.0));
}

int TCoveredRows::Right(int r) const { return layout_.Span(r).second; }

bool TCoveredRows::Covered(int r) const {
  if (r + 1 >= range_) return false;
  if (Top(r) < Top(r + 1) || Bottom(r) > Bottom(r + 1)) return false;
  const auto [left, right] = layout_.Span(r);
  const auto [belowLeft, belowRight] = layout_.Span(r + 1);
  return left >= belowLeft && right <= belowRight;
}

int TCoveredRows::FirstUncovered(int from) const {
  if (from >= range_) return range_;
  const int last = range_ - 1;
  int r = from;
  while (r < last) {
    // Top, bottom and the left edge never decrease (the left never
    // increases) from row to row; the right edge never increases while the
    // painted count stays. Within the stretch r ... e of one top and one
    // count, row x is covered exactly when Right(x) == Right(x+1).
    const int top = Top(r);
    const int count = layout_.PaintedCount(r);
    const auto same = [&](int x) { return Top(x) == top && layout_.PaintedCount(x) == count; };
    int lo = r;
    int hi = last;
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (same(mid)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    const int e = lo;
    const int right = Right(r);
    // The right edge keeps still within a stretch (it is c + ceil(x) - x/2
    // truncated, x = width*r/range); should rounding make it drop:
    if (Right(e) < right) {
      // The first row f of r+1 ... e whose right edge is left of row r's:
      // the row before it is the first not covered.
      int a = r + 1;
      int b = e;
      while (a < b) {
        const int mid = a + (b - a) / 2;
        if (Right(mid) < right) {
          b = mid;
        } else {
          a = mid + 1;
        }
      }
      return a - 1;
    }
    if (!Covered(e)) return e;
    r = e + 1;
  }
  return r;
}
