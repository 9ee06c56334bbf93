#include "picture/TriangleDrawing.h"

#include "picture/CellMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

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

void TTriangleDrawing::RecordCells(TCellMap* cells) {
  cells_ = cells;
  if (cells_ != nullptr) cells_->Start(shownEntries_);
}

TRect TTriangleDrawing::PaintApex(const TPixelView& view, std::span<const TColor> colors) {
  if (colors.size() < 2) return {};
  if (cells_ != nullptr) cells_->RecordApex(view.Clip(layout_.ApexRect()));
  return view.Fill(layout_.ApexRect(), colors[1]);
}

TRect TTriangleDrawing::PaintRow(const TPixelView& view, int n, bool lockOnes, TColorMode mode,
                                 std::span<const TColor> colors) {
  ComputeRow(n, lockOnes);
  return PaintComputedRow(view, n, mode, colors);
}

void TTriangleDrawing::ComputeRow(int n, bool lockOnes) {
  recurrence_.Advance(n, settings_.K, settings_.L, settings_.M, settings_.Modulus, lockOnes);
}

TRect TTriangleDrawing::PaintComputedRow(const TPixelView& view, int n, TColorMode mode,
                                         std::span<const TColor> colors) {
  if (n != recurrence_.RowIndex()) throw std::logic_error("Row " + std::to_string(n) + " has not been computed");
  const TRowExtent extent = rows_.Next(n);
  layout_.Boundaries(n, X_);
  const auto values = recurrence_.SampleValues();
  const auto count = static_cast<std::size_t>(layout_.PaintedCount(n));
  if (count > values.size()) throw std::logic_error("Row " + std::to_string(n) + " lacks entries it shows");
  const auto items = values.first(count);
  if (cells_ != nullptr) cells_->RecordRow(n, extent, X_, items, mode, settings_.Modulus, colors);
  return PaintRowCells(view, extent, X_, items, mode, settings_.Modulus, colors);
}

namespace {

// The pixel each item is painted with, 0 for an item no colour pass selects:
// the selection of SelectColor, worked out once per row.
void ItemPixels(std::span<const std::int32_t> items, TColorMode mode, std::int32_t modulus,
                std::span<const TColor> colors, std::span<std::uint32_t> pixels) {
  const auto pixelOf = [&](std::int32_t v) {
    TColor color = clBlack;
    return SelectColor(v, mode, modulus, colors, color) ? PixelOf(color) : 0U;
  };
  const std::size_t count = items.size();
  if (mode == TColorMode::DivisibleOnly) {
    // 0 takes colour 0, every positive value colour 1, negatives none.
    const std::uint32_t zero = pixelOf(0);
    const std::uint32_t positive = pixelOf(1);
    for (std::size_t j = 0; j < count; ++j) {
      const std::int32_t v = items[j];
      pixels[j] = v == 0 ? zero : (v > 0 ? positive : 0U);
    }
    return;
  }
  // Value v takes colour v when it has one.
  const auto shown = static_cast<std::uint32_t>(std::min<std::int64_t>(modulus, static_cast<std::int64_t>(colors.size())));
  for (std::size_t j = 0; j < count; ++j) {
    const auto v = static_cast<std::uint32_t>(items[j]);
    pixels[j] = v < shown ? PixelOf(colors[v]) : 0U;
  }
}

}  // namespace

TRect PaintRowCells(const TPixelView& view, TRowExtent extent, std::span<const int> X,
                    std::span<const std::int32_t> items, TColorMode mode, std::int32_t modulus,
                    std::span<const TColor> colors) {
  const TRect lines = view.Clip({view.OriginX, extent.Top, view.OriginX + view.Width, extent.Bottom});
  if (lines.Empty() || items.empty()) return {};
  if (X.size() <= items.size()) throw std::length_error("Boundary buffer too small");
  const std::size_t count = items.size();
  std::array<std::uint32_t, kMaxItemsOnStack> stackPixels;  // written before read
  std::vector<std::uint32_t> heapPixels;
  std::span<std::uint32_t> pixels{stackPixels.data(), std::min(count, stackPixels.size())};
  if (count > stackPixels.size()) {
    heapPixels.resize(count);
    pixels = heapPixels;
  }
  ItemPixels(items, mode, modulus, colors, pixels);

  const int viewLeft = view.OriginX;
  const int viewRight = view.OriginX + view.Width;
  // One-pixel columns side by side inside the view (the column layout) make
  // a straight run of pixels.
  bool unitSteps = true;
  bool gaps = false;  // an unpainted item leaves what is below it on every line
  for (std::size_t j = 0; j < count; ++j) {
    unitSteps &= X[j + 1] - X[j] == 1;
    gaps |= pixels[j] == 0;
  }
  const bool columns = unitSteps && X[0] >= viewLeft && X[count] <= viewRight;
  // The boundaries never decrease, so what is painted lies between the first
  // and the last painted item that has width in the view.
  const auto paints = [&](std::size_t j) {
    return pixels[j] != 0 && std::max(X[j], viewLeft) < std::min(X[j + 1], viewRight);
  };
  std::size_t first = 0;
  while (first < count && !paints(first)) ++first;
  if (first == count) return {};
  std::size_t last = count - 1;
  while (!paints(last)) --last;
  const TRect touched{std::max(X[first], viewLeft), lines.Top, std::min(X[last + 1], viewRight), lines.Bottom};
  const auto paintLine = [&](int y) {
    std::uint32_t* line = view.At(viewLeft, y);
    if (columns) {
      std::uint32_t* run = line + (X[0] - viewLeft);
      for (std::size_t j = 0; j < count; ++j) run[j] = pixels[j] != 0 ? pixels[j] : run[j];
      return;
    }
    for (std::size_t j = 0; j < count; ++j) {
      if (pixels[j] == 0) continue;
      const int x0 = std::max(X[j], viewLeft);
      const int x1 = std::min(X[j + 1], viewRight);
      if (x0 < x1) std::fill(line + (x0 - viewLeft), line + (x1 - viewLeft), pixels[j]);
    }
  };
  paintLine(lines.Top);
  for (int y = lines.Top + 1; y < lines.Bottom; ++y) {
    if (gaps) {
      paintLine(y);
    } else {
      std::memcpy(view.At(touched.Left, y), view.At(touched.Left, lines.Top),
                  sizeof(std::uint32_t) * static_cast<std::size_t>(touched.Right - touched.Left));
    }
  }
  return touched;
}
