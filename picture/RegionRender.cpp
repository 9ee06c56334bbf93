#include "picture/RegionRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "triangle/CellFormula.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

namespace {

constexpr std::uint32_t kWhite = PixelOf(clWhite);

// The pixel a value of row n is painted with; 0 for none.
std::uint32_t PixelOfValue(std::uint64_t n, std::int32_t v, const TRegionJob& job) {
  TColor color = clBlack;
  if (n == 0) {
    // The apex takes colour 1 whatever its value, as in the window.
    return job.Recipe.Colors.size() >= 2 ? PixelOf(job.Recipe.Colors[1]) : 0U;
  }
  return SelectColor(v, job.Recipe.Mode(), job.Recipe.Rule.Modulus, job.Recipe.Colors, color) ? PixelOf(color) : 0U;
}

// Per thread: what one pixel line needs.
struct TLineBuffers {
  std::vector<TEntryRun> Runs;
  std::vector<std::uint64_t> Entries;
  std::vector<std::int32_t> Values;
  std::vector<std::uint32_t> Sums;  // shading: R, G, B sums per pixel
};

// The values of row n at `entries`, into `values`.
using TRowValues = std::function<void(std::uint64_t n, std::span<const std::uint64_t> entries,
                                      std::span<std::int32_t> values)>;

// Paints pixel line y of `view` (the job's picture) into `line`. `fine` is
// the view refined to the sample grid (the view itself for one sample).
void PaintLine(const TTriangleView& view, const TTriangleView& fine, int sx, int sy, int y, const TRegionJob& job,
               const TRowValues& valuesOf, TLineBuffers& b, std::uint32_t* line) {
  const auto width = static_cast<std::size_t>(view.Width());
  const auto runValues = [&](std::uint64_t n) {
    b.Entries.resize(b.Runs.size());
    b.Values.resize(b.Runs.size());
    for (std::size_t i = 0; i < b.Runs.size(); ++i) b.Entries[i] = b.Runs[i].Entry;
    if (!b.Runs.empty()) valuesOf(n, b.Entries, b.Values);
  };
  if (sx == 1 && sy == 1) {
    std::fill(line, line + width, kWhite);
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) return;
    view.Runs(n, b.Runs);
    runValues(n);
    for (std::size_t i = 0; i < b.Runs.size(); ++i) {
      const std::uint32_t pixel = PixelOfValue(n, b.Values[i], job);
      if (pixel != 0) std::fill(line + b.Runs[i].Left, line + b.Runs[i].Right, pixel);
    }
    return;
  }
  // Every sample starts white; a sample on a painted cell takes its colour.
  const auto samples = static_cast<std::uint32_t>(sx * sy);
  b.Sums.assign(3 * width, 255U * samples);
  for (int j = 0; j < sy; ++j) {
    std::uint64_t n = 0;
    if (!fine.RowAt(y * sy + j, n)) continue;
    fine.Runs(n, b.Runs);
    runValues(n);
    for (std::size_t i = 0; i < b.Runs.size(); ++i) {
      const std::uint32_t pixel = PixelOfValue(n, b.Values[i], job);
      if (pixel == 0) continue;
      // The colour takes the place of white for every sample of the run.
      const std::array<std::uint32_t, 3> drop{255U - (pixel & 0xFFU), 255U - ((pixel >> 8) & 0xFFU),
                                              255U - ((pixel >> 16) & 0xFFU)};
      for (int s = b.Runs[i].Left; s < b.Runs[i].Right;) {
        const int x = s / sx;
        const int end = std::min(b.Runs[i].Right, (x + 1) * sx);
        const auto count = static_cast<std::uint32_t>(end - s);
        std::uint32_t* sum = b.Sums.data() + 3 * static_cast<std::size_t>(x);
        for (int c = 0; c < 3; ++c) sum[c] -= drop[static_cast<std::size_t>(c)] * count;
        s = end;
      }
    }
  }
  for (std::size_t x = 0; x < width; ++x) {
    std::uint32_t pixel = 0xFF000000U;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t mean = (2 * b.Sums[3 * x + static_cast<std::size_t>(c)] + samples) / (2 * samples);
      pixel |= mean << (8 * c);
    }
    line[x] = pixel;
  }
}

std::string RuleText(const TRowRule& rule, bool lockOnes) {
  return "K=" + std::to_string(rule.K) + ", L=" + std::to_string(rule.L) + ", M=" + std::to_string(rule.M) +
         ", modulus " + std::to_string(rule.Modulus) + (lockOnes ? ", Lock Ones" : "");
}

}  // namespace

std::pair<int, int> SampleGrid(int samples) {
  if (samples < 1 || samples > kMaxRegionSamples) {
    throw std::invalid_argument("samples must be 1 to " + std::to_string(kMaxRegionSamples));
  }
  int sy = static_cast<int>(std::sqrt(static_cast<double>(samples)));
  while (sy * sy > samples) --sy;
  while (samples % sy != 0) --sy;
  return {samples / sy, sy};
}

