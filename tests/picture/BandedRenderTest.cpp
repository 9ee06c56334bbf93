// Pictures painted band by band (RenderSampledBands) against the whole
// picture (RenderSampled): every line of every band, for bands of one line
// up to more than the picture, rows taller than a band, rows read straight
// from n and k or computed row by row, rules that leave cells unpainted, on
// one thread and on three, and for parts of the lines (tiles).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "palette/RenderPalette.h"
#include "picture/BandedRender.h"
#include "picture/SampledRender.h"
#include "triangle/Workers.h"

namespace {

struct TBandCase {
  std::string name;
  TRowRule rule;
  int range;
  int width;
  int height;
  TColorMode mode = TColorMode::DivisibleOnly;
  bool lockOnes = false;
};

TRenderJob JobOf(const TBandCase& c) {
  TRenderJob job;
  job.Recipe.Rule = c.rule;
  job.Recipe.SetMode(c.mode);
  job.Recipe.LockOnes = c.lockOnes;
  job.Recipe.Colors = RenderColors(c.rule.Modulus, 1, true, {});
  job.Range = c.range;
  job.Width = c.width;
  job.Height = c.height;
  return job;
}

class BandedRender : public ::testing::TestWithParam<TBandCase> {};

TEST_P(BandedRender, BandsJoinIntoTheWholePicture) {
  const TBandCase& c = GetParam();
  TRenderJob job = JobOf(c);
  const TBitmap whole = RenderSampled(job);
  for (const int threads : {1, 3}) {
    TWorkers workers(threads);
    job.Workers = threads > 1 ? &workers : nullptr;
    // Whole picture, a tile from the middle, a tile at the bottom.
    const std::vector<std::pair<int, int>> parts = {{0, c.height}, {c.height / 3, 2 * c.height / 3 + 1},
                                                    {c.height - c.height / 4 - 1, c.height}};
    for (const int bandLines : {1, 7, 64, c.height + 5}) {
      for (const auto& [first, last] : parts) {
        int next = first;
        RenderSampledBands(job, first, last, bandLines, [&](std::span<const std::uint32_t> pixels, int from, int lines) {
          ASSERT_EQ(from, next);
          ASSERT_LE(lines, bandLines);
          ASSERT_EQ(pixels.size(), static_cast<std::size_t>(lines) * static_cast<std::size_t>(c.width));
          for (int y = 0; y < lines; ++y) {
            const auto row = whole.Row(from + y);
            for (int x = 0; x < c.width; ++x) {
              ASSERT_EQ(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)],
                        row[static_cast<std::size_t>(x)])
                  << "line " << from + y << " x " << x << ", bands of " << bandLines << ", threads " << threads;
            }
          }
          next += lines;
        });
        EXPECT_EQ(next, last) << "bands of " << bandLines;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, BandedRender,
    ::testing::Values(
        // The window's 128 rows: cells 4 lines tall, the apex among them.
        TBandCase{"DefaultCellsTallerThanBands", {1, 1, 0, 2}, 128, 592, 506},
        // Rows hundreds of lines tall, each painted into many bands.
        TBandCase{"FewRowsEachManyBands", {1, 1, 0, 3}, 3, 90, 400},
        TBandCase{"FullRangeColumns", {1, 1, 0, 2}, 500000, 300, 200},
        TBandCase{"RemainderMod9973", {1, 1, 0, 9973}, 20000, 200, 150, TColorMode::Remainder},
        TBandCase{"GeneralRuleRowByRow", {3, 5, 1, 97}, 3000, 160, 120, TColorMode::Remainder},
        TBandCase{"LockOnesWeighted", {2, 3, 0, 1000}, 2000, 150, 170, TColorMode::Remainder, true},
        // Negative values stay unpainted: the rows above show through.
        TBandCase{"UnpaintedCellsNegativeK", {-1, 1, 0, 5}, 700, 180, 130},
        TBandCase{"WideAndFlat", {1, 1, 0, 7}, 900, 1200, 40, TColorMode::Remainder}),
    [](const auto& info) { return info.param.name; });

}  // namespace
