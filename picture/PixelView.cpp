/*
 * Joins, clips and fills pixel rectangles; Fill relies on Clip to keep its row writes inside the
 * view.
 */
#include "picture/PixelView.h"

TRect Union(const TRect& a, const TRect& b) {
  // Without this test an empty (0, 0) - (0, 0) would stretch the union to the origin.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TRect TPixelView::Clip(const TRect& r) const {
  const TRect b = Bounds();
  return {std::max(r.Left, b.Left), std::max(r.Top, b.Top), std::min(r.Right, b.Right),
          std::min(r.Bottom, b.Bottom)};
}

TRect TPixelView::Fill(const TRect& r, TColor color) const {
  const TRect c = Clip(r);
  // A rectangle outside the view clips to one with Right <= Left or Bottom <= Top; a negative row
  // length must not reach std::fill.
  if (c.Empty()) return {};
  const std::uint32_t px = PixelOf(color);
  for (int y = c.Top; y < c.Bottom; ++y) {
    std::uint32_t* first = At(c.Left, y);
    std::fill(first, first + (c.Right - c.Left), px);
  }
  return c;
}
