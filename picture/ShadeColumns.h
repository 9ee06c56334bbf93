#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The area shading of ShadedRender.h in whole numbers. With D = N + 1 rows'
// slots, x is measured in units of 1 / (2D) pixel and y in units of 1 / D
// pixel, so that every edge lies on a whole unit:
// - pixel column x covers [2D*x, 2D*(x+1)), pixel row y covers [D*y, D*(y+1));
// - cell j of row n covers [W*(D-n-1) + 2W*j, ... + 2W) across and
//   [n*H, (n+1)*H) down.
// A pixel's area is 2*D*D units, and the overlap of a cell with a pixel is a
// whole number of units, so the sums below are exact.
//
// Across, a pixel-column boundary b falls into cell j at r units from its
// left edge (0 <= r < 2W); the measure of a set of cells in column x is then
// G(x+1) - G(x) with G(b) = 2W * (cells of the set before j) + r * [j in set].
// Moving two rows down moves every boundary one cell further right, with the
// same r: so j and r are worked out once per boundary for even and odd rows.
class TShadeGeometry {
 public:
  TShadeGeometry(int range, int width, int height);

  std::int64_t Slots() const { return d_; }  // D
  int Width() const { return width_; }
  int Height() const { return height_; }

  struct TBoundary {
    std::int64_t Cell;    // j, clamped to 0 ... n+1
    std::int64_t Offset;  // r, 0 where clamped
  };
  // The pixel columns row n covers with a positive length: First ... Last.
  int FirstColumn(int n) const;
  int LastColumn(int n) const { return width_ - 1 - FirstColumn(n); }
  // Boundary x (0 ... width) in row n.
  TBoundary Boundary(int n, int x) const {
    if (x <= FirstColumn(n)) return {0, 0};
    if (x > LastColumn(n)) return {n + 1, 0};
    const std::size_t at = static_cast<std::size_t>(n & 1) * (static_cast<std::size_t>(width_) + 1) +
                           static_cast<std::size_t>(x);
    return {std::int64_t{cell_[at]} + (n >> 1), offset_[at]};
  }
  std::int64_t CellWidth() const { return 2 * std::int64_t{width_}; }  // 2W
  // j at row parity (0 or 1) for boundaries 0 ... width; add n >> 1 for row n.
  const std::int32_t* Cells(int parity) const { return cell_.data() + parity * (std::size_t(width_) + 1); }
  const std::int32_t* Offsets(int parity) const { return offset_.data() + parity * (std::size_t(width_) + 1); }

 private:
  std::int64_t d_;
  int width_;
  int height_;
  std::vector<std::int32_t> cell_;    // per parity, per boundary: j at rows 0 and 1
  std::vector<std::int32_t> offset_;  // r
};

// Packed darkness (255 - channel) of a colour, red in bits 0-20, green 21-41,
// blue 42-62: up to kPackedTerms of them add without a carry between fields.
using TPackedDark = std::uint64_t;
inline constexpr int kPackedTerms = 8192;
TPackedDark PackedDarkOf(std::int32_t color);
inline std::array<std::int64_t, 3> Unpack(TPackedDark d) {
  constexpr std::uint64_t kField = (std::uint64_t{1} << 21) - 1;
  return {static_cast<std::int64_t>(d & kField), static_cast<std::int64_t>(d >> 21 & kField),
          static_cast<std::int64_t>(d >> 42 & kField)};
}

// A channel of a shaded pixel of `area` units whose cells' darkness (255 -
// channel, times area) adds up to `dark`, 0 ... 255 area below 2^52: 255 -
// dark / area rounded to the nearest whole value, halves up, which is
// floor((511 area - 2 dark) / (2 area)). `reciprocal` is 1 / (2 area). The
// quotient in double precision, of a dividend below 2^53 and so exact, is
// off by at most one, and the remainder settles it.
inline std::int64_t ShadedChannel(std::int64_t dark, std::int64_t area, double reciprocal) {
  const std::int64_t num = 511 * area - 2 * dark;
  const std::int64_t den = 2 * area;
  auto q = static_cast<std::int64_t>(static_cast<double>(num) * reciprocal);
  if (q * den > num) {
    --q;
  } else if ((q + 1) * den <= num) {
    ++q;
  }
  return std::clamp<std::int64_t>(q, 0, 255);
}

// Pixels 0 ... count-1 of a pixel row whose cells were all given as masks of
// zero and positive cells: with zero = h * zeroRows[i] + zeroWeighted[i]
// and positive alike (ShadedRender.cpp's sums), channel c's darkness is
// zeroDark[c] * zero + positiveDark[c] * positive, and pixels[i] is the
// pixel of channels 255 - darkness / area, rounded, halves up (the
// darkness at most 255 area, area at most 2^44). The four sums are cleared.
// `plain` takes the loop every processor runs.
void ShadeMaskPixels(std::int64_t area, std::int64_t h, const std::array<std::int64_t, 3>& zeroDark,
                     const std::array<std::int64_t, 3>& positiveDark, std::int64_t* zeroRows, std::int64_t* zeroWeighted,
                     std::int64_t* positiveRows, std::int64_t* positiveWeighted, int count, std::uint32_t* pixels,
                     bool plain = false);

