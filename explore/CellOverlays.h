#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "explore/ExploreSettings.h"
#include "picture/TriangleView.h"

class QFontMetrics;
class QPainter;

// What the explorer draws over its picture besides the picture itself (the
// values in cells wide enough are always written); saved views hold none.
struct TOverlays {
  bool Numbers = false;  // row numbers along the left edge, entry numbers along the top
  bool Grid = false;     // the blocks of p^j rows, p the chosen prime
  bool Pointer = false;  // the cell under the pointer outlined
  friend bool operator==(const TOverlays&, const TOverlays&) = default;
};

// The pixel lines of row n in a view: Top ... Bottom.
struct TRowSpan {
  std::uint64_t Row = 0;
  int Top = 0;
  int Bottom = 0;
};
// The rows of the view's lines, top to bottom, each with its lines.
std::vector<TRowSpan> RowSpans(const TTriangleView& view);

// A value written inside its cell: the cell's pixels, its row and entry,
// the text (the value the picture holds for the cell) and its colour.
struct TCellLabel {
  QRect Cell;
  std::uint64_t Row = 0;
  std::uint64_t Entry = 0;
  QString Text;
  bool Black = true;  // black on a light cell, white on a dark one
};
// The labels of every cell of `picture` (a picture of `view`, its values in
// `values`) wide and tall enough for its value in `metrics`' font.
std::vector<TCellLabel> CellLabels(const TTriangleView& view, const TExploreImage& values, const QImage& picture,
                                   const QFontMetrics& metrics);

// The rows of the blocks the grid shows: p^j for the largest j >= 1 whose
// blocks are at most kGridMaxPixels tall (p itself when even one is
// taller; the next power when that one is under kGridMinPixels); nothing
// when p < 2.
inline constexpr int kGridMaxPixels = 48;
inline constexpr int kGridMinPixels = 4;
std::optional<std::uint64_t> GridBlockRows(const TTriangleView& view, std::uint32_t p);

// The pixels of cell (n, k) under pixel (x, y); nothing beside the triangle.
std::optional<QRect> CellRectAt(const TTriangleView& view, int x, int y);

// Draws the labels of values, when `values` is a picture of `view`, and the
// overlays asked for, the pointer at `pointer` (none when outside).
void PaintOverlays(QPainter& painter, const TTriangleView& view, const TExploreSettings& settings,
                   const TExploreImage* values, const QImage& picture, const TOverlays& overlays, QPoint pointer);
