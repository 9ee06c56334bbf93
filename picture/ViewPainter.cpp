#include "picture/ViewPainter.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "palette/ColorSelection.h"
#include "palette/DistinctColors.h"
#include "triangle/NumberTheory.h"
#include "triangle/RegionDigitCounts.h"
#include "triangle/Workers.h"

namespace {

// Lines a band of the picture, the unit handed to a thread.
constexpr int kBandLines = 8;
constexpr std::uint32_t kWhite = PixelOf(TViewPainter::kBackground);

// What one pixel line needs; one set per thread, so that a line allocates
// nothing once the threads have run.
struct TLineBuffers {
  std::vector<TEntryRun> Runs;
  std::vector<std::uint64_t> Entries;  // the entries the line shows
  std::vector<std::int32_t> Values;    // their values
  std::vector<std::uint32_t> Sums;     // several samples a pixel: R, G, B sums per pixel
};

TLineBuffers& ThreadBuffers() {
  thread_local TLineBuffers buffers;
  return buffers;
}

// Where the pixels of a painting sample the triangle.
struct TSampling {
  const TTriangleView& View;
  TTriangleView Fine;  // the view refined to the sample grid (the view itself for one sample)
  int Sx = 1;
  int Sy = 1;
  std::uint64_t LastRow = TTriangleView::kMaxRow;  // rows below it are not computed

  TSampling(const TTriangleView& view, int samples, std::uint64_t lastRow) : View(view), LastRow(lastRow) {
    const std::pair<int, int> grid = SampleGrid(samples);
    Sx = grid.first;
    Sy = grid.second;
    Fine = Sx == 1 && Sy == 1 ? view : view.Refined(Sx, Sy);
  }
  bool OneSample() const { return Sx == 1 && Sy == 1; }
};

// The entries of the runs of row n and their values (valuesOf(n, entries,
// values), false when the rows were stopped).
template <class RowValues>
bool RunValues(std::uint64_t n, TLineBuffers& b, RowValues& valuesOf) {
  b.Entries.resize(b.Runs.size());
  b.Values.resize(b.Runs.size());
  for (std::size_t i = 0; i < b.Runs.size(); ++i) b.Entries[i] = b.Runs[i].Entry;
  return valuesOf(n, std::span<const std::uint64_t>(b.Entries), std::span<std::int32_t>(b.Values));
}

// Pixel line y of the painting, copied to the lines-1 lines below it; the
// values too when `values` is not empty. False when valuesOf stopped.
template <class RowValues>
bool PaintLine(const TViewPainter& painter, const TSampling& s, int y, int lines, const TPixelView& pixels,
               std::span<std::int32_t> values, RowValues& valuesOf, TLineBuffers& b) {
  const auto width = static_cast<std::size_t>(s.View.Width());
  std::uint32_t* line = pixels.At(0, y);
  std::int32_t* lineValues = values.empty() ? nullptr : values.data() + static_cast<std::size_t>(y) * width;
  if (s.OneSample()) {
    std::uint64_t n = 0;
    b.Runs.clear();
    std::int32_t blank = TViewImage::kNoCell;  // the value of the pixels beside the runs
    if (s.View.RowAt(y, n)) {
      if (n > s.LastRow) {
        blank = TViewImage::kNotComputed;
      } else {
        s.View.Runs(n, b.Runs);
        if (!RunValues(n, b, valuesOf)) return false;
      }
    }
    // The runs lie side by side: white before the first and after the last.
    const int left = b.Runs.empty() ? static_cast<int>(width) : b.Runs.front().Left;
    const int right = b.Runs.empty() ? static_cast<int>(width) : b.Runs.back().Right;
    std::fill(line, line + left, kWhite);
    std::fill(line + right, line + width, kWhite);
    if (lineValues != nullptr) {
      std::fill(lineValues, lineValues + left, blank);
      std::fill(lineValues + right, lineValues + width, blank);
    }
    for (std::size_t i = 0; i < b.Runs.size(); ++i) {
      const TEntryRun& run = b.Runs[i];
      const std::uint32_t pixel = painter.PixelFor(n, run.Entry, b.Values[i]);
      if (run.Right - run.Left == 1) {
        // Deep views show a cell a pixel or less: no loop for one pixel.
        line[run.Left] = pixel;
        if (lineValues != nullptr) lineValues[run.Left] = b.Values[i];
        continue;
      }
      std::fill(line + run.Left, line + run.Right, pixel);
      if (lineValues != nullptr) std::fill(lineValues + run.Left, lineValues + run.Right, b.Values[i]);
    }
  } else {
    // Every sample starts white; a sample on a painted cell takes its colour.
    const auto samples = static_cast<std::uint32_t>(s.Sx * s.Sy);
    b.Sums.assign(3 * width, 255U * samples);
    for (int j = 0; j < s.Sy; ++j) {
      std::uint64_t n = 0;
      if (!s.Fine.RowAt(y * s.Sy + j, n) || n > s.LastRow) continue;
      s.Fine.Runs(n, b.Runs);
      if (!RunValues(n, b, valuesOf)) return false;
      for (std::size_t i = 0; i < b.Runs.size(); ++i) {
        const int index = painter.ColorIndex(n, b.Runs[i].Entry, b.Values[i]);
        if (index < 0 || painter.Hidden(index)) continue;
        const std::uint32_t pixel = PixelOf(painter.Color(index));
        // The colour takes the place of white for every sample of the run.
        const std::array<std::uint32_t, 3> drop{255U - (pixel & 0xFFU), 255U - ((pixel >> 8) & 0xFFU),
                                                255U - ((pixel >> 16) & 0xFFU)};
        for (int at = b.Runs[i].Left; at < b.Runs[i].Right;) {
          const int x = at / s.Sx;
          const int end = std::min(b.Runs[i].Right, (x + 1) * s.Sx);
          const auto count = static_cast<std::uint32_t>(end - at);
          std::uint32_t* sum = b.Sums.data() + 3 * static_cast<std::size_t>(x);
          for (int c = 0; c < 3; ++c) sum[c] -= drop[static_cast<std::size_t>(c)] * count;
          at = end;
        }
      }
    }
    // The mean, rounded to the nearest whole value, halves up.
    for (std::size_t x = 0; x < width; ++x) {
      std::uint32_t pixel = 0xFF000000U;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t mean = (2 * b.Sums[3 * x + static_cast<std::size_t>(c)] + samples) / (2 * samples);
        pixel |= mean << (8 * c);
      }
      line[x] = pixel;
    }
  }
  for (int below = 1; below < lines; ++below) {
    std::copy_n(line, width, pixels.At(0, y + below));
    if (lineValues != nullptr) {
      std::copy_n(lineValues, width, lineValues + static_cast<std::size_t>(below) * width);
    }
  }
  return true;
}

