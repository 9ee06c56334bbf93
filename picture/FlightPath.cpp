#include "picture/FlightPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

__extension__ typedef __int128 i128;

// Positions are held in 1/2^32 of a row or half cell: rows to 10^18 (2^60)
// and sides to 2^24 pixels of scales to 2^62 keep every product below 2^127.
constexpr int kFractionBits = 32;
constexpr i128 kOne = i128{1} << kFractionBits;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// One direction of a view: where it starts, how far it reaches, its scale.
struct TAxis {
  i128 Start = 0;   // top row or left half cell, in 1/2^32
  i128 Extent = 0;  // pixels times the scale, in 1/2^32
  long double Scale = 1;  // rows or half cells a pixel
  i128 Middle() const { return Start + Extent / 2; }
};

TAxis Down(const TTriangleView& v) {
  const TRatio s = v.RowsPerPixel();
  return {static_cast<i128>(v.TopRow()) * kOne + static_cast<i128>(v.RowPart()) * kOne / static_cast<i128>(s.Den),
          static_cast<i128>(v.Height()) * static_cast<i128>(s.Num) * kOne / static_cast<i128>(s.Den),
          static_cast<long double>(s.Num) / static_cast<long double>(s.Den)};
}

TAxis Across(const TTriangleView& v) {
  const TRatio s = v.UPerPixel();
  return {static_cast<i128>(v.LeftU()) * kOne + static_cast<i128>(v.UPart()) * kOne / static_cast<i128>(s.Den),
          static_cast<i128>(v.Width()) * static_cast<i128>(s.Num) * kOne / static_cast<i128>(s.Den),
          static_cast<long double>(s.Num) / static_cast<long double>(s.Den)};
}

bool Square(const TTriangleView& v) {
  const TRatio r = v.RowsPerPixel();
  const TRatio u = v.UPerPixel();
  return static_cast<i128>(u.Num) * static_cast<i128>(r.Den) == 2 * static_cast<i128>(r.Num) * static_cast<i128>(u.Den);
}

// A scale as a ratio with a power of two below it, to about 52 bits.
TRatio RatioOf(long double scale) {
  int exponent = 0;
  std::frexp(static_cast<double>(scale), &exponent);  // scale = m 2^exponent, m in [0.5, 1)
  const int shift = std::clamp(52 - exponent, 0, 62);
  const long double num = std::nearbyint(std::ldexp(scale, shift));
  const auto n = static_cast<std::uint64_t>(std::max<long double>(1, num));
  return TRatio::Of(n, std::uint64_t{1} << shift);
}

// The scale of one axis at share t of a leg from a to b, the logarithm moving
// evenly, and the middle there: the leg zooms about the point both ends share
// (the middle moves in proportion to the change of scale), or straight across
// when the scale does not change.
struct TPlace {
  i128 Middle;
  long double Scale;
};

TPlace Between(const TAxis& a, const TAxis& b, long double t) {
  const long double la = std::log(a.Scale);
  const long double lb = std::log(b.Scale);
  const long double scale = std::exp(la + (lb - la) * t);
  const i128 ma = a.Middle();
  const i128 mb = b.Middle();
  const long double d = static_cast<long double>(ma - mb);
  long double share = 1 - t;  // of the way back from b to a
  if (std::fabs(a.Scale - b.Scale) > a.Scale * 1e-15L) share = (scale - b.Scale) / (a.Scale - b.Scale);
  // |d * share| is the distance from b's middle, at most a few views' widths
  // at this frame's scale, so the rounding of long double costs no pixel.
  return {mb + static_cast<i128>(std::nearbyint(d * share)), scale};
}

// topAtMost: the top edge no lower than this (in 1/2^32 of a row).
TTriangleView Place(const TPlace& down, const TPlace& across, bool square, int width, int height,
                    i128 topAtMost = std::numeric_limits<i128>::max()) {
  const TRatio rows = RatioOf(down.Scale);
  // Square cells: exactly two half cells across for every row down.
  const TRatio u = !square ? RatioOf(across.Scale)
                   : rows.Den % 2 == 0 ? TRatio::Of(rows.Num, rows.Den / 2)
                                       : TRatio::Of(2 * rows.Num, rows.Den);
  const i128 extentDown = static_cast<i128>(height) * static_cast<i128>(rows.Num) * kOne / static_cast<i128>(rows.Den);
  const i128 extentAcross = static_cast<i128>(width) * static_cast<i128>(u.Num) * kOne / static_cast<i128>(u.Den);
  // The edges in whole rows and half cells and the parts of one past them
  // (in 1 / Den of a row or half cell, Den the scale's denominator, so at
  // least a pixel's worth), which keep a magnified flight moving smoothly.
  const i128 top = std::min(down.Middle - extentDown / 2, topAtMost);
  const i128 left = across.Middle - extentAcross / 2;
  const i128 topRow = FloorDiv(top, kOne);
  const i128 leftU = FloorDiv(left, kOne);
  if (topRow < 0 || topRow > static_cast<i128>(TTriangleView::kMaxRow)) {
    const auto clamped = static_cast<std::uint64_t>(std::clamp<i128>(topRow, 0, TTriangleView::kMaxRow));
    const auto l = static_cast<std::int64_t>(std::clamp<i128>(leftU, -TTriangleView::kMaxU, TTriangleView::kMaxU));
    return TTriangleView::OfScales(clamped, l, rows, u, width, height);
  }
  if (leftU < -TTriangleView::kMaxU || leftU >= TTriangleView::kMaxU) {
    const auto l = static_cast<std::int64_t>(std::clamp<i128>(leftU, -TTriangleView::kMaxU, TTriangleView::kMaxU));
    return TTriangleView::OfScales(static_cast<std::uint64_t>(topRow), l, rows, u, width, height);
  }
  const TTriangleView whole = TTriangleView::OfScales(static_cast<std::uint64_t>(topRow), static_cast<std::int64_t>(leftU),
                                                      rows, u, width, height);
  // OfScales keeps its ratios in lowest terms: the parts count in its denominators.
  const TRatio r = whole.RowsPerPixel(), c = whole.UPerPixel();
  const auto rowPart = static_cast<std::uint64_t>((top - topRow * kOne) * static_cast<i128>(r.Den) / kOne);
  const auto uPart = static_cast<std::uint64_t>((left - leftU * kOne) * static_cast<i128>(c.Den) / kOne);
  return whole.WithParts(rowPart, uPart);
}

