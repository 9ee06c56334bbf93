#include "picture/TriangleDrawing.h"

#include "picture/CellMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Every entry after row 0 lies in 0 ... m-1, Lock Ones or not: with K, L, M >= 0
// and (K + L)(m - 1) + M < 2^31, an entry of the row above in 0 ... m-1 gives
// a sum in 0 ... (K + L)(m - 1) + M that does not wrap, and its remainder lies
// in 0 ... m-1; a locked edge is 1 <= m-1. Such rows leave no cell unpainted.
bool RuleFillsCells(const TDrawingSettings& s) {
  if (s.Modulus < 2 || s.K < 0 || s.L < 0 || s.M < 0) return false;
  const std::int64_t most = (static_cast<std::int64_t>(s.K) + s.L) * (s.Modulus - 1) + s.M;
  return most <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

TTriangleDrawing::TTriangleDrawing(const TDrawingArea& area, const TDrawingSettings& settings, TRowSource source)
    : settings_(settings),
      area_(area),
      layout_(area, settings.Range),
      rows_(area, layout_),
      covered_(area, layout_),
      ruleFillsCells_(RuleFillsCells(settings)) {
  // The items of row n are the first PaintedCount(n) of the last row's, and
  // item j always shows entry EntryOf(j).
  const int items = settings.Range > 1 ? layout_.PaintedCount(settings.Range - 1) : 0;
  shownEntries_.resize(static_cast<std::size_t>(items));
  for (int j = 0; j < items; ++j) shownEntries_[static_cast<std::size_t>(j)] = layout_.EntryOf(j);
  driver_.Start({settings.K, settings.L, settings.M, settings.Modulus}, settings.Range, shownEntries_, source);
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
  driver_.MoveTo(n, lockOnes);
  current_ = n;
}

TRect TTriangleDrawing::PaintComputedRow(const TPixelView& view, int n, TColorMode mode,
                                         std::span<const TColor> colors) {
  if (n != driver_.Row()) throw std::logic_error("Row " + std::to_string(n) + " has not been computed");
  const TRowExtent extent = rows_.Next(n);
  layout_.Boundaries(n, X_);
  const auto values = driver_.Samples();
  const auto count = static_cast<std::size_t>(layout_.PaintedCount(n));
  if (count > values.size()) throw std::logic_error("Row " + std::to_string(n) + " lacks entries it shows");
  const auto items = values.first(count);
  if (cells_ != nullptr) cells_->RecordRow(n, extent, X_, items, mode, settings_.Modulus, colors);
  return PaintRowCells(view, extent, X_, items, mode, settings_.Modulus, colors);
}

TRowExtent TTriangleDrawing::ExtentOf(int n) const {
  // A row's extent depends only on the bottom of the row before it.
  TRowTracker tracker(area_, layout_);
  if (n >= 2) tracker.Next(n - 1);
  return tracker.Next(n);
}

bool TTriangleDrawing::Covered(int n) const {
  if (!fillsCells_ || n + 1 >= settings_.Range) return false;
  const TRowExtent lines = ExtentOf(n);
  const TRowExtent below = ExtentOf(n + 1);
  if (lines.Top < below.Top || lines.Bottom > below.Bottom) return false;
  // The items of a row are side by side, so its pixels are one run per line.
  const auto [left, right] = layout_.Span(n);
  const auto [belowLeft, belowRight] = layout_.Span(n + 1);
  return left >= belowLeft && right <= belowRight;
}

TRect TTriangleDrawing::Step(const TPixelView& view, int n, bool lockOnes, TColorMode mode,
                             std::span<const TColor> colors) {
  if (n <= current_ || n >= settings_.Range) {
    throw std::logic_error("Row " + std::to_string(n) + " cannot follow row " + std::to_string(current_));
  }
  const std::size_t needed = mode == TColorMode::DivisibleOnly ? 2 : static_cast<std::size_t>(settings_.Modulus);
  fillsCells_ = ruleFillsCells_ && colors.size() >= needed;
  if (n > current_ + 1) {
    // The rows passed over belong to the time before this step: they take
    // the Lock Ones and the colour mode of the step before. The last of them
    // covers the others and waits like any covered row.
    driver_.MoveTo(n - 1, currentLockOnes_);
    current_ = n - 1;
    waiting_ = true;
  }
  // A row that may leave cells unpainted shows the row above through them.
  TRect changed = fillsCells_ ? TRect{} : Reveal(view, colors);
  driver_.MoveTo(n, lockOnes);
  current_ = n;
  currentMode_ = mode;
  currentLockOnes_ = lockOnes;
  waiting_ = true;
  if (!Covered(n)) changed = Union(changed, PaintCurrent(view, colors));
  return changed;
}

TRect TTriangleDrawing::Reveal(const TPixelView& view, std::span<const TColor> colors) {
  return waiting_ ? PaintCurrent(view, colors) : TRect{};
}

int TTriangleDrawing::NextRow(int n) const {
  if (!fillsCells_) return n + 1;
  // Rows that the next row covers need nothing when nobody looks at them:
  // read straight from n and k they are not computed at all; computed row by
  // row, a block of them costs the threads one meeting, and the block is kept
  // short so that the caller gets control back often.
  const int most = driver_.Direct() ? settings_.Range : n + kMaxRowsPerStep;
  // Rows not computed at all are found in O(rows shown) where the layout allows.
  if (driver_.Direct() && covered_.Applies()) return covered_.FirstUncovered(n + 1);
  int r = n + 1;
  while (r < settings_.Range && r < most && Covered(r)) ++r;
  return r;
}

TRect TTriangleDrawing::PaintCurrent(const TPixelView& view, std::span<const TColor> colors) {
  waiting_ = false;
  const int n = current_;
  layout_.Boundaries(n, X_);
  const auto values = driver_.Samples();
  const auto count = static_cast<std::size_t>(layout_.PaintedCount(n));
  if (count > values.size()) throw std::logic_error("Row " + std::to_string(n) + " lacks entries it shows");
  const TRowExtent extent = ExtentOf(n);
  const auto items = values.first(count);
  if (cells_ != nullptr) cells_->RecordRow(n, extent, X_, items, currentMode_, settings_.Modulus, colors);
  return PaintRowCells(view, extent, X_, items, currentMode_, settings_.Modulus, colors);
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