// The deepest row the picture's samples show, at most `most`.
std::uint64_t DeepestRow(const TSampling& s, std::uint64_t most) {
  std::uint64_t n = 0;
  for (int y = s.View.Height() - 1; y >= 0; --y) {
    if (s.Fine.RowAt(y * s.Sy + s.Sy - 1, n)) break;
  }
  return std::min(n, most);
}

}  // namespace

void TViewImage::Resize(int width, int height) {
  Width = width;
  Height = height;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Pixels.assign(size, kWhite);
  Values.assign(size, kNoCell);
}

TPixelView TViewImage::PixelLines() { return TPixelView{std::span(Pixels), Width, Height, Width, 0, 0}; }

TViewPainter::TViewPainter(const TViewSettings& settings, std::shared_ptr<TCheckpointedRows> rows)
    : settings_(settings),
      formula_(TCellFormula::For(settings.Recipe.Rule.K, settings.Recipe.Rule.L, settings.Recipe.Rule.M,
                                 settings.Recipe.Rule.Modulus, settings.Recipe.LockOnes)) {
  if (!formula_) {
    // The rows depend on the rule alone: other colours keep them.
    const TRowRule& rule = settings_.Recipe.Rule;
    if (rows && rows->SameRows(rule, settings_.Recipe.LockOnes, MaxRowByRow())) {
      rows_ = std::move(rows);
    } else {
      rows_ = std::make_shared<TCheckpointedRows>(rule, settings_.Recipe.LockOnes, MaxRowByRow());
    }
  }
  binomial_ = formula_ && formula_->Rule() == TCellFormula::TRule::Binomial;
  if (settings_.Recipe.Prime >= 2) {
    std::int32_t m = settings_.Recipe.Rule.Modulus;
    while (m % static_cast<std::int32_t>(settings_.Recipe.Prime) == 0) {
      m /= static_cast<std::int32_t>(settings_.Recipe.Prime);
      ++primeExponent_;
    }
  }
  if (settings_.Recipe.Coloring == TColoring::Valuation && primeExponent_ > 0) {
    // A residue shows exponents up to the modulus' own (0 stands for it);
    // binomials have as many as there are carries, at most a digit of n each.
    std::size_t exponents = static_cast<std::size_t>(primeExponent_) + 1;
    if (binomial_) {
      exponents = 1;
      for (std::uint64_t n = TTriangleView::kMaxRow; n > 0; n /= settings_.Recipe.Prime) ++exponents;
    }
    valuationColors_ = DistinctColors(settings_.Recipe.Colors, exponents);
  }
  for (const std::uint32_t i : settings_.Recipe.Hidden) {
    if (i >= hidden_.size()) hidden_.resize(static_cast<std::size_t>(i) + 1, false);
    hidden_[i] = true;
  }
  const TPictureRecipe& recipe = settings_.Recipe;
  if (IsArithmeticColoring(recipe.Coloring) && ArithmeticColoringRefusal(recipe.Coloring, recipe.Rule, recipe.LockOnes).empty()) {
    arithmetic_.emplace(recipe);
  }
  density_ = DensityClassesOf();
}

