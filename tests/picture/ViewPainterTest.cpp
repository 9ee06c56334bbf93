// The view painter coloured by valuation, one point a pixel or the mean of
// several (corvana-render's --shade over a location coloured so), against
// exponents worked out apart from it: Kummer's carries (NumberTheoryOracles.h)
// for the binomials, the plain row loop and trial division for the others.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "tests/support/PlainPicture.h"
#include "palette/DistinctColors.h"
#include "picture/Bitmap.h"
#include "picture/RegionCounts.h"
#include "picture/SampleShare.h"
#include "picture/ViewPainter.h"
#include "triangle/Workers.h"

namespace {

// The exponent of p in v, v > 0.
int Exponent(std::uint64_t v, std::uint64_t p) {
  int e = 0;
  for (; v % p == 0; v /= p) ++e;
  return e;
}

struct TValuationCase {
  const char* Name;
  TRowRule Rule;
  bool LockOnes;
  std::uint32_t Prime;
  std::uint64_t FirstRow, LastRow, FirstEntry, LastEntry;
  int Width, Height, Samples;
};

void PrintTo(const TValuationCase& c, std::ostream* os) { *os << c.Name; }

class ValuationPictures : public testing::TestWithParam<TValuationCase> {};

TEST_P(ValuationPictures, AreTheMeanOfTheExponentsColours) {
  const TValuationCase& c = GetParam();
  const TTriangleView view = TTriangleView::OfRegion(c.FirstRow, c.LastRow, c.FirstEntry, c.LastEntry, c.Width, c.Height);
  TViewSettings settings;
  settings.Recipe.Rule = c.Rule;
  settings.Recipe.LockOnes = c.LockOnes;
  settings.Recipe.Coloring = TColoring::Valuation;
  settings.Recipe.Prime = c.Prime;
  // Fewer colours than exponents: those past them take colours of their own, DistinctColors' table.
  for (int i = 0; i < 4; ++i) settings.Recipe.Colors.push_back(static_cast<TColor>(0x203040U * static_cast<unsigned>(i + 1)));
  TBitmap picture(view.Width(), view.Height());
  TWorkers workers(3);
  TViewPass pass;
  pass.Samples = c.Samples;
  pass.Workers = &workers;
  ASSERT_TRUE(TViewPainter(settings).Paint(view, picture.View(), {}, pass));

  const bool binomial = c.Rule.K == 1 && c.Rule.L == 1 && c.Rule.M == 0;
  int power = 0;  // of the prime in the modulus
  for (std::int32_t m = c.Rule.Modulus; m % static_cast<std::int32_t>(c.Prime) == 0; m /= static_cast<std::int32_t>(c.Prime)) {
    ++power;
  }
  const std::vector<std::vector<std::int32_t>> rows =
      binomial ? std::vector<std::vector<std::int32_t>>() : PlainRowsTo(c.Rule, c.LockOnes, c.LastRow);
  // Carries of binomials at most a base-p digit of n (n < 2^64) each.
  const std::vector<TColor> colors = DistinctColors(settings.Recipe.Colors, 65);
  const auto colorOf = [&](std::uint64_t n, std::uint64_t k) {
    int e = 0;
    if (binomial) {
      e = KummerCarries(n, k, c.Prime);
    } else {
      const std::int32_t v = rows[n][k];
      e = v == 0 ? power : std::min(Exponent(static_cast<std::uint64_t>(v), c.Prime), power);
    }
    return colors[static_cast<std::size_t>(e)];
  };
  for (int y = 0; y < view.Height(); ++y) {
    for (int x = 0; x < view.Width(); ++x) {
      const TColor expected = SampledMean(view, x, y, c.Samples, colorOf);
      ASSERT_EQ(picture.Pixel(x, y), expected) << "pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValuationPictures,
    testing::Values(
        TValuationCase{"BinomialsUnderEightOnePointAPixel", {1, 1, 0, 8}, false, 2, 0, 127, 0, 127, 128, 64, 1},
        TValuationCase{"BinomialsUnderTwelveShaded", {1, 1, 0, 12}, false, 2, 0, 199, 0, 199, 60, 40, 9},
        TValuationCase{"BinomialsUnderNineShadedZoomed", {1, 1, 0, 9}, false, 3, 300, 380, 100, 200, 45, 31, 6},
        TValuationCase{"ClosedFormWeightedShaded", {1, 3, 0, 8}, false, 2, 20, 150, 0, 150, 50, 40, 4},
        TValuationCase{"RowByRowShaded", {2, 3, 1, 9}, false, 3, 30, 160, 10, 120, 40, 30, 12},
        TValuationCase{"RowByRowLockedOnePointAPixel", {1, 3, 0, 8}, true, 2, 0, 120, 0, 120, 70, 70, 1}),
    [](const testing::TestParamInfo<TValuationCase>& info) { return std::string(info.param.Name); });

// The values beside the pixels are for one point a pixel: several are refused, not left unwritten.
TEST(ViewPainter, ValuesOfSeveralPointsAPixelAreRefused) {
  const TTriangleView view = TTriangleView::OfRows(0, 20, 30, 20);
  TViewPainter painter{TViewSettings{}};
  TBitmap picture(view.Width(), view.Height());
  std::vector<std::int32_t> values(static_cast<std::size_t>(view.Width() * view.Height()));
  TViewPass pass;
  pass.Samples = 4;
  EXPECT_THROW(painter.Paint(view, picture.View(), values, pass), std::invalid_argument);
  pass.Samples = 1;
  EXPECT_TRUE(painter.Paint(view, picture.View(), values, pass));
  EXPECT_EQ(values[static_cast<std::size_t>(view.Width() / 2)], 1);  // the apex
}

// The share over the samples: every sample on a cell once, C(n, k) mod 6 not
// 0 unless both 2 and 3 divide it (a carry in base 2 and one in base 3,
// Kummer); the same on three threads as on one; a cancel and a rule without
// a closed form are refused.
TEST(SampledNonZeroShare, CountsEverySampleOnACell) {
  const TTriangleView view = TTriangleView::OfScales(1000, -900, TRatio{7, 2}, TRatio{9, 1}, 150, 70);
  TViewSettings settings;
  settings.Recipe.Rule = {1, 1, 0, 6};
  const TViewPainter painter(settings);
  const int samples = 6;
  const auto [sx, sy] = SampleGrid(samples);
  const TTriangleView fine = view.Refined(sx, sy);
  std::uint64_t onCells = 0, notZero = 0;
  for (int y = 0; y < fine.Height(); ++y) {
    std::uint64_t n = 0, k = 0;
    if (!fine.RowAt(y, n)) continue;
    for (int x = 0; x < fine.Width(); ++x) {
      if (!fine.EntryAt(x, n, k)) continue;
      ++onCells;
      notZero += KummerCarries(n, k, 2) == 0 || KummerCarries(n, k, 3) == 0 ? 1 : 0;
    }
  }
  ASSERT_GT(notZero, 0U);
  ASSERT_LT(notZero, onCells);
  TWorkers workers(3);
  for (TWorkers* w : {static_cast<TWorkers*>(nullptr), &workers}) {
    const TCellShare share = SampledNonZeroShare(painter, view, samples, w);
    EXPECT_FALSE(share.Exact);
    EXPECT_EQ(share.SamplesPerPixel, samples);
    EXPECT_TRUE(share.Cells == onCells);
    EXPECT_TRUE(share.NonZero == notZero);
  }
  const std::atomic<bool> cancel{true};
  EXPECT_THROW(SampledNonZeroShare(painter, view, samples, &workers, &cancel), TCountCancelled);
  settings.Recipe.Rule = {2, 3, 1, 7};
  EXPECT_THROW(SampledNonZeroShare(TViewPainter(settings), view, samples, &workers), std::invalid_argument);
}

}  // namespace
