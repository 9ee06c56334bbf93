#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/DrawingLayout.h"
#include "picture/PixelView.h"
#include "triangle/RowRecurrence.h"

// What a drawing is made from, read once when it starts.
struct TDrawingSettings {
  std::int32_t K = 1;
  std::int32_t L = 1;
  std::int32_t M = 0;
  std::int32_t Modulus = 2;
  int Range = 128;
};

class TCellMap;

// Where the time of a drawing went, in nanoseconds; filled by the Draw
// command when the benchmarks ask for it.
struct TDrawProfile {
  std::int64_t EngineNs = 0;  // computing rows
  std::int64_t PaintNs = 0;   // row layout and painting
  std::int64_t EventsNs = 0;  // event passes and repaints between rows
  int Rows = 0;               // rows painted after the apex
};

// One drawing of the triangle into pixels: the apex, then rows 1 ... N-1 one at
// a time. Lock Ones, the colour mode and the colours may change between rows,
// so they come with each row. Knows nothing of windows: the caller decides
// when rows are painted and what happens between them.
class TTriangleDrawing {
 public:
  TTriangleDrawing(const TDrawingArea& area, const TDrawingSettings& settings);

  const TDrawingLayout& Layout() const { return layout_; }
  const TDrawingSettings& Settings() const { return settings_; }
  int Range() const { return settings_.Range; }

  // Row 0: always colour 1. Returns what was written.
  TRect PaintApex(const TPixelView& view, std::span<const TColor> colors);

  // Computes row n (the one after the last painted) and paints its cells.
  // Returns the rectangle of pixels that may have changed. The engine is asked
  // only for the entries the layout shows (all of them in the cell layout, at
  // most one per pixel column otherwise).
  TRect PaintRow(const TPixelView& view, int n, bool lockOnes, TColorMode mode, std::span<const TColor> colors);
  // PaintRow in its two halves, for callers that time them apart.
  void ComputeRow(int n, bool lockOnes);
  TRect PaintComputedRow(const TPixelView& view, int n, TColorMode mode, std::span<const TColor> colors);

  const TRowRecurrence& Recurrence() const { return recurrence_; }

  // From now on, notes in `cells` which row, entry and value each painted
  // pixel shows (nullptr: no more); starts the map afresh.
  void RecordCells(TCellMap* cells);

 private:
  TCellMap* cells_ = nullptr;
  TDrawingSettings settings_;
  TDrawingLayout layout_;
  TRowTracker rows_;
  TRowRecurrence recurrence_;
  std::vector<int> X_;
  std::vector<int> shownEntries_;  // EntryOf(j) for every item j of the last row
};

// Items of a row whose pixels PaintRowCells works out without allocating:
// every row of the column layout, and cell rows up to this length.
inline constexpr std::size_t kMaxItemsOnStack = 1024;

// Paints one computed row: item j spans X[j] ... X[j+1] on the lines of
// `extent` and shows the value items[j]. Returns the rectangle written.
TRect PaintRowCells(const TPixelView& view, TRowExtent extent, std::span<const int> X,
                    std::span<const std::int32_t> items, TColorMode mode, std::int32_t modulus,
                    std::span<const TColor> colors);