std::optional<TDensityClasses> TViewPainter::DensityClassesOf() const {
  if (!binomial_) return std::nullopt;
  const TPictureRecipe& recipe = settings_.Recipe;
  if (recipe.Coloring == TColoring::Valuation) {
    // The colour is the exponent's: ColorIndex of a cell with that many carries.
    if (primeExponent_ == 0 || !TRegionDigitCounts::Supports(recipe.Prime)) return std::nullopt;
    TDensityClasses d{recipe.Prime, {}};
    for (std::size_t e = 0; e < valuationColors_.size(); ++e) d.Colors.push_back(Hidden(static_cast<int>(e)) ? -1 : static_cast<int>(e));
    return d;
  }
  if (recipe.Coloring != TColoring::Divisibility) return std::nullopt;
  // A modulus p^e: a binomial is 0 mod p^e exactly when p^e divides it, at e carries or more.
  const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(recipe.Rule.Modulus));
  if (primes.size() != 1 || !TRegionDigitCounts::Supports(primes[0])) return std::nullopt;
  int e = 0;
  for (std::int32_t m = recipe.Rule.Modulus; m > 1; m /= static_cast<std::int32_t>(primes[0])) ++e;
  TDensityClasses d{primes[0], std::vector<int>(static_cast<std::size_t>(e), ColorIndex(1, 0, 1))};
  d.Colors.push_back(ColorIndex(1, 0, 0));
  // Row 0 takes colour 1 whatever its value: the same as a value not 0 here.
  if (ColorIndex(0, 0, 1) != d.Colors[0]) return std::nullopt;
  // Hidden colours are the background (white), as the cells' own painting has them.
  for (int& c : d.Colors) {
    if (c >= 0 && Hidden(c)) c = -1;
  }
  return d;
}

int TViewPainter::ColorIndex(std::uint64_t n, std::uint64_t k, std::int32_t v) const {
  if (IsArithmeticColoring(settings_.Recipe.Coloring)) {
    if (!arithmetic_) return -1;
    const int index = arithmetic_->Index(n, k, v);
    return index < static_cast<int>(settings_.Recipe.Colors.size()) ? index : -1;
  }
  if (settings_.Recipe.Coloring != TColoring::Valuation) {
    // Row 0 takes colour 1, as the main window paints its apex (also under modulus 1).
    if (n == 0) return settings_.Recipe.Colors.size() > 1 ? 1 : -1;
    const TColorMode mode = settings_.Recipe.Mode();
    TColor unused = 0;
    if (!SelectColor(v, mode, settings_.Recipe.Rule.Modulus, settings_.Recipe.Colors, unused)) return -1;
    return mode == TColorMode::DivisibleOnly && v > 0 ? 1 : v;
  }
  if (primeExponent_ == 0 || v < 0) return -1;
  int e = 0;
  if (binomial_) {
    // The exponent of p in C(n, k) itself, beyond what the residue shows.
    e = KummerCarries(n, k, settings_.Recipe.Prime);
  } else {
    e = v == 0 ? primeExponent_
               : std::min(Valuation(static_cast<std::uint64_t>(v), settings_.Recipe.Prime), primeExponent_);
  }
  return std::min(e, static_cast<int>(valuationColors_.size()) - 1);
}

std::uint32_t TViewPainter::PixelFor(std::uint64_t n, std::uint64_t k, std::int32_t v) const {
  const int i = ColorIndex(n, k, v);
  return PixelOf(i < 0 || Hidden(i) ? kBackground : Color(i));
}

