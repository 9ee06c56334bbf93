#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/PictureRecipe.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"
#include "palette/Color.h"
#include "triangle/CellFormula.h"
#include "triangle/CheckpointedRows.h"
#include "triangle/Limits.h"

class TWorkers;

// How cells take their colours: the recipe's colouring.
using TExploreColoring = TColoring;

// Everything a picture of the explorer is made from besides its view: the
// recipe, and how deep a rule without a closed form is computed.
struct TExploreSettings {
  // The prime is valuation's, and the explorer's block size (B) with the
  // other colourings: a prime factor of the modulus, 2 until one is chosen.
  TPictureRecipe Recipe = WithPrime(2);
  // The deepest row a rule without a closed form is computed to: corvana-render's
  // (kMaxRowByRowRow) unless a test asks for less; at most that.
  std::uint64_t MaxRowByRow = kMaxRowByRowRow;

  friend bool operator==(const TExploreSettings&, const TExploreSettings&) = default;

 private:
  static TPictureRecipe WithPrime(std::uint32_t p) {
    TPictureRecipe r;
    r.Prime = p;
    return r;
  }
};

// A picture of a view: a colour and the value of the cell for each pixel.
struct TExploreImage {
  static constexpr std::int32_t kNoCell = std::numeric_limits<std::int32_t>::min();  // beside the triangle
  static constexpr std::int32_t kNotComputed = kNoCell + 1;  // a row the row-by-row rule did not reach

  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // PixelOf(colour), row after row
  std::vector<std::int32_t> Values;   // the engine's value of the cell each pixel shows

  void Resize(int width, int height);
};

// Paints views: every pixel takes the engine's value of the one cell
// TTriangleView says it shows, and that value's colour. Rules with a closed form
// (TCellFormula) are read straight from n and k at any depth, on any number
// of threads at once; the others go row by row (TCheckpointedRows), down to
// row MaxRowByRow() (corvana-render's kMaxRowByRowRow), and keep the rows
// they computed: a view further down goes on from the row reached, one
// higher up from the nearest checkpoint above it.
class TViewPainter {
 public:
  static constexpr std::uint64_t kMaxRowByRow = kMaxRowByRowRow;
  // White, as the main window's drawing area before a drawing.
  static constexpr TColor kBackground = clWhite;

  // With `rows` of the same rule (another painter's SharedRows()), the rows
  // computed so far and their checkpoints are taken over.
  explicit TViewPainter(const TExploreSettings& settings, std::shared_ptr<TCheckpointedRows> rows = nullptr);

  const TExploreSettings& Settings() const { return settings_; }
  // Read straight from n and k (true) or row by row.
  bool Direct() const { return formula_.has_value(); }
  // The deepest row painted row by row: Settings().MaxRowByRow, at most kMaxRowByRow.
  std::uint64_t MaxRowByRow() const { return std::min(settings_.MaxRowByRow, kMaxRowByRow); }
  // The exponent of Settings().Recipe.Prime in the modulus.
  int PrimeExponent() const { return primeExponent_; }
  // The rows of a rule without a closed form (nullptr for the others).
  const TCheckpointedRows* Rows() const { return rows_.get(); }
  std::shared_ptr<TCheckpointedRows> SharedRows() const { return rows_; }

  // The value of cell (n, k), for a rule with a closed form.
  std::int32_t Value(std::uint64_t n, std::uint64_t k) const { return formula_->Value(n, k); }
  // The colour index of value v at cell (n, k), or -1 for a value no colour takes.
  int ColorIndex(std::uint64_t n, std::uint64_t k, std::int32_t v) const;
  std::uint32_t PixelFor(std::uint64_t n, std::uint64_t k, std::int32_t v) const;

  // Paints lines y0 ... y1-1 of the view into image (sized for the view);
  // with step > 1 only every step-th line, copied to the lines below it.
  // Direct rules only; const and safe from many threads on disjoint lines.
  // Stops early (false) once cancelled() says so.
  template <class Cancelled>
  bool PaintLines(const TTriangleView& view, int y0, int y1, int step, TExploreImage& image,
                  Cancelled&& cancelled) const {
    for (int y = y0; y < y1; y += step) {
      if (cancelled()) return false;
      PaintLine(view, y, std::min(step, y1 - y), step, image);
    }
    return true;
  }
  // The whole view on the workers (or this thread), in bands.
  bool Paint(const TTriangleView& view, int step, TExploreImage& image, TWorkers* workers,
             const std::atomic<bool>* cancel = nullptr);

  // Row-by-row rules: paints the view's lines in order, computing rows as far
  // as needed (at most MaxRowByRow()); lines below that are kNotComputed.
  // afterLine(y) is called after each painted line, keepGoing(row) between
  // blocks of rows computed on the way; either may return false to stop.
  template <class AfterLine>
  bool PaintRowByRow(const TTriangleView& view, TExploreImage& image, TWorkers* workers, AfterLine&& afterLine,
                     const TCheckpointedRows::TKeepGoing& keepGoing = {});

 private:
  void PaintLine(const TTriangleView& view, int y, int lines, int step, TExploreImage& image) const;
  void FillLine(int y, std::uint64_t n, std::span<const std::int32_t> row, std::span<const std::uint64_t> entries,
                int lines, TExploreImage& image) const;
  void BlankLine(int y, int lines, std::int32_t value, TExploreImage& image) const;

  TExploreSettings settings_;
  std::optional<TCellFormula> formula_;
  bool binomial_ = false;  // C(n, k) mod m: the exponent is Kummer's count of carries
  int primeExponent_ = 0;
  std::shared_ptr<TCheckpointedRows> rows_;
};

template <class AfterLine>
bool TViewPainter::PaintRowByRow(const TTriangleView& view, TExploreImage& image, TWorkers* workers,
                                 AfterLine&& afterLine, const TCheckpointedRows::TKeepGoing& keepGoing) {
  image.Resize(view.Width(), view.Height());
  std::vector<std::int32_t> row;
  std::vector<std::uint64_t> entries;
  std::vector<TEntryRun> runs;
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) {
      BlankLine(y, 1, TExploreImage::kNoCell, image);
    } else if (n > MaxRowByRow()) {
      BlankLine(y, 1, TExploreImage::kNotComputed, image);
    } else {
      if (!rows_->MoveTo(n, workers, keepGoing)) return false;
      row.assign(static_cast<std::size_t>(view.Width()), TExploreImage::kNoCell);
      entries.assign(row.size(), 0);
      view.Runs(n, runs);
      for (const TEntryRun& run : runs) {
        const std::int32_t v = rows_->Value(static_cast<int>(run.Entry));
        for (int x = run.Left; x < run.Right; ++x) {
          row[static_cast<std::size_t>(x)] = v;
          entries[static_cast<std::size_t>(x)] = run.Entry;
        }
      }
      FillLine(y, n, row, entries, 1, image);
    }
    if (!afterLine(y)) return false;
  }
  return true;
}

// A colour table as text, RRGGBB hex values separated by commas, and back
// (false for anything else).
std::string FormatColorTable(std::span<const TColor> colors);
bool ParseColorTable(std::string_view text, std::vector<TColor>& colors);