// The smallest view of the size of `a` whose scales are those of the wider of
// the two times one factor, with a margin, that holds both; its top no higher
// than row 0.
TTriangleView Holding(const TTriangleView& a, const TTriangleView& b) {
  const TAxis ad = Down(a), bd = Down(b), aa = Across(a), ba = Across(b);
  const TTriangleView& wider = ad.Scale >= bd.Scale ? a : b;
  const TAxis wd = Down(wider), wa = Across(wider);
  const i128 top = std::min(ad.Start, bd.Start), bottom = std::max(ad.Start + ad.Extent, bd.Start + bd.Extent);
  const i128 left = std::min(aa.Start, ba.Start), right = std::max(aa.Start + aa.Extent, ba.Start + ba.Extent);
  const long double factor =
      std::max({1.0L, static_cast<long double>(bottom - top) / static_cast<long double>(wd.Extent),
                static_cast<long double>(right - left) / static_cast<long double>(wa.Extent)}) *
      (1 + TFlightPath::kMarginPercent / 100.0L);
  const long double down = wd.Scale * factor;
  i128 middleDown = (top + bottom) / 2;
  // Not above row 0: moved down, it still holds both (it is taller than both together).
  const auto extent = static_cast<i128>(static_cast<long double>(a.Height()) * down * static_cast<long double>(kOne));
  middleDown = std::max(middleDown, extent / 2);
  return Place({middleDown, down}, {(left + right) / 2, wa.Scale * factor}, Square(wider), a.Width(), a.Height(), top);
}

TTriangleView LegFrame(const TTriangleView& a, const TTriangleView& b, int step, int steps) {
  if (step <= 0) return a;
  if (step >= steps) return b;
  const long double t = static_cast<long double>(step) / static_cast<long double>(steps);
  return Place(Between(Down(a), Down(b), t), Between(Across(a), Across(b), t), Square(a) && Square(b), a.Width(),
               a.Height());
}

}  // namespace

bool ViewContains(const TTriangleView& outer, const TTriangleView& inner) {
  const TAxis od = Down(outer), id = Down(inner), oa = Across(outer), ia = Across(inner);
  return id.Start >= od.Start && id.Start + id.Extent <= od.Start + od.Extent && ia.Start >= oa.Start &&
         ia.Start + ia.Extent <= oa.Start + oa.Extent;
}

TTriangleView FittedView(const TTriangleView& view, int width, int height) {
  if (view.Width() == width && view.Height() == height) return view;
  const TAxis down = Down(view), across = Across(view);
  const long double factor = std::max(static_cast<long double>(view.Width()) / width,
                                      static_cast<long double>(view.Height()) / height);
  return Place({down.Middle(), down.Scale * factor}, {across.Middle(), across.Scale * factor}, Square(view), width,
               height);
}

TTriangleView HomeView(std::uint64_t rows, int width, int height) {
  const std::uint64_t span = std::min<std::uint64_t>(std::max<std::uint64_t>(rows, 1), 2 * TTriangleView::kMaxRow) + 1;
  const auto side = static_cast<std::uint64_t>(std::min(width, height));
  const TRatio scale = TRatio::Of(span, side);
  // The apex's middle, U = 1, at the middle of the width (half of width * 2 scale, rounded).
  const i128 half = (static_cast<i128>(width) * 2 * scale.Num + scale.Den) / (2 * static_cast<i128>(scale.Den));
  return TTriangleView::OfScale(0, static_cast<std::int64_t>(1 - half), scale, width, height);
}

TFlightPath::TFlightPath(const TTriangleView& from, const TTriangleView& to, int frames)
    : from_(from), to_(to), turn_(to), frames_(frames), turnFrame_(frames - 1) {
  if (from.Width() != to.Width() || from.Height() != to.Height()) {
    throw TViewError("a flight's two views must be of one size, not " + std::to_string(from.Width()) + "x" +
                     std::to_string(from.Height()) + " and " + std::to_string(to.Width()) + "x" +
                     std::to_string(to.Height()));
  }
  if (frames < 1 || (frames == 1 && !(from == to))) {
    throw TViewError("a flight between two views needs at least 2 frames, not " + std::to_string(frames));
  }
  if (frames < 3 || ViewContains(from, to) || ViewContains(to, from)) return;
  turn_ = Holding(from, to);
  const long double out = std::log(Down(turn_).Scale / Down(from).Scale);
  const long double in = std::log(Down(turn_).Scale / Down(to).Scale);
  const int steps = frames - 1;
  turnFrame_ = std::clamp(static_cast<int>(std::lround(steps * out / (out + in))), 1, steps - 1);
}

TTriangleView TFlightPath::Frame(int i) const {
  if (i <= 0) return from_;
  if (i >= frames_ - 1) return to_;
  if (i <= turnFrame_) return LegFrame(from_, turn_, i, turnFrame_);
  return LegFrame(turn_, to_, i - turnFrame_, frames_ - 1 - turnFrame_);
}