std::string RegionRowRefusal(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow) {
  if (lastRow <= kMaxRowByRowRow) return {};
  if (TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes)) return {};
  return "row " + std::to_string(lastRow) + " is too deep for this rule (" + RuleText(rule, lockOnes) +
         "): it has no closed form, so its rows are computed one after another from row 0, every entry of "
         "every row, and this rule goes to row " +
         std::to_string(kMaxRowByRowRow) +
         " (about 2 minutes on 15 threads; the time grows with the square of the depth). Rules read straight "
         "from n and k reach any row to 10^18: K=L=1, M=0 (the binomials, with or without --lock-ones); "
         "M=0 with K, L >= 0 and (K+L)(m-1) < 2^31 (without --lock-ones, or with L mod m = 1); "
         "K=L=1 with M > 0 and 2(m-1)+M < 2^31, without --lock-ones; and modulus 1";
}

void PaintRegion(const TTriangleView& view, const TRegionJob& job, TBitmap& into) {
  if (into.Width() != view.Width() || into.Height() != view.Height()) {
    throw std::invalid_argument("the bitmap is not of the view's size");
  }
  // Plain variables, not a structured binding: clang before 16 cannot capture
  // a binding in the lambda below.
  const std::pair<int, int> grid = SampleGrid(job.Samples);
  const int sx = grid.first;
  const int sy = grid.second;
  const TTriangleView fine = view.Refined(sx, sy);
  std::uint64_t lastRow = 0;
  for (int y = view.Height() - 1; y >= 0; --y) {
    if (fine.RowAt(y * sy + sy - 1, lastRow)) break;
  }
  const std::optional<TCellFormula> formula =
      TCellFormula::For(job.Recipe.Rule.K, job.Recipe.Rule.L, job.Recipe.Rule.M, job.Recipe.Rule.Modulus,
                        job.Recipe.LockOnes);
  TPixelView pixels = into.View();
  const auto lineAt = [&](int y) { return pixels.At(0, y); };
  const auto height = static_cast<std::uint64_t>(view.Height());

  if (formula) {
    const TRowValues valuesOf = [&](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) {
      formula->Row(n, ks, out);
    };
    const int threads = job.Workers != nullptr ? job.Workers->Threads() : 1;
    // Bands of lines, a few per thread at a time, with progress between them.
    const int band = 4;
    const int perRound = band * threads * 4;
    std::vector<TLineBuffers> buffers(static_cast<std::size_t>(threads * 4));
    for (int top = 0; top < view.Height(); top += perRound) {
      const int lines = std::min(perRound, view.Height() - top);
      const int parts = (lines + band - 1) / band;
      const auto part = [&](int p) {
        TLineBuffers& b = buffers[static_cast<std::size_t>(p)];
        for (int y = top + p * band; y < std::min(top + lines, top + (p + 1) * band); ++y) {
          PaintLine(view, fine, sx, sy, y, job, valuesOf, b, lineAt(y));
        }
      };
      if (job.Workers != nullptr) {
        job.Workers->Run(parts, part);
      } else {
        for (int p = 0; p < parts; ++p) part(p);
      }
      if (job.Progress) job.Progress(static_cast<std::uint64_t>(top + lines), height);
    }
    return;
  }

  const std::string refusal = RegionRowRefusal(job.Recipe.Rule, job.Recipe.LockOnes, lastRow);
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  // Row by row from row 0; the lines' rows never decrease down the picture.
  TRowRecurrence rows;
  rows.UseWorkers(job.Workers);
  rows.Start(static_cast<int>(lastRow) + 1);
  constexpr int kBlock = 1024;
  const std::vector<std::uint8_t> locks(kBlock, job.Recipe.LockOnes ? 1 : 0);
  const TRowValues valuesOf = [&](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) {
    const auto target = static_cast<int>(n);
    while (rows.RowIndex() < target) {
      const int count = std::min(kBlock, target - rows.RowIndex());
      rows.AdvanceRows(rows.RowIndex() + 1, std::span(locks).first(static_cast<std::size_t>(count)), job.Recipe.Rule.K,
                       job.Recipe.Rule.L, job.Recipe.Rule.M, job.Recipe.Rule.Modulus);
      // The work of the rows so far grows with the square of the depth.
      const auto row = static_cast<std::uint64_t>(rows.RowIndex());
      if (job.Progress) job.Progress(row * row, lastRow * lastRow);
    }
    for (std::size_t i = 0; i < ks.size(); ++i) out[i] = rows.Value(static_cast<int>(ks[i]));
  };
  TLineBuffers b;
  for (int y = 0; y < view.Height(); ++y) PaintLine(view, fine, sx, sy, y, job, valuesOf, b, lineAt(y));
}

TBitmap RenderRegion(const TTriangleView& view, const TRegionJob& job) {
  TBitmap bitmap(view.Width(), view.Height(), job.Workers);
  PaintRegion(view, job, bitmap);
  return bitmap;
}
