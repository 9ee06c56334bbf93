#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A whole-number ratio Num / Den (Den > 0), kept in lowest terms.
struct TRatio {
  std::uint64_t Num = 1;
  std::uint64_t Den = 1;

  // Num / Den in lowest terms; throws std::invalid_argument for Den == 0.
  static TRatio Of(std::uint64_t num, std::uint64_t den);
  friend bool operator==(const TRatio&, const TRatio&) = default;
};

// A view, its location string or a range on a command line that makes no
// sense; the message says what is wrong.
class TViewError : public std::invalid_argument {
 public:
  explicit TViewError(const std::string& message) : std::invalid_argument(message) {}
};

// Pixels x = Left ... Right-1 of a pixel line show entry Entry of its row.
struct TEntryRun {
  std::uint64_t Entry = 0;
  int Left = 0;
  int Right = 0;
  friend bool operator==(const TEntryRun&, const TEntryRun&) = default;
};

// Which cell of the triangle each pixel of a Width x Height picture shows, in
// whole numbers only (64-bit values, 128-bit products), so that a view deep
// down at row 10^18 loses no entry.
//
// The layout is the window's: rows stacked from the top, each row centred.
// Horizontal positions are counted in half cells from the triangle's axis:
// entry k of row n covers U in [2k - n, 2k - n + 2), so row n spans
// [-n, n + 2) and the rows are centred on U = 1.
//  - Pixel line y shows the row its centre falls on:
//      n = TopRow + floor(RowPart / Den + (2y + 1) RowsPerPixel / 2),
//    Den the denominator of RowsPerPixel.
//  - Pixel column x has its centre at
//      U = LeftU + UPart / UDen + (2x + 1) UPerPixel / 2,
//    UDen the denominator of UPerPixel, and shows entry k = floor((U + n) / 2)
//    of row n, when 0 <= k <= n; pixels outside the row show no cell.
// RowPart and UPart (0 unless WithParts gives them) put the top and left
// edges between whole rows and half cells, where a drag by whole pixels
// leaves a magnified view.
// Every rounding is a floor of an exact quotient, so a cell boundary that
// falls exactly on a pixel's centre gives the cell below or to the right.
class TTriangleView {
 public:
  // The deepest row a view shows; rows below it show no cell.
  static constexpr std::uint64_t kMaxRow = 1000000000000000000ULL;  // 10^18
  // The widest and tallest view, in pixels.
  static constexpr int kMaxSide = 1 << 24;
  // LeftU lies within -kMaxU ... kMaxU and every denominator is at most
  // kMaxDen, which keeps every intermediate below 2^127.
  static constexpr std::int64_t kMaxU = std::int64_t{1} << 62;
  static constexpr std::uint64_t kMaxDen = std::uint64_t{1} << 62;

  // A view of one pixel on row 0.
  TTriangleView() = default;

