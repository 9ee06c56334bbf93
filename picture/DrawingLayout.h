#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "picture/PixelView.h"

// The drawing area in drawing coordinates. Its edges are whole numbers held as
// single-precision values, as the window keeps them.
struct TDrawingArea {
  float Left = 160;
  float Right = 752;
  float Top = 10;
  float Bottom = 516;
};

// Vertical extent of one row in pixels, rows Top ... Bottom-1.
struct TRowExtent {
  int Top = 0;
  int Bottom = 0;
};

// Where the cells of a drawing of `range` rows go. Row height h and cell width
// w are single precision; everything that combines them is computed in double
// and every conversion to a pixel truncates toward zero.
class TDrawingLayout {
 public:
  TDrawingLayout(const TDrawingArea& area, int range);

  int Range() const { return range_; }
  float RowHeight() const { return h_; }
  float CellWidth() const { return w_; }
  int ApexLeft() const { return c_; }

  // Boundaries follow the cell rule when w >= 1; cells (rather than one-pixel
  // columns) are painted only when w > 1. At w == 1 both rules meet.
  bool CellBoundaries() const { return w_ >= 1.0F; }
  bool PaintsCells() const { return w_ > 1.0F; }

  // The rectangle cleared to white before a drawing: the area plus two lines.
  TRect ClearRect() const;
  TRect ApexRect() const;

  // Number of boundaries of row n, and the boundaries themselves; X must hold
  // at least BoundaryCount(n) entries. Painted item j spans X[j] ... X[j+1].
  int BoundaryCount(int n) const;
  void Boundaries(int n, std::span<int> X) const;

  // Number of painted items (cells or columns) of row n, and the row entry that
  // item j shows.
  int PaintedCount(int n) const;
  int EntryOf(int j) const;
  // The pixel columns row n paints: X[0] ... X[PaintedCount(n)], without
  // working out the boundaries between.
  std::pair<int, int> Span(int n) const;

  // Largest BoundaryCount over all rows, for sizing the boundary buffer once.
  int MaxBoundaryCount() const { return BoundaryCount(range_ - 1); }

 private:
  TDrawingArea area_;
  int range_;
  std::int64_t areaWidth_;  // AreaRight - AreaLeft, a whole number
  float h_;
  float w_;
  int c_;
};

// Follows the rows of a drawing down the area, one after another: row n's top
// is n*h below the area's top, its height h or 2 pixels when h < 2, and it never
// starts below the bottom of the row before it.
class TRowTracker {
 public:
  explicit TRowTracker(const TDrawingArea& area, const TDrawingLayout& layout)
      : areaTop_(area.Top), h_(layout.RowHeight()) {}

  // Extent of row n (n = 1, 2, ... in order).
  TRowExtent Next(int n);

 private:
  static constexpr float kNoRowAbove = 1000000.0F;
  float areaTop_;
  float h_;
  float prevBottom_ = kNoRowAbove;
};
