#pragma once

#include <cstdint>

#include "picture/TriangleView.h"

// Where the explorer looks and how it moves: a top row, a left position in
// half cells and two scales, rows down a pixel and half cells across it
// (whole-number ratios, below 1 when cells are magnified), so that the
// picture is TTriangleView::OfScales of them and every pixel's cell is worked
// out in whole numbers to row 10^18. The scales are those of square cells
// (twice as many half cells across a pixel as rows down it) unless the view
// was given otherwise (a location of a region with many more entries than
// rows, say); zooming multiplies both by the same factor, so that the aspect
// stays as it was given until Whole or Triangle make the cells square again.
//
// A drag moves the picture by exactly the pixels the pointer moved: the top
// and left edges keep the parts of a row and of a half cell the drags left
// (TTriangleView's parts, in 1 / Den of a row and of a half cell). A zoom
// keeps the cell under the pointer in place and starts again from whole rows
// and half cells. The navigation keeps
// the middle of the view over the triangle (its middle row in 0 ... 10^18,
// its middle position within that row's cells) and the scales between
// 1 / kMaxMagnification cell a pixel and what shows twice the deepest row
// (a zoom stops where either scale reaches its bound, the aspect kept).
class TExploreView {
 public:
  static constexpr std::uint64_t kMaxRow = TTriangleView::kMaxRow;
  static constexpr int kMaxMagnification = 256;
  // Scales finer than this are rounded to a multiple of 1 / kScaleDen.
  static constexpr std::uint64_t kScaleDen = std::uint64_t{1} << 24;

  // A view of rows 0 ... 127 of a 592 x 506 picture.
  TExploreView() { *this = Whole(128, 592, 506); }

  // Rows 0 ... rows-1 as large as they fit, the apex at the top centre.
  static TExploreView Whole(std::uint64_t rows, int width, int height);
  // The `rows` rows below cell (row, entry), that cell at the top centre, as large as they fit.
  static TExploreView Triangle(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width, int height);
  // The view a TTriangleView of the scale form shows (a location read back).
  static TExploreView Of(std::uint64_t topRow, std::int64_t leftU, TRatio cellsPerPixel, int width, int height);
  // The view with these scales, rows down and half cells across a pixel
  // (any view a location names; scales with denominators past kScaleDen are
  // rounded to multiples of 1 / kScaleDen), exactly where it is given,
  // even with its middle off the triangle, which the first move then mends.
  static TExploreView Of(std::uint64_t topRow, std::int64_t leftU, TRatio rowsPerPixel, TRatio uPerPixel, int width,
                         int height);
  // The same with the view's parts of a row and a half cell (in the units
  // of the scales kept, rounded down where a scale was rounded).
  static TExploreView Of(const TTriangleView& view);

  TTriangleView View() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint64_t TopRow() const { return topRow_; }
  std::int64_t LeftU() const { return leftU_; }
  // The parts of a row below TopRow() and of a half cell right of LeftU()
  // where the view's edges lie, in 1 / Scale().Den and 1 / UScale().Den.
  std::uint64_t RowPart() const { return static_cast<std::uint64_t>(restRow_); }
  std::uint64_t UPart() const { return static_cast<std::uint64_t>(restU_); }
  // Rows down a pixel (cells per pixel, both ways, when cells are square).
  TRatio Scale() const { return scale_; }
  // Half cells across a pixel: twice Scale() when cells are square.
  TRatio UScale() const { return uScale_; }
  bool SquareCells() const;

  // The row and half-cell position of the middle of the view.
  std::uint64_t CentreRow() const;
  std::int64_t CentreU() const;
  // The entry at the middle of the view, or the nearest one of the middle row.
  std::uint64_t CentreEntry() const;
  // Rows from the top of the view to its bottom (rounded up).
  std::uint64_t VisibleRows() const;

  // Scales by num / den (> 1 zooms out), the point under pixel (x, y) staying put.
  void ZoomAbout(int x, int y, std::uint64_t num, std::uint64_t den);
  // Moves the picture as a drag by (dx, dy) pixels does, by exactly those
  // pixels: the parts of a row or half cell are kept in the view.
  void Pan(int dx, int dy);
  // Shows the rectangle of pixels (x0, y0) - (x1, y1) (any corners) as large as it fits, centred.
  void Frame(int x0, int y0, int x1, int y1);
  // Cell (n, k) at the middle of the view, the scale unchanged.
  void CentreOn(std::uint64_t n, std::uint64_t k);
  // The same top left corner and scale in a picture of another size (none
  // changes for the same size).
  void Resize(int width, int height);
  // The block of p^j rows, for the smallest j >= 1 with more rows than the
  // view shows now, that holds the middle of the view: rows a p^j ... from
  // entry b p^j on, which is C(a, b) times rows 0 ... p^j - 1 mod p (Lucas).
  struct TBlock {
    std::uint64_t Row = 0;    // a p^j
    std::uint64_t Entry = 0;  // b p^j
    std::uint64_t Size = 1;   // p^j
  };
  TBlock SnapToBlock(std::uint32_t p);

  friend bool operator==(const TExploreView& a, const TExploreView& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.topRow_ == b.topRow_ && a.leftU_ == b.leftU_ &&
           a.scale_ == b.scale_ && a.uScale_ == b.uScale_ && a.restRow_ == b.restRow_ && a.restU_ == b.restU_;
  }

 private:
  struct TBlank {};
  explicit TExploreView(TBlank) {}
  // Triangle's view before Clamp.
  static TExploreView Placed(std::uint64_t row, std::uint64_t entry, std::uint64_t rows, int width, int height);
  struct TBounds {
    TRatio RowsMost, UMost, RowsLeast, ULeast;
  };
  TBounds Bounds() const;
  // Both scales as given, rounded and brought within their bounds by one factor.
  void SetScales(TRatio rows, TRatio u);
  // The rows down a pixel, rounded and within the bounds; the half cells
  // across at the view's aspect.
  void SetRowScale(TRatio rows);
  void Clamp();

  int width_ = 592;
  int height_ = 506;
  std::uint64_t topRow_ = 0;
  std::int64_t leftU_ = 0;
  TRatio scale_{1, 1};   // rows down a pixel
  TRatio uScale_{2, 1};  // half cells across a pixel
  // Half cells across a pixel per row down it, as the view was given (2 for
  // square cells); every zoom keeps it.
  TRatio aspect_{2, 1};
  // Parts of a row and of a half cell that drags have moved, in 1 / Den of one
  // (each of its own scale): 0 ... Den - 1.
  __extension__ __int128 restRow_ = 0;
  __extension__ __int128 restU_ = 0;
};
