#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "explore/ExploreView.h"
#include "palette/Color.h"
#include "triangle/CellFormula.h"
#include "triangle/Limits.h"
#include "triangle/RowRecurrence.h"

class TWorkers;

// How cells take their colours.
enum class TExploreColoring {
  Divisibility,  // as the main window's "divisible only": 0 colour 0, others colour 1
  Residue,       // value i colour i
  Valuation,     // the exponent of a prime p of m: colour e
};

// Everything a picture of the explorer is made from besides its view: the
// main window's settings with the same meanings, and the colour table.
struct TExploreSettings {
  std::int32_t K = kDefaultK;
  std::int32_t L = kDefaultL;
  std::int32_t M = kDefaultM;
  std::int32_t Modulus = kDefaultModulus;
  bool LockOnes = false;
  TExploreColoring Coloring = TExploreColoring::Divisibility;
  std::uint32_t Prime = 2;     // for TExploreColoring::Valuation; a prime factor of Modulus
  std::vector<TColor> Colors;  // entry i: the colour of value (or exponent) i

  friend bool operator==(const TExploreSettings&, const TExploreSettings&) = default;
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

// Paints views: every pixel takes the engine's value of the one cell under
// its top-left corner (TExploreView) and its colour. Rules with a closed form
// (TCellFormula) are read straight from n and k at any depth, on any number
// of threads at once; the others go row by row (TRowRecurrence), down to row
// kMaxRowByRow, and remember where they are, so that a view further down goes
// on from there.
class TViewPainter {
 public:
  static constexpr std::uint64_t kMaxRowByRow = static_cast<std::uint64_t>(kMaxRange) - 1;
  // White, as the main window's drawing area before a drawing.
  static constexpr TColor kBackground = clWhite;

  explicit TViewPainter(const TExploreSettings& settings);

  const TExploreSettings& Settings() const { return settings_; }
  // Read straight from n and k (true) or row by row.
  bool Direct() const { return formula_.has_value(); }
  // The exponent of Settings().Prime in the modulus.
  int PrimeExponent() const { return primeExponent_; }

  // The value of cell (n, k), for a rule with a closed form.
  std::int32_t Value(std::uint64_t n, std::uint64_t k) const { return formula_->Value(n, k); }
  // The colour index of value v at cell (n, k), or -1 for a value no colour takes.
  int ColorIndex(std::uint64_t n, std::uint64_t k, std::int32_t v) const;
  std::uint32_t PixelFor(std::uint64_t n, std::uint64_t k, std::int32_t v) const;

  // Paints lines y0 ... y1-1 of the view into image (sized for the view), in
  // blocks of step x step pixels that take their top-left pixel's cell.
  // Direct rules only; const and safe from many threads on disjoint lines.
  // Stops early (false) once cancelled() says so.
  template <class Cancelled>
  bool PaintLines(const TExploreView& view, int y0, int y1, int step, TExploreImage& image,
                  Cancelled&& cancelled) const {
    for (int y = y0; y < y1; y += step) {
      if (cancelled()) return false;
      PaintLine(view, y, std::min(step, y1 - y), step, image);
    }
    return true;
  }
  // The whole view on the workers (or this thread), in bands.
  bool Paint(const TExploreView& view, int step, TExploreImage& image, TWorkers* workers,
             const std::atomic<bool>* cancel = nullptr);

  // Row-by-row rules: paints the view's lines in order, computing rows as far
  // as needed (at most kMaxRowByRow); lines below that are kNotComputed.
  // afterLine(y) is called after each painted line and may return false to stop.
  template <class AfterLine>
  bool PaintRowByRow(const TExploreView& view, TExploreImage& image, TWorkers* workers, AfterLine&& afterLine);

 private:
  void PaintLine(const TExploreView& view, int y, int lines, int step, TExploreImage& image) const;
  void FillLine(int y, std::uint64_t n, std::span<const std::int32_t> row, std::span<const std::uint64_t> entries,
                int lines, TExploreImage& image) const;
  void BlankLine(int y, int lines, std::int32_t value, TExploreImage& image) const;
  // Row-by-row: makes row n current (n >= the current row, or from row 0).
  void AdvanceTo(std::uint64_t n, TWorkers* workers);

  TExploreSettings settings_;
  std::optional<TCellFormula> formula_;
  bool binomial_ = false;  // C(n, k) mod m: the exponent is Kummer's count of carries
  int primeExponent_ = 0;
  TRowRecurrence rows_;
  bool rowsStarted_ = false;
  std::vector<std::uint8_t> lockOnes_;
};

template <class AfterLine>
bool TViewPainter::PaintRowByRow(const TExploreView& view, TExploreImage& image, TWorkers* workers,
                                 AfterLine&& afterLine) {
  image.Resize(view.Width(), view.Height());
  std::vector<std::int32_t> row;
  std::vector<std::uint64_t> entries;
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) {
      BlankLine(y, 1, TExploreImage::kNoCell, image);
    } else if (n > kMaxRowByRow) {
      BlankLine(y, 1, TExploreImage::kNotComputed, image);
    } else {
      AdvanceTo(n, workers);
      row.resize(static_cast<std::size_t>(view.Width()));
      entries.resize(row.size());
      for (int x = 0; x < view.Width(); ++x) {
        std::uint64_t k = 0;
        const bool inRow = view.EntryAt(x, n, k);
        row[static_cast<std::size_t>(x)] = inRow ? rows_.Value(static_cast<int>(k)) : TExploreImage::kNoCell;
        entries[static_cast<std::size_t>(x)] = k;
      }
      FillLine(y, n, row, entries, 1, image);
    }
    if (!afterLine(y)) return false;
  }
  return true;
}