bool TViewPainter::PaintDirect(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values,
                               const TViewPass& pass) const {
  const TSampling sampling(view, pass.Samples, TTriangleView::kMaxRow);
  const auto cancelled = [&pass] { return pass.Cancel != nullptr && pass.Cancel->load(std::memory_order_relaxed); };
  auto valuesOf = [this](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) {
    formula_->Row(n, ks, out);
    return true;
  };
  const int step = std::max(pass.Step, 1);
  const int bandLines = std::max(kBandLines / step, 1) * step;
  // Lines y0 ... y1-1, every step-th, on the thread that calls it.
  const auto band = [&](int y0, int y1) {
    TLineBuffers& b = ThreadBuffers();
    for (int y = y0; y < y1; y += step) {
      if (cancelled()) return;
      PaintLine(*this, sampling, y, std::min(step, y1 - y), pixels, values, valuesOf, b);
    }
  };
  const auto run = [&](int top, int end) {
    const int bands = (end - top + bandLines - 1) / bandLines;
    const auto part = [&](int i) {
      const int y0 = top + i * bandLines;
      band(y0, std::min(y0 + bandLines, end));
    };
    if (pass.Workers != nullptr) {
      pass.Workers->Run(bands, part);
    } else {
      for (int i = 0; i < bands; ++i) part(i);
    }
  };
  if (!pass.Progress) {
    run(0, view.Height());
    return !cancelled();
  }
  // With progress: rounds of a few bands per thread, told between them.
  const int threads = pass.Workers != nullptr ? pass.Workers->Threads() : 1;
  const int perRound = bandLines * threads * 4;
  const auto height = static_cast<std::uint64_t>(view.Height());
  for (int top = 0; top < view.Height(); top += perRound) {
    const int end = std::min(view.Height(), top + perRound);
    run(top, end);
    if (cancelled()) return false;
    pass.Progress(static_cast<std::uint64_t>(end), height);
  }
  return true;
}

bool TViewPainter::PaintRows(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values,
                             int samples, TWorkers* workers, const std::function<bool(int)>& afterLine,
                             const TCheckpointedRows::TKeepGoing& keepGoing) {
  const TSampling sampling(view, samples, MaxRowByRow());
  auto valuesOf = [&](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) {
    if (!rows_->MoveTo(n, workers, keepGoing)) return false;
    for (std::size_t i = 0; i < ks.size(); ++i) out[i] = rows_->Value(static_cast<int>(ks[i]));
    return true;
  };
  TLineBuffers b;
  for (int y = 0; y < view.Height(); ++y) {
    if (!PaintLine(*this, sampling, y, 1, pixels, values, valuesOf, b)) return false;
    if (afterLine && !afterLine(y)) return false;
  }
  return true;
}

bool TViewPainter::Paint(const TTriangleView& view, const TPixelView& pixels, std::span<std::int32_t> values,
                         const TViewPass& pass) {
  if (pixels.Width != view.Width() || pixels.Height != view.Height()) {
    throw std::invalid_argument("the picture is not of the view's size");
  }
  const std::size_t size = static_cast<std::size_t>(view.Width()) * static_cast<std::size_t>(view.Height());
  if (!values.empty() && (values.size() != size || pass.Samples != 1)) {
    throw std::invalid_argument("values are painted one a pixel, for one sample a pixel");
  }
  if (pass.Density && pass.Step <= 1 && values.empty() && ExactDensity(view)) {
    return PaintDensity(*density_, valuationColors_.empty() ? std::span<const TColor>(settings_.Recipe.Colors)
                                                            : std::span<const TColor>(valuationColors_),
                        view, pixels, pass.Workers, pass.Cancel, pass.Progress);
  }
  if (Direct()) return PaintDirect(view, pixels, values, pass);
  if (pass.RefuseTooDeep) {
    const TSampling all(view, pass.Samples, TTriangleView::kMaxRow);
    const std::string refusal =
        RegionRowRefusal(settings_.Recipe.Rule, settings_.Recipe.LockOnes, DeepestRow(all, TTriangleView::kMaxRow));
    if (!refusal.empty()) throw std::invalid_argument(refusal);
  }
  const auto cancelled = [&pass] { return pass.Cancel != nullptr && pass.Cancel->load(std::memory_order_relaxed); };
  // The work of the rows grows with the square of the depth.
  const std::uint64_t last = DeepestRow(TSampling(view, pass.Samples, MaxRowByRow()), MaxRowByRow());
  const auto keepGoing = [&](std::uint64_t row) {
    if (cancelled()) return false;
    if (pass.Progress) pass.Progress(row * row, last * last);
    return true;
  };
  if (!PaintRows(view, pixels, values, pass.Samples, pass.Workers, [&](int) { return !cancelled(); }, keepGoing)) {
    return false;
  }
  if (pass.Progress) pass.Progress(last * last, last * last);
  return true;
}

bool TViewPainter::Paint(const TTriangleView& view, TViewImage& image, const TViewPass& pass) {
  image.Resize(view.Width(), view.Height());
  return Paint(view, image.PixelLines(), pass.Samples == 1 ? std::span(image.Values) : std::span<std::int32_t>(),
               pass);
}

bool TViewPainter::Paint(const TTriangleView& view, int step, TViewImage& image, TWorkers* workers,
                         const std::atomic<bool>* cancel) {
  TViewPass pass;
  pass.Step = step;
  pass.Workers = workers;
  pass.Cancel = cancel;
  return Paint(view, image, pass);
}
