#pragma once

#include <cstdint>

// What the explorer's window shows: a top row, a left position and a scale,
// in whole numbers with a 32-bit fraction, exact to row 10^18 and beyond.
//
// Horizontal positions are in half cells: entry k of row n covers
// U in [2k - n, 2k - n + 2), so the apex covers [0, 2) and every row is
// centred on U = 1. Pixel (x, y) shows the cell under its top-left corner:
// row n = floor(Top + y * RowsPerPixel), U = floor(Left + x * UPerPixel),
// entry k = floor((U + n) / 2) when 0 <= k <= n. The two scales keep the ratio
// the view started with (cells are as wide and tall as the main window draws
// them for its size); zooming multiplies both by the same factor.
//
// Every coordinate is a fixed-point number: a signed 128-bit integer counting
// 2^-32 of a row or half cell. Row 10^18 needs 92 bits, a pixel's position
// less than 128; no floating point is involved anywhere.
class TExploreView {
 public:
  __extension__ typedef __int128 TFixed;
  static constexpr int kFractionBits = 32;
  static constexpr TFixed kOne = TFixed{1} << kFractionBits;
  // The deepest row a view reaches; the view's centre row stays in 0 ... kMaxRow.
  static constexpr std::uint64_t kMaxRow = 1'000'000'000'000'000'000ULL;
  // Cells are magnified at most this many pixels a row.
  static constexpr int kMaxMagnification = 256;
  static constexpr TFixed kMinRowsPerPixel = kOne / kMaxMagnification;

  TExploreView() = default;

  // Rows 0 ... rows-1 as the main window lays out a drawing of `rows` rows:
  // (rows + 1) rows over the height and 2 (rows + 1) half cells over the width,
  // the apex at the top centre.
  static TExploreView Whole(std::uint64_t rows, int width, int height);
  // The block of `rows` rows whose apex is cell (row, entry), laid out the same way.
  static TExploreView Triangle(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TFixed Top() const { return top_; }
  TFixed Left() const { return left_; }
  TFixed RowsPerPixel() const { return rowsPerPixel_; }
  TFixed UPerPixel() const { return uPerPixel_; }

  // The row pixel line y shows; false above the apex or below kMaxRow.
  bool RowAt(int y, std::uint64_t& n) const;
  // The half-cell position of pixel column x, floor(Left + x UPerPixel).
  std::int64_t UAt(int x) const;
  // The entry pixel column x shows in row n; false beside the row.
  bool EntryAt(int x, std::uint64_t n, std::uint64_t& k) const;
  static bool EntryOfU(std::int64_t u, std::uint64_t n, std::uint64_t& k);

  // The row and half-cell position at the middle of the view, rounded down.
  std::int64_t CentreRow() const;
  std::int64_t CentreU() const;
  // Rows from the top of the view to its bottom, rounded up.
  std::uint64_t VisibleRows() const;

  // Navigation. Each keeps the view within bounds (Clamp).
  // Scales by num / den (> 1: more cells a pixel, zooming out), keeping the
  // point under pixel (x, y) where it is.
  void ZoomAbout(int x, int y, std::int64_t num, std::int64_t den);
  // Moves the picture by (dx, dy) pixels, as a drag does: the point under
  // pixel (x, y) goes to (x + dx, y + dy).
  void Pan(int dx, int dy);
  // Shows the rectangle of pixels (x0, y0) - (x1, y1) (any corner order) as
  // large as it fits, centred.
  void Frame(int x0, int y0, int x1, int y1);
  // Centres the view on cell (n, k), scale unchanged.
  void CentreOn(std::uint64_t n, std::uint64_t k);
  // The same scale and top left corner in a window of another size.
  void Resize(int width, int height);
  // The smallest block of p^j rows (j >= 1) holding more rows than the view
  // shows now that contains the cell at the middle of the view (or the
  // nearest one in the triangle): rows a p^j ... a p^j + p^j - 1 from entry
  // b p^j on, which is C(a, b) times the top p^j rows mod p (Lucas).
  void SnapToBlock(std::uint32_t p);

  // The centre row in 0 ... kMaxRow, the centre position within the centre
  // row's cells, the scale within its limits.
  void Clamp();

  // For a view read back from elsewhere (a location); Clamp()s.
  void Set(int width, int height, TFixed top, TFixed left, TFixed rowsPerPixel, TFixed uPerPixel);

  friend bool operator==(const TExploreView&, const TExploreView&) = default;

 private:
  TFixed MaxRowsPerPixel() const;

  int width_ = 1;
  int height_ = 1;
  TFixed top_ = 0;
  TFixed left_ = 0;
  TFixed rowsPerPixel_ = kOne;
  TFixed uPerPixel_ = 2 * kOne;
};
