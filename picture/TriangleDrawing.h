#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/CoveredRows.h"
#include "picture/DrawingLayout.h"
#include "picture/PixelView.h"
#include "triangle/Limits.h"
#include "triangle/RowDriver.h"
#include "triangle/RowRecurrence.h"

// What a drawing is made from, read once when it starts.
struct TDrawingSettings {
  std::int32_t K = kDefaultK;
  std::int32_t L = kDefaultL;
  std::int32_t M = kDefaultM;
  std::int32_t Modulus = kDefaultModulus;
  int Range = kDefaultRange;

  // Rows 0 ... range-1 of the rule.
  static TDrawingSettings Of(const TRowRule& rule, int range) {
    return {rule.K, rule.L, rule.M, rule.Modulus, range};
  }
};

class TCellMap;

// One drawing of the triangle into pixels: the apex, then rows 1 ... N-1 one at
// a time. Lock Ones, the colour mode and the colours may change between rows,
// so they come with each row. Knows nothing of windows: the caller decides
// when rows are painted and what happens between them.
//
// Two ways to paint the rows, giving the same picture:
// - PaintRow paints every row as it comes, over the rows above it;
// - Step paints only what stays visible. A row whose pixels the next row
//   covers completely (later rows are painted over earlier ones) waits: it is
//   painted by Reveal if the picture is looked at before the next Step, and
//   never otherwise. NextRow(n) says which row to step to after row n: with
//   rows read straight from n and k (TRowSource::Best and a closed form), the
//   rows in between would all wait and are passed over. After Reveal the
//   picture equals PaintRow's after the same rows, provided the caller reveals
//   before it changes the colours (the colour mode is remembered per row).
class TTriangleDrawing {
 public:
  // The most rows one Step computes row by row.
  static constexpr int kMaxRowsPerStep = 64;

  TTriangleDrawing(const TDrawingArea& area, const TDrawingSettings& settings,
                   TRowSource source = TRowSource::RowByRow);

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

  // Makes row n (after the last stepped, usually NextRow of it) current and
  // paints it if some of its pixels stay visible under row n+1. Rows passed
  // over take the Lock Ones and the colour mode of the step before.
  TRect Step(const TPixelView& view, int n, bool lockOnes, TColorMode mode, std::span<const TColor> colors);
  // Paints the current row if Step left it waiting.
  TRect Reveal(const TPixelView& view, std::span<const TColor> colors);
  // The row to step to after row n; Range() when there is none.
  int NextRow(int n) const;
  // The lines row n (n >= 1) is painted on.
  TRowExtent Extent(int n) const { return ExtentOf(n); }
  // Paints the current row once more, into another view (the next band of a
  // poster painted band by band); nothing while it waits.
  TRect Repaint(const TPixelView& view, std::span<const TColor> colors) {
    return waiting_ || current_ == 0 ? TRect{} : PaintCurrent(view, colors);
  }

  const TRowRecurrence& Recurrence() const { return driver_.Recurrence(); }

  // Threads the rows are computed on (TRowDriver::UseWorkers).
  void UseWorkers(TWorkers* workers) { driver_.UseWorkers(workers); }
  // For a caller whose Lock Ones never changes: rows computed row by row are
  // computed this many at a time (TRowDriver::SetReadAhead).
  void SetReadAhead(int rows) { driver_.SetReadAhead(rows); }

  // From now on, notes in `cells` which row, entry and value each painted
  // pixel shows (nullptr: no more); starts the map afresh.
  void RecordCells(TCellMap* cells);

 private:
  TRowExtent ExtentOf(int n) const;
  // Row n's pixels lie within row n+1's, which has no unpainted cells.
  bool Covered(int n) const;
  TRect PaintCurrent(const TPixelView& view, std::span<const TColor> colors);

  TCellMap* cells_ = nullptr;
  TDrawingSettings settings_;
  TDrawingArea area_;
  TDrawingLayout layout_;
  TRowTracker rows_;
  TCoveredRows covered_;
  TRowDriver driver_;
  std::vector<int> X_;
  std::vector<int> shownEntries_;  // EntryOf(j) for every item j of the last row
  // Every entry after row 0 lies in 0 ... modulus-1, so every cell is painted
  // when the colours reach the modulus.
  bool ruleFillsCells_ = false;
  bool fillsCells_ = false;  // ruleFillsCells_ with the colours of the last Step
  int current_ = 0;
  bool waiting_ = false;  // the current row is not painted yet
  TColorMode currentMode_ = TColorMode::DivisibleOnly;
  bool currentLockOnes_ = false;
};

// Items of a row whose pixels PaintRowCells works out without allocating:
// every row of the column layout, and cell rows up to this length.
inline constexpr std::size_t kMaxItemsOnStack = 1024;

// Paints one computed row: item j spans X[j] ... X[j+1] on the lines of
// `extent` and shows the value items[j]. Returns the rectangle written.
TRect PaintRowCells(const TPixelView& view, TRowExtent extent, std::span<const int> X,
                    std::span<const std::int32_t> items, TColorMode mode, std::int32_t modulus,
                    std::span<const TColor> colors);
