#include "picture/ViewPainter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "palette/ColorSelection.h"
#include "picture/PixelView.h"
#include "triangle/NumberTheory.h"
#include "triangle/Workers.h"

namespace {

// Lines a band of the picture, the unit handed to a thread.
constexpr int kBandLines = 8;

}  // namespace

void TExploreImage::Resize(int width, int height) {
  Width = width;
  Height = height;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Pixels.assign(size, PixelOf(TViewPainter::kBackground));
  Values.assign(size, kNoCell);
}

TViewPainter::TViewPainter(const TExploreSettings& settings, std::shared_ptr<TCheckpointedRows> rows)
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
}

int TViewPainter::ColorIndex(std::uint64_t n, std::uint64_t k, std::int32_t v) const {
  if (settings_.Recipe.Coloring != TExploreColoring::Valuation) {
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
  if (settings_.Recipe.Colors.empty()) return -1;
  return std::min(e, static_cast<int>(settings_.Recipe.Colors.size()) - 1);
}

std::uint32_t TViewPainter::PixelFor(std::uint64_t n, std::uint64_t k, std::int32_t v) const {
  const int i = ColorIndex(n, k, v);
  return PixelOf(i < 0 ? kBackground : settings_.Recipe.Colors[static_cast<std::size_t>(i)]);
}

void TViewPainter::BlankLine(int y, int lines, std::int32_t value, TExploreImage& image) const {
  const std::size_t w = static_cast<std::size_t>(image.Width);
  for (int line = y; line < y + lines; ++line) {
    const std::size_t at = static_cast<std::size_t>(line) * w;
    std::fill_n(image.Pixels.begin() + static_cast<std::ptrdiff_t>(at), w, PixelOf(kBackground));
    std::fill_n(image.Values.begin() + static_cast<std::ptrdiff_t>(at), w, value);
  }
}

void TViewPainter::FillLine(int y, std::uint64_t n, std::span<const std::int32_t> row,
                            std::span<const std::uint64_t> entries, int lines, TExploreImage& image) const {
  const std::size_t w = static_cast<std::size_t>(image.Width);
  std::uint32_t* pixels = image.Pixels.data() + static_cast<std::size_t>(y) * w;
  std::int32_t* values = image.Values.data() + static_cast<std::size_t>(y) * w;
  std::uint64_t lastK = ~std::uint64_t{0};
  std::int32_t lastV = 0;
  std::uint32_t lastPixel = PixelOf(kBackground);
  for (std::size_t x = 0; x < w; ++x) {
    const std::int32_t v = row[x];
    values[x] = v;
    if (v == TExploreImage::kNoCell) {
      pixels[x] = PixelOf(kBackground);
      continue;
    }
    if (entries[x] != lastK || v != lastV) {
      lastPixel = PixelFor(n, entries[x], v);
      lastK = entries[x];
      lastV = v;
    }
    pixels[x] = lastPixel;
  }
  for (int line = 1; line < lines; ++line) {
    std::copy_n(pixels, w, pixels + static_cast<std::size_t>(line) * w);
    std::copy_n(values, w, values + static_cast<std::size_t>(line) * w);
  }
}

void TViewPainter::PaintLine(const TTriangleView& view, int y, int lines, int, TExploreImage& image) const {
  std::uint64_t n = 0;
  if (!view.RowAt(y, n)) {
    BlankLine(y, lines, TExploreImage::kNoCell, image);
    return;
  }
  const std::size_t w = static_cast<std::size_t>(image.Width);
  // Per thread, so that a line allocates nothing once the threads have run.
  thread_local std::vector<TEntryRun> runs;
  thread_local std::vector<std::uint64_t> ks;       // the entries the line shows
  thread_local std::vector<std::int32_t> got;       // their values
  thread_local std::vector<std::int32_t> row;       // the value of each pixel
  thread_local std::vector<std::uint64_t> entries;  // the entry of each pixel
  view.Runs(n, runs);
  ks.resize(runs.size());
  for (std::size_t j = 0; j < runs.size(); ++j) ks[j] = runs[j].Entry;
  got.resize(ks.size());
  formula_->Row(n, ks, got);
  row.assign(w, TExploreImage::kNoCell);
  entries.assign(w, 0);
  for (std::size_t j = 0; j < runs.size(); ++j) {
    for (int x = runs[j].Left; x < runs[j].Right; ++x) {
      row[static_cast<std::size_t>(x)] = got[j];
      entries[static_cast<std::size_t>(x)] = ks[j];
    }
  }
  FillLine(y, n, row, entries, lines, image);
}

bool TViewPainter::Paint(const TTriangleView& view, int step, TExploreImage& image, TWorkers* workers,
                         const std::atomic<bool>* cancel) {
  image.Resize(view.Width(), view.Height());
  auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
  if (!Direct()) {
    return PaintRowByRow(
        view, image, workers, [&](int) { return !cancelled(); }, [&](std::uint64_t) { return !cancelled(); });
  }
  const int bandLines = std::max(kBandLines / step, 1) * step;
  const int bands = (view.Height() + bandLines - 1) / bandLines;
  auto band = [&](int b) {
    const int y0 = b * bandLines;
    PaintLines(view, y0, std::min(y0 + bandLines, view.Height()), step, image, cancelled);
  };
  if (workers != nullptr) {
    workers->Run(bands, band);
  } else {
    for (int b = 0; b < bands; ++b) band(b);
  }
  return !cancelled();
}

std::string FormatColorTable(std::span<const TColor> colors) {
  std::string out;
  for (const TColor c : colors) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", static_cast<unsigned>(c & 0xFF), static_cast<unsigned>((c >> 8) & 0xFF),
                  static_cast<unsigned>((c >> 16) & 0xFF));
    if (!out.empty()) out += ',';
    out += hex;
  }
  return out;
}

bool ParseColorTable(std::string_view text, std::vector<TColor>& colors) {
  colors.clear();
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    unsigned rgb = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), rgb, 16);
    if (item.size() != 6 || ec != std::errc() || end != item.data() + item.size()) return false;
    colors.push_back(static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}