// Row n's cells whose bit is set in `mask` (bits past the row 0; the words
// reach past bit n+1), measured in pixel columns x0 ... x1 (within the row's
// columns): acc[x] += measure. With `rest`, rest[x] += the measure of the
// row's other cells in the column. `prefix` is scratch, resized as needed.
// mask[0] is word `origin` of the row: the words the columns reach must lie in the span.
void AddMaskColumns(const TShadeGeometry& g, int n, std::span<const std::uint64_t> mask, int x0, int x1,
                    std::int64_t* acc, std::int64_t* rest, std::vector<std::uint32_t>& prefix,
                    std::int64_t origin = 0);

// Row n's cells by value (entries 0 ... n+1 readable), each weighted by the
// packed darkness `dark[index]` where index = v, or 1 for v > 0 when
// `divisible`; values whose index is not below dark.size() add nothing.
// acc[3x + c] += channel c's darkness times the measure, for x0 ... x1.
// values[0] is entry `origin` of the row: the entries the columns cover
// must lie in the span (the one at a column's right boundary only when the
// boundary cuts it).
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int16_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc,
                     std::int64_t origin = 0);
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int32_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc,
                     std::int64_t origin = 0);

// Masks of the entries 0 ... count-1 that are 0 and that are positive, bit i
// of word i / 64; the words past the entries up to words.size() are cleared.
// Returns whether an entry is negative.
bool MaskRow(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive);
bool MaskRow(std::span<const std::int32_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive);
// The same for entries from, from+1, ... of a row (entries[i] is entry
// from + i): bit (from + i) % 64 of word (from + i) / 64 - from / 64, the
// bits of the first word before `from` and those past the entries cleared.
// The masks need (from % 64 + entries.size() + 63) / 64 words at least; an
// empty `zero` makes the positive mask alone.
bool MaskStretch(std::span<const std::int16_t> entries, std::int64_t from, std::span<std::uint64_t> zero,
                 std::span<std::uint64_t> positive);
bool MaskStretch(std::span<const std::int32_t> entries, std::int64_t from, std::span<std::uint64_t> zero,
                 std::span<std::uint64_t> positive);

// Rows wholly inside one pixel row, given as masks of their set cells (bits
// past the row 0), counted first and measured in columns x0 ... x1 once for
// all of them. Moving two rows down moves a column's boundaries one cell to
// the right (TShadeGeometry), so row n's cell j + (n >> 1) sits at the same
// place, relative to the columns, as cell j of the rows of n's parity
// before it; rows are counted at those places, per parity, in bit-sliced
// counters: bit i of plane p says whether the count of set cells at bit i's
// place has bit p. Adding a row is a ripple carry through the planes, a word
// (64 places) at a time; the measure is then read off the planes' prefix
// popcounts once per column instead of once per row and column. Rows go in
// fours: three are kept aside, and the fourth is added together with them
// (full adders into planes 0 and 1 and one carry on), so that the planes,
// which bound the cost, are written once for four rows. Words that count
// nothing are skipped when adding and measuring: rows of the binomial
// triangle modulo 2 are mostly runs of 0 words.
class TMaskCounters {
 public:
  static constexpr int kPlanes = 8;
  static constexpr int kMaxRows = (1 << kPlanes) - 1;  // per parity between two Flushes

  // The loops that count: the fastest this processor runs (the default) or
  // the plain ones every processor runs, which give the same counts.
  enum class TLoops { Fastest, Plain };
  void UseLoops(TLoops loops) { plain_ = loops == TLoops::Plain; }

  // Counts for columns x0 ... x1, nothing counted yet.
  void Reset(const TShadeGeometry& g, int x0, int x1);
  // Row n's mask (mask.size() words, reaching past bit n+1), mask[0] being
  // the row's word `origin`; words outside the span count as 0. Flush first
  // when Rows(n & 1) == kMaxRows.
  void Add(int n, std::span<const std::uint64_t> mask, std::int64_t origin = 0);
  int Rows(int parity) const { return rows_[static_cast<std::size_t>(parity)]; }
  // For every column x0 ... x1, set[x] += the measure of the counted rows'
  // set cells and rest[x] += that of their other cells; then counts nothing.
  void Flush(std::int64_t* set, std::int64_t* rest);

 private:
  const TShadeGeometry* g_ = nullptr;
  int x0_ = 0;
  int x1_ = -1;
  std::array<std::int64_t, 2> base_{};    // the cell, less n >> 1, at bit 0 of word 0, per parity
  std::array<std::size_t, 2> words_{};    // words a plane, per parity
  std::array<int, 2> rows_{};
  bool plain_ = false;
  std::vector<std::uint64_t> planes_;     // parity 0's planes, then parity 1's: kPlanes * words_ each
  // Up to three rows' places kept aside until a fourth row of their parity
  // (kept_ of them), words_ a row, parity 0's three rows then parity 1's;
  // counted in rows_.
  std::vector<std::uint64_t> keptWords_;
  std::array<int, 2> kept_{};
  std::uint64_t* Planes(int parity) { return planes_.data() + (parity == 0 ? 0 : kPlanes * words_[0]); }
  std::uint64_t* Kept(int parity, int row) {
    return keptWords_.data() + (parity == 0 ? 0 : 3 * words_[0]) + static_cast<std::size_t>(row) * words_[static_cast<std::size_t>(parity)];
  }
  std::vector<std::int64_t> whole_;       // per column, the rows' measure (all cells), as differences
};
