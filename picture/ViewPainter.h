#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "picture/ArithmeticColoring.h"
#include "picture/DensityPaint.h"
#include "picture/PictureRecipe.h"
#include "picture/PixelView.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"
#include "palette/Color.h"
#include "triangle/CellFormula.h"
#include "triangle/CheckpointedRows.h"
#include "triangle/Limits.h"

class TWorkers;

// Everything a picture of a view is made from besides the view: the recipe,
// and how deep a rule without a closed form is computed.
struct TViewSettings {
  // The prime is valuation's, and the explorer's block size (B) with the
  // other colourings: a prime factor of the modulus, 2 until one is chosen.
  TPictureRecipe Recipe = WithPrime(2);
  // The deepest row a rule without a closed form is computed to: corvana-render's
  // (kMaxRowByRowRow) unless a test asks for less; at most that.
  std::uint64_t MaxRowByRow = kMaxRowByRowRow;
  // Samples a pixel (TViewPass::Samples) the explorer's final frames mix where
  // a pixel covers more than one cell; 1: every pixel the one cell at its centre.
  // Saved views take one sample a pixel.
  int Samples = 1;

  friend bool operator==(const TViewSettings&, const TViewSettings&) = default;

 private:
  static TPictureRecipe WithPrime(std::uint32_t p) {
    TPictureRecipe r;
    r.Prime = p;
    return r;
  }
};

// A picture of a view: a colour and the value of the cell for each pixel.
struct TViewImage {
  static constexpr std::int32_t kNoCell = std::numeric_limits<std::int32_t>::min();  // beside the triangle
  static constexpr std::int32_t kNotComputed = kNoCell + 1;  // a row the row-by-row rule did not reach

  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // PixelOf(colour), row after row
  std::vector<std::int32_t> Values;   // the engine's value of the cell each pixel shows

  void Resize(int width, int height);
  // The pixels as a view to paint into.
  TPixelView PixelLines();
};

// How one painting of a view goes.
struct TViewPass {
  // Only every Step-th line is painted, copied to the lines below it (a coarse picture).
  int Step = 1;
  // Per pixel, as TRegionJob::Samples: 1, the cell its centre falls on; S > 1,
  // the mean of S points on a grid inside it (SampleGrid), white where a
  // point shows no painted cell.
  int Samples = 1;
  TWorkers* Workers = nullptr;  // threads for the lines or the rows; nullptr: this thread alone
  // Where the painter's ExactDensity(view) holds (and Step is 1): each
  // pixel the mean colour of every cell whose centre lies in it, counted
  // exactly by digits (PaintDensity), instead of Samples samples.
  bool Density = false;
  // Looked at between lines and between blocks of rows: set, the painting stops (false).
  const std::atomic<bool>* Cancel = nullptr;
  // Told on the calling thread now and then: done / total is the share of the work done.
  std::function<void(std::uint64_t done, std::uint64_t total)> Progress;
  // A rule without a closed form shown deeper than kMaxRowByRowRow is
  // refused (std::invalid_argument with RegionRowRefusal's message) before
  // anything is painted, as corvana-render refuses it; otherwise such rows are left white.
  bool RefuseTooDeep = false;
};

// Paints views: every pixel takes the engine's value of the one cell
// TTriangleView says it shows, and that value's colour (or the mean colour
// of several points in it, or of every cell in it: TViewPass::Density). Rules with a closed form (TCellFormula) are read
// straight from n and k at any depth, the lines in bands on the workers; the
// others go row by row (TCheckpointedRows), down to row MaxRowByRow()
// (corvana-render's kMaxRowByRowRow), and keep the rows they computed: a view
// further down goes on from the row reached, one higher up from the nearest
// checkpoint above it. Lines of rows below MaxRowByRow() are left white
// (values kNotComputed). The explorer's frames and saved views and
// corvana-render's regions are all painted here.
class TViewPainter {
 public:
  static constexpr std::uint64_t kMaxRowByRow = kMaxRowByRowRow;
  // White, as the main window's drawing area before a drawing.
  static constexpr TColor kBackground = clWhite;

  // With `rows` of the same rule (another painter's SharedRows()), the rows
  // computed so far and their checkpoints are taken over.
  explicit TViewPainter(const TViewSettings& settings, std::shared_ptr<TCheckpointedRows> rows = nullptr);

