#include "triangle/TriangleDrawing.h"

#include <algorithm>
#include <cstring>

TTriangleDrawing::TTriangleDrawing(const TDrawingArea& area, const TDrawingSettings& settings)
    : settings_(settings), layout_(area, settings.Range), rows_(area, layout_) {
  recurrence_.Start(settings.Range);
  X_.assign(static_cast<std::size_t>(std::max(layout_.MaxBoundaryCount(), 2)), 0);
}

TRect TTriangleDrawing::PaintApex(const TPixelView& view, std::span<const TColor> colors) {
  if (colors.size() < 2) return {};
  return view.Fill(layout_.ApexRect(), colors[1]);
}

TRect TTriangleDrawing::PaintRow(const TPixelView& view, int n, bool lockOnes, TColorMode mode,
                                 std::span<const TColor> colors) {
  const TRowExtent extent = rows_.Next(n);
  recurrence_.Advance(n, settings_.K, settings_.L, settings_.M, settings_.Modulus, lockOnes);
  layout_.Boundaries(n, X_);
  return PaintRowCells(view, layout_, n, extent, X_, recurrence_.Row(), mode, settings_.Modulus, colors);
}

TRect PaintRowCells(const TPixelView& view, const TDrawingLayout& layout, int n, TRowExtent extent,
                    std::span<const int> X, std::span<const std::int32_t> row, TColorMode mode,
                    std::int32_t modulus, std::span<const TColor> colors) {
  const TRect lines = view.Clip({view.OriginX, extent.Top, view.OriginX + view.Width, extent.Bottom});
  if (lines.Empty()) return {};
  const int count = layout.PaintedCount(n);
  const int firstLine = lines.Top;
  TRect touched{};
  bool gaps = false;  // an unpainted item leaves what is below it on every line
  for (int j = 0; j < count; ++j) {
    TColor color = clBlack;
    if (!SelectColor(row[static_cast<std::size_t>(layout.EntryOf(j))], mode, modulus, colors, color)) {
      gaps = true;
      continue;
    }
    const TRect cell = view.Fill({X[static_cast<std::size_t>(j)], firstLine, X[static_cast<std::size_t>(j) + 1],
                                  firstLine + 1},
                                 color);
    touched = Union(touched, cell);
  }
  if (touched.Empty()) return {};
  // The items of a row never overlap, so the other lines repeat the first one
  // wherever something was painted.
  for (int y = firstLine + 1; y < lines.Bottom; ++y) {
    if (!gaps) {
      std::memcpy(view.At(touched.Left, y), view.At(touched.Left, firstLine),
                  sizeof(std::uint32_t) * static_cast<std::size_t>(touched.Right - touched.Left));
      continue;
    }
    for (int j = 0; j < count; ++j) {
      TColor color = clBlack;
      if (!SelectColor(row[static_cast<std::size_t>(layout.EntryOf(j))], mode, modulus, colors, color)) continue;
      view.Fill({X[static_cast<std::size_t>(j)], y, X[static_cast<std::size_t>(j) + 1], y + 1}, color);
    }
  }
  touched.Bottom = lines.Bottom;
  return touched;
}
