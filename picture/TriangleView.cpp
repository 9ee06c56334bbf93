/*
 * Maps the pixels of a view to rows n and entries k of the triangle, and rows back to runs of
 * columns and ranges of entries, in exact integer arithmetic. Positions across are half cells U:
 * entry k of row n spans 2k - n to 2k - n + 2, which shifts each row half a cell against the one
 * above. The factories check sides, rows and scales and reduce the ratios, and the queries rely on
 * those bounds to stay within 128 bits. Changing a view returns a changed copy. Bad input, in
 * numbers or in text, ends in a TViewError.
 */
#include "picture/TriangleView.h"

#include <numeric>

namespace {

// A denominator up to 2^62 times a position of similar size needs far more than 64 bits. The
// __extension__ mark lets the non-standard type pass pedantic warnings.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

// floor(a / b) for b > 0.
i128 FloorDiv(i128 a, i128 b) {
  // Division truncates toward zero, which is one too high for a negative inexact quotient: -7 / 2
  // gives -3, the floor is -4. Without the correction, points just left of a row would count as
  // its entry 0.
  const i128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// ceil(a / b) for b > 0.
i128 CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }

void CheckSides(int width, int height) {
  if (width < 1 || width > TTriangleView::kMaxSide || height < 1 || height > TTriangleView::kMaxSide) {
    throw TViewError("a view is 1 to " + std::to_string(TTriangleView::kMaxSide) + " pixels wide and high, not " +
                     std::to_string(width) + "x" + std::to_string(height));
  }
}

// Expects a reduced ratio. A numerator of 0 would give Runs a step of 0 to divide by, and the
// limit on the denominator keeps the 128-bit products from overflowing.
void CheckRatio(const char* what, TRatio r) {
  if (r.Num == 0) throw TViewError(std::string(what) + " must not be 0");
  if (r.Den > TTriangleView::kMaxDen) {
    throw TViewError(std::string(what) + " " + std::to_string(r.Num) + "/" + std::to_string(r.Den) +
                     " has a denominator past 2^62");
  }
}

std::string Text(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// Lowest terms keep later products small: 6/4 becomes 3/2. Zero is let through as 0/1, since
// gcd(0, den) is den; CheckRatio is what refuses it.
TRatio TRatio::Of(std::uint64_t num, std::uint64_t den) {
  if (den == 0) throw TViewError("a ratio's denominator must not be 0");
  const std::uint64_t g = std::gcd(num, den);
  return g == 0 ? TRatio{0, 1} : TRatio{num / g, den / g};
}

TTriangleView TTriangleView::OfRegion(std::uint64_t firstRow, std::uint64_t lastRow, std::uint64_t firstEntry,
                                      std::uint64_t lastEntry, int width, int height) {
  CheckSides(width, height);
  if (lastRow > kMaxRow) throw TViewError("row " + std::to_string(lastRow) + " is past the last row, 10^18");
  if (firstRow > lastRow) {
    throw TViewError("the first row " + std::to_string(firstRow) + " comes after the last " + std::to_string(lastRow));
  }
  if (firstEntry > lastEntry) {
    throw TViewError("the first entry " + std::to_string(firstEntry) + " comes after the last " +
                     std::to_string(lastEntry));
  }
  if (lastEntry > lastRow) {
    throw TViewError("entry " + std::to_string(lastEntry) + " lies outside row " + std::to_string(lastRow) +
                     ", whose entries are 0 to " + std::to_string(lastRow));
  }
  TTriangleView view;
  view.width_ = width;
  view.height_ = height;
  view.topRow_ = firstRow;
  // Both counts are at most 10^18 + 1, so twice the second fits.
  view.rowsPerPixel_ = TRatio::Of(lastRow - firstRow + 1, static_cast<std::uint64_t>(height));
  view.uPerPixel_ = TRatio::Of(2 * (lastEntry - firstEntry + 1), static_cast<std::uint64_t>(width));
  // The left edge is where firstEntry begins in the last row, so the chosen entries fill the width
  // exactly there. Rows and entries 0 to 99 on 200 x 100 pixels give LeftU = -99 and one half cell
  // per pixel: in row 99 column 0 shows entry 0 and column 199 entry 99.
  view.leftU_ = static_cast<std::int64_t>(2 * firstEntry) - static_cast<std::int64_t>(lastRow);
  return view;
}

TTriangleView TTriangleView::OfScale(std::uint64_t topRow, std::int64_t leftU, TRatio cellsPerPixel, int width,
                                     int height) {
  // A denominator of 0 passes through unreduced, and halving leaves it 0, so that OfScales reports
  // it.
  const TRatio rows = cellsPerPixel.Den == 0 ? cellsPerPixel : TRatio::Of(cellsPerPixel.Num, cellsPerPixel.Den);
  CheckRatio("the scale", rows);
  TRatio u = rows;
  // A cell is two half cells, so the scale across is twice the scale down. Halving an even
  // denominator keeps the ratio reduced and cannot overflow: 3/4 becomes 3/2, while 3/5 becomes
  // 6/5.
  if (u.Den % 2 == 0) {
    u.Den /= 2;
  } else if (u.Num > UINT64_MAX / 2) {
    throw TViewError("the scale " + std::to_string(rows.Num) + "/" + std::to_string(rows.Den) + " is too large");
  } else {
    u.Num *= 2;
  }
  return OfScales(topRow, leftU, rows, u, width, height);
}

TTriangleView TTriangleView::OfScales(std::uint64_t topRow, std::int64_t leftU, TRatio rowsPerPixel,
                                      TRatio uPerPixel, int width, int height) {
  CheckSides(width, height);
  if (topRow > kMaxRow) throw TViewError("row " + std::to_string(topRow) + " is past the last row, 10^18");
  if (leftU < -kMaxU || leftU > kMaxU) throw TViewError("a view's left edge lies within -2^62 ... 2^62 half cells");
  if (rowsPerPixel.Den == 0 || uPerPixel.Den == 0) throw TViewError("a scale's denominator must not be 0");
  // The limits apply to the reduced ratios: 2^63/2^63 counts as 1/1 and passes.
  const TRatio rows = TRatio::Of(rowsPerPixel.Num, rowsPerPixel.Den);
  const TRatio u = TRatio::Of(uPerPixel.Num, uPerPixel.Den);
  CheckRatio("the scale down", rows);
  CheckRatio("the scale across", u);
  TTriangleView view;
  view.width_ = width;
  view.height_ = height;
  view.topRow_ = topRow;
  view.rowsPerPixel_ = rows;
  view.leftU_ = leftU;
  view.uPerPixel_ = u;
  return view;
}

// The parts move the top and left edges by a fraction, counted in units of the reduced
// denominators: at 1/4 row per pixel, a rowPart of 2 starts the view half a row into the top row.
// CoveredEntries depends on the part staying below one.
TTriangleView TTriangleView::WithParts(std::uint64_t rowPart, std::uint64_t uPart) const {
  if (rowPart >= rowsPerPixel_.Den || uPart >= uPerPixel_.Den) {
    throw TViewError("a view's part of a row is less than one row (" + std::to_string(rowPart) + "/" +
                     std::to_string(rowsPerPixel_.Den) + ") and its part of a half cell less than one (" +
                     std::to_string(uPart) + "/" + std::to_string(uPerPixel_.Den) + ")");
  }
  TTriangleView view = *this;
  view.rowPart_ = rowPart;
  view.uPart_ = uPart;
  return view;
}

// Takes the row under the pixel's centre, y + 1/2, with everything doubled to stay whole: at 3
// rows per pixel, y = 0 gives offset 1 and y = 1 offset 4. Needs y >= 0, and leaves n alone when
// the row is past the last.
bool TTriangleView::RowAt(int y, std::uint64_t& n) const {
  const u128 offset = (u128{2} * rowPart_ + (u128{2} * static_cast<std::uint64_t>(y) + 1) * rowsPerPixel_.Num) /
                      (u128{2} * rowsPerPixel_.Den);
  if (offset > kMaxRow - topRow_) return false;
  n = topRow_ + static_cast<std::uint64_t>(offset);
  return true;
}

bool TTriangleView::EntryAt(int x, std::uint64_t n, std::uint64_t& k) const {
  // k = floor((U + n) / 2) = floor((2 Den (LeftU + n) + 2 UPart + (2x + 1) Num) / (4 Den)).
  const i128 den = i128{4} * static_cast<i128>(uPerPixel_.Den);
  const i128 a = i128{2} * static_cast<i128>(uPerPixel_.Den) * (static_cast<i128>(leftU_) + static_cast<i128>(n)) +
                 i128{2} * static_cast<i128>(uPart_) + (i128{2} * x + 1) * static_cast<i128>(uPerPixel_.Num);
  // The floor makes positions left of the row negative, so the test below refuses them. With LeftU
  // = -3, n = 3 and one half cell per pixel, column 2 has its centre at U = -0.5 and shows
  // floor(2.5 / 2) = 1.
  const i128 entry = FloorDiv(a, den);
  if (entry < 0 || entry > static_cast<i128>(n)) return false;
  k = static_cast<std::uint64_t>(entry);
  return true;
}

// Agrees with EntryAt at each column but jumps from entry to entry, so an enlarged cell costs one
// step however many pixels it spans. The runs are half-open, rise from left to right and leave no
// gaps; a row outside the view gives none.
void TTriangleView::Runs(std::uint64_t n, std::vector<TEntryRun>& runs) const {
  runs.clear();
  // Entry at column x: floor((base + x step) / den), rising with x.
  const i128 den = i128{4} * static_cast<i128>(uPerPixel_.Den);
  const i128 base = i128{2} * static_cast<i128>(uPerPixel_.Den) * (static_cast<i128>(leftU_) + static_cast<i128>(n)) +
                    i128{2} * static_cast<i128>(uPart_) + static_cast<i128>(uPerPixel_.Num);
  const i128 step = i128{2} * static_cast<i128>(uPerPixel_.Num);
  // The first column whose entry reaches e: base + x step >= e den.
  const auto firstColumnOf = [&](i128 e) { return CeilDiv(e * den - base, step); };
  i128 x = std::max<i128>(0, firstColumnOf(0));
  const i128 end = std::min<i128>(width_, firstColumnOf(static_cast<i128>(n) + 1));
  while (x < end) {
    const i128 e = FloorDiv(base + x * step, den);
    // Column x still shows e, so the first column of e + 1 lies beyond it and the loop advances.
    // When a pixel spans several entries, this is x + 1 and the entries between are skipped.
    const i128 next = std::min(end, firstColumnOf(e + 1));
    runs.push_back({static_cast<std::uint64_t>(e), static_cast<int>(x), static_cast<int>(next)});
    x = next;
  }
}

// Counts rows the view touches, not just those under pixel centres: at 3 rows per pixel and height
// 2 it reaches offset 5, where RowAt stops at 4. Rounding up includes a row that is cut by the
// bottom edge.
std::uint64_t TTriangleView::LastCoveredRow() const {
  // Rows r < TopRow + RowPart / Den + Height RowsPerPixel.
  const u128 rows =
      (rowPart_ + static_cast<u128>(height_) * rowsPerPixel_.Num + rowsPerPixel_.Den - 1) / rowsPerPixel_.Den;
  if (rows - 1 > kMaxRow - topRow_) return kMaxRow;
  return topRow_ + static_cast<std::uint64_t>(rows - 1);
}

bool TTriangleView::CoveredEntries(std::uint64_t n, std::uint64_t& first, std::uint64_t& last) const {
  // 2k - n + 2 > LeftU + UPart / Den (a part below one: > LeftU):
  // k >= floor((LeftU + n) / 2); 2k - n < LeftU + (UPart + Width Num) / Den:
  // 2 Den k < (LeftU + n) Den + UPart + Width Num.
  const i128 lo = std::max<i128>(0, FloorDiv(static_cast<i128>(leftU_) + static_cast<i128>(n), 2));
  const i128 x = (static_cast<i128>(leftU_) + static_cast<i128>(n)) * static_cast<i128>(uPerPixel_.Den) +
                 static_cast<i128>(uPart_) + static_cast<i128>(width_) * static_cast<i128>(uPerPixel_.Num);
  // Subtracting 1 turns the strict bound into a floor, leaving out an entry that starts right at
  // the edge: LeftU = -2, n = 2 and two columns of one half cell give x = 2 and hi = 0, as entry 1
  // begins at U = 0.
  const i128 hi = std::min<i128>(static_cast<i128>(n), FloorDiv(x - 1, i128{2} * static_cast<i128>(uPerPixel_.Den)));
  if (lo > hi) return false;
  first = static_cast<std::uint64_t>(lo);
  last = static_cast<std::uint64_t>(hi);
  return true;
}

// LeftU stays, so the entry at the left edge changes with the row: two rows further down, the same
// U belongs to an entry one higher.
TTriangleView TTriangleView::MovedTo(std::uint64_t topRow) const {
  if (topRow > kMaxRow) throw TViewError("row " + std::to_string(topRow) + " is past the last row, 10^18");
  TTriangleView view = *this;
  view.topRow_ = topRow;
  return view;
}

TTriangleView TTriangleView::Refined(int sx, int sy) const {
  // Dividing the limit, rather than multiplying the sides, keeps the test itself from overflowing.
  if (sx < 1 || sy < 1 || width_ > kMaxSide / sx || height_ > kMaxSide / sy) {
    throw TViewError("a view sampled " + std::to_string(sx) + "x" + std::to_string(sy) + " times per pixel is too large");
  }
  // A sub-pixel i of pixel x has its centre at x + (2i + 1) / (2 sx): column
  // x sx + i of a view with sx times the columns and 1/sx of the step.
  TTriangleView view = *this;
  view.width_ = width_ * sx;
  view.height_ = height_ * sy;
  // Divides a ratio by s, cancelling first so that it stays reduced: 6/5 by 4 becomes 3/10. A part
  // of 2 fifths then has to become 4 tenths.
  const auto finer = [](TRatio r, int s) {
    const std::uint64_t g = std::gcd(r.Num, static_cast<std::uint64_t>(s));
    const std::uint64_t more = static_cast<std::uint64_t>(s) / g;
    if (r.Den > kMaxDen / more) throw TViewError("a view sampled this finely is too fine");
    return TRatio{r.Num / g, r.Den * more};
  };
  view.rowsPerPixel_ = finer(rowsPerPixel_, sy);
  view.uPerPixel_ = finer(uPerPixel_, sx);
  // The parts in the finer units: the denominators grew by whole factors.
  view.rowPart_ = rowPart_ * (view.rowsPerPixel_.Den / rowsPerPixel_.Den);
  view.uPart_ = uPart_ * (view.uPerPixel_.Den / uPerPixel_.Den);
  return view;
}

std::uint64_t ParseRowNumber(std::string_view what, std::string_view text) {
  if (text.empty()) throw TViewError("the " + std::string(what) + " is missing");
  std::uint64_t value = 0;
  bool past64 = false;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      throw TViewError("invalid " + std::string(what) + " " + Text(text) + ": must be plain decimal digits");
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests value * 10 + digit against 64 bits before computing it. The flag stays set because a
    // wrapped value may look small, and the loop goes on so that a later non-digit is reported
    // first.
    if (value > (UINT64_MAX - digit) / 10) past64 = true;
    value = value * 10 + digit;
  }
  if (past64) {
    throw TViewError("invalid " + std::string(what) + " " + Text(text) +
                     ": the number does not fit in 64 bits; rows go to 10^18");
  }
  if (value > TTriangleView::kMaxRow) {
    throw TViewError("invalid " + std::string(what) + " " + Text(text) +
                     ": past 10^18 (1000000000000000000), the deepest row shown");
  }
  return value;
}

// Exactly one colon is accepted, and equal ends such as 5:5 pass. An empty side, as in :9, is
// reported by ParseRowNumber as missing.
std::pair<std::uint64_t, std::uint64_t> ParseRowSpan(std::string_view what, std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
    throw TViewError("invalid " + std::string(what) + " " + Text(text) + ": must be FIRST:LAST, as in 0:99");
  }
  const std::string name(what);
  const std::uint64_t first = ParseRowNumber("first of the " + name, text.substr(0, colon));
  const std::uint64_t last = ParseRowNumber("last of the " + name, text.substr(colon + 1));
  if (first > last) {
    throw TViewError("invalid " + name + " " + Text(text) + ": the first, " + std::to_string(first) +
                     ", comes after the last, " + std::to_string(last));
  }
  return {first, last};
}