  const TViewSettings& Settings() const { return settings_; }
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
  // The colour index of value v at cell (n, k), or -1 for a value no colour
  // takes (or no colour of the recipe's table: an arithmetic colouring's index
  // past it).
  int ColorIndex(std::uint64_t n, std::uint64_t k, std::int32_t v) const;
  // The colour of an index ColorIndex gives: the recipe's colour, or by
  // valuation the exponent's entry of ValuationColors().
  TColor Color(int index) const {
    return (valuationColors_.empty() ? settings_.Recipe.Colors : valuationColors_)[static_cast<std::size_t>(index)];
  }
  // By valuation, a colour for every exponent a cell can have, no two alike:
  // the recipe's colours where they differ (DistinctColors), others after
  // them; empty for the other colourings.
  const std::vector<TColor>& ValuationColors() const { return valuationColors_; }
  // Whether the recipe hides colour index i (Recipe.Hidden): its cells are
  // painted as the background, as if no colour took them.
  bool Hidden(int i) const { return static_cast<std::size_t>(i) < hidden_.size() && hidden_[static_cast<std::size_t>(i)]; }
  std::uint32_t PixelFor(std::uint64_t n, std::uint64_t k, std::int32_t v) const;
  // The classes of cells exact density counts for this painter's pictures:
  // the binomials (TCellFormula's Binomial rule) by divisibility under a
  // modulus p^e or by valuation, p in 2, 3, 5, 7 (TRegionDigitCounts);
  // nullptr for every other rule, colouring or modulus.
  const TDensityClasses* Density() const { return density_ ? &*density_ : nullptr; }
  // Whether the view's pixels can take their exact density: Density() and DensityFits(view).
  bool ExactDensity(const TTriangleView& view) const { return density_.has_value() && DensityFits(view); }

  // Paints the view into `pixels` (of the view's size) and, unless `values`
  // is empty, the value of each pixel's cell into `values` (one per pixel,
  // row after row; one sample a pixel only, else std::invalid_argument).
  // Returns false when pass.Cancel stopped it (the picture is then part done).
  bool Paint(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values,
             const TViewPass& pass);
  // The same into `image`, sized for the view.
  bool Paint(const TTriangleView& view, TViewImage& image, const TViewPass& pass);
  // The whole view (every step-th line) on the workers (or this thread).
  bool Paint(const TTriangleView& view, int step, TViewImage& image, TWorkers* workers,
             const std::atomic<bool>* cancel = nullptr);

  // Row-by-row rules: paints the view's lines in order, computing rows as far
  // as needed (at most MaxRowByRow()); lines below that are kNotComputed.
  // afterLine(y) is called after each painted line, keepGoing(row) between
  // blocks of rows computed on the way; either may return false to stop.
  template <class AfterLine>
  bool PaintRowByRow(const TTriangleView& view, TViewImage& image, TWorkers* workers, AfterLine&& afterLine,
                     const TCheckpointedRows::TKeepGoing& keepGoing = {}) {
    image.Resize(view.Width(), view.Height());
    return PaintRows(view, image.PixelLines(), image.Values, 1, workers, afterLine, keepGoing);
  }

 private:
  std::optional<TDensityClasses> DensityClassesOf() const;
  bool PaintDirect(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values,
                   const TViewPass& pass) const;
  bool PaintRows(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values, int samples,
                 TWorkers* workers, const std::function<bool(int)>& afterLine,
                 const TCheckpointedRows::TKeepGoing& keepGoing);

  TViewSettings settings_;
  std::optional<TCellFormula> formula_;
  bool binomial_ = false;  // C(n, k) mod m: the exponent is Kummer's count of carries
  int primeExponent_ = 0;
  std::vector<TColor> valuationColors_;
  std::vector<bool> hidden_;  // indexed by colour index: drawn as the background
  // The colourings by the arithmetic of the entries; nothing for the others
  // and for a recipe ArithmeticColoringRefusal refuses (no cell is painted).
  std::optional<TArithmeticColors> arithmetic_;
  std::optional<TDensityClasses> density_;
  std::shared_ptr<TCheckpointedRows> rows_;
};
