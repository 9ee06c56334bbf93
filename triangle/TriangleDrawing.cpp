/*
 * Paints the triangle row by row into a pixel view, computing just the entries that get drawn. The
 * constructor lists those entries and hands them to the recurrence; PaintRow then advances it by
 * one row, fetches the cell boundaries and passes both to PaintRowCells. Rows must come in order
 * from 1, since each is computed from the one before; row 0 is painted by PaintApex.
 */
#include "triangle/TriangleDrawing.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TTriangleDrawing::TTriangleDrawing(const TDrawingArea& area, const TDrawingSettings& settings)
    : settings_(settings), layout_(area, settings.Range), rows_(area, layout_) {
  // The items of row n are the first PaintedCount(n) of the last row's, and
  // item j always shows entry EntryOf(j).
  const int items = settings.Range > 1 ? layout_.PaintedCount(settings.Range - 1) : 0;
  shownEntries_.resize(static_cast<std::size_t>(items));
  for (int j = 0; j < items; ++j) shownEntries_[static_cast<std::size_t>(j)] = layout_.EntryOf(j);
  recurrence_.Start(settings.Range, shownEntries_);
  X_.assign(static_cast<std::size_t>(std::max(layout_.MaxBoundaryCount(), 2)), 0);
}

TRect TTriangleDrawing::PaintApex(const TPixelView& view, std::span<const TColor> colors) {
  if (colors.size() < 2) return {};
  return view.Fill(layout_.ApexRect(), colors[1]);
}

TRect TTriangleDrawing::PaintRow(const TPixelView& view, int n, bool lockOnes, TColorMode mode,
                                 std::span<const TColor> colors) {
  const TRowExtent extent = rows_.Next(n);
  // Runs even when the view clips the whole row away, because the next row needs this one.
  recurrence_.Advance(n, settings_.K, settings_.L, settings_.M, settings_.Modulus, lockOnes);
  layout_.Boundaries(n, X_);
  const auto items = recurrence_.SampleValues().first(static_cast<std::size_t>(layout_.PaintedCount(n)));
  return PaintRowCells(view, extent, X_, items, mode, settings_.Modulus, colors);
}

TRect PaintRowCells(const TPixelView& view, TRowExtent extent, std::span<const int> X,
                    std::span<const std::int32_t> items, TColorMode mode, std::int32_t modulus,
                    std::span<const TColor> colors) {
  const TRect lines = view.Clip({view.OriginX, extent.Top, view.OriginX + view.Width, extent.Bottom});
  if (lines.Empty() || items.empty()) return {};
  // Item j spans X[j] to X[j + 1], so 3 items need 4 boundaries.
  if (X.size() <= items.size()) throw std::length_error("Boundary buffer too small");
  const int viewLeft = view.OriginX;
  const int viewRight = view.OriginX + view.Width;
  // Paints the items on line y; the items never overlap, so order does not matter.
  const auto paintLine = [&](int y, bool& gaps) {
    std::uint32_t* line = view.At(viewLeft, y);
    int left = viewRight;
    int right = viewLeft;
    for (std::size_t j = 0; j < items.size(); ++j) {
      TColor color = clBlack;
      if (!SelectColor(items[j], mode, modulus, colors, color)) {
        gaps = true;
        continue;
      }
      // Cut to the view: with a view from 100 to 200, an item from 90 to 110 fills 100 to 109.
      const int x0 = std::max(X[j], viewLeft);
      const int x1 = std::min(X[j + 1], viewRight);
      if (x0 >= x1) continue;
      std::fill(line + (x0 - viewLeft), line + (x1 - viewLeft), PixelOf(color));
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    return TRect{left, y, right, y + 1};
  };
  bool gaps = false;  // an unpainted item leaves what is below it on every line
  TRect touched = paintLine(lines.Top, gaps);
  // The other lines show the same items, so nothing on the first means nothing on them.
  if (touched.Empty()) return {};
  for (int y = lines.Top + 1; y < lines.Bottom; ++y) {
    if (gaps) {
      paintLine(y, gaps);
    } else {
      // Copying the first line is right only without gaps; with one, it would also copy that
      // line's background over the pixels below it.
      std::memcpy(view.At(touched.Left, y), view.At(touched.Left, lines.Top),
                  sizeof(std::uint32_t) * static_cast<std::size_t>(touched.Right - touched.Left));
    }
  }
  touched.Bottom = lines.Bottom;
  return touched;
}