  // Rows firstRow ... lastRow over the height; on row lastRow, entries
  // firstEntry ... lastEntry over the width; every other row centred as it
  // falls (the triangle's axis stays where it is). Throws TViewError unless
  // firstRow <= lastRow <= kMaxRow, firstEntry <= lastEntry <= lastRow and
  // both sides are 1 ... kMaxSide.
  static TTriangleView OfRegion(std::uint64_t firstRow, std::uint64_t lastRow, std::uint64_t firstEntry,
                                std::uint64_t lastEntry, int width, int height);
  // The whole of rows firstRow ... lastRow: entries 0 ... lastRow of the last.
  static TTriangleView OfRows(std::uint64_t firstRow, std::uint64_t lastRow, int width, int height) {
    return OfRegion(firstRow, lastRow, 0, lastRow, width, height);
  }
  // The same scale both ways, for a view that pans and zooms: a cell is one
  // row tall and two half cells wide, and cellsPerPixel of them fit on a
  // pixel either way. Line 0's top edge is on row topRow's top, column 0's
  // left edge at U = leftU. Throws TViewError for sides outside 1 ...
  // kMaxSide, topRow past kMaxRow, leftU past +-kMaxU, a zero scale or one
  // whose denominator passes kMaxDen.
  static TTriangleView OfScale(std::uint64_t topRow, std::int64_t leftU, TRatio cellsPerPixel, int width,
                               int height);
  // A scale of its own each way, for a view whose cells are not square (a
  // region of many more entries than rows, say): line 0's top edge on row
  // topRow's top, column 0's left edge at U = leftU, rowsPerPixel rows down
  // a pixel and uPerPixel half cells across it. OfScale(t, l, s, w, h) is
  // OfScales(t, l, s, 2 s, w, h). Throws TViewError as OfScale does, for
  // either scale.
  static TTriangleView OfScales(std::uint64_t topRow, std::int64_t leftU, TRatio rowsPerPixel, TRatio uPerPixel,
                                int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint64_t TopRow() const { return topRow_; }
  TRatio RowsPerPixel() const { return rowsPerPixel_; }
  std::int64_t LeftU() const { return leftU_; }
  TRatio UPerPixel() const { return uPerPixel_; }
  // Line 0's top edge lies RowPart() / RowsPerPixel().Den of a row below row
  // TopRow()'s top, column 0's left edge UPart() / UPerPixel().Den of a half
  // cell right of LeftU(); each less than one.
  std::uint64_t RowPart() const { return rowPart_; }
  std::uint64_t UPart() const { return uPart_; }
  bool HasParts() const { return rowPart_ != 0 || uPart_ != 0; }
  // The same view with these parts. Throws TViewError unless
  // rowPart < RowsPerPixel().Den and uPart < UPerPixel().Den.
  TTriangleView WithParts(std::uint64_t rowPart, std::uint64_t uPart) const;

  // The row pixel line y (0 ... Height()-1) shows; false when it lies past kMaxRow.
  bool RowAt(int y, std::uint64_t& n) const;
  // The entry of row n that pixel column x (0 ... Width()-1) shows; false
  // when the column lies outside the row.
  bool EntryAt(int x, std::uint64_t n, std::uint64_t& k) const;
  // The entries of row n across a pixel line, left to right: one run per
  // entry shown, side by side (each run's Left is the Right of the one
  // before), covering exactly the columns that show an entry of the row;
  // empty when none does. Costs one 128-bit division per run.
  void Runs(std::uint64_t n, std::vector<TEntryRun>& runs) const;

  // The cells any part of which lies within the picture's rectangle (what
  // --stats counts over a region): rows TopRow() ... LastCoveredRow(), the row
  // of the bottom edge (at most kMaxRow), and of each row n the entries whose
  // cells [2k - n, 2k - n + 2) overlap the width [LeftU, LeftU + Width
  // UPerPixel): FirstEntry ... LastEntry, false when none does. For OfRegion
  // those are rows firstRow ... lastRow, and of row lastRow entries
  // firstEntry ... lastEntry; a row of the other parity has its cells half a
  // cell over, so one more, both edge cells in part.
  std::uint64_t LastCoveredRow() const;
  bool CoveredEntries(std::uint64_t n, std::uint64_t& first, std::uint64_t& last) const;

  // The same view, size, scales, left edge and parts, with its top edge on
  // row topRow (and RowPart()): the view moved straight down (or up). Throws
  // TViewError past kMaxRow.
  TTriangleView MovedTo(std::uint64_t topRow) const;

  // The same geometry sampled finer: pixel (x, y) becomes the sx x sy pixels
  // (x sx + i, y sy + j) of the result, whose centres lie on a regular grid
  // inside the pixel. Throws TViewError when a side or a denominator would
  // pass its bound.
  TTriangleView Refined(int sx, int sy) const;

  friend bool operator==(const TTriangleView&, const TTriangleView&) = default;

 private:
  int width_ = 1;
  int height_ = 1;
  std::uint64_t topRow_ = 0;
  TRatio rowsPerPixel_{1, 1};
  std::int64_t leftU_ = -1;  // row 0's one cell covers U in [0, 2)
  TRatio uPerPixel_{2, 1};
  std::uint64_t rowPart_ = 0;  // in 1 / rowsPerPixel_.Den of a row
  std::uint64_t uPart_ = 0;    // in 1 / uPerPixel_.Den of a half cell
};

// A row number written in plain decimal digits, 0 ... TTriangleView::kMaxRow.
// `what` names it in the message ("first row"). Throws TViewError.
std::uint64_t ParseRowNumber(std::string_view what, std::string_view text);
// FIRST:LAST, both row numbers with FIRST <= LAST; `what` names the range
// ("rows", "entries").
std::pair<std::uint64_t, std::uint64_t> ParseRowSpan(std::string_view what, std::string_view text);
