// --stats and the explorer's share under prime powers: every cell counted by
// Granville's theorem where the row by row count is out of bounds, zero and
// not zero by Kummer's theorem where even that is, each against the row by
// row count or the cells read one by one; and under two different primes the
// note that says why the count falls to the pixels' cells.

#include <gtest/gtest.h>

#include <string>

#include "picture/RegionCounts.h"
#include "picture/RenderJob.h"
#include "triangle/ValuationCounts.h"
#include "triangle/Workers.h"

struct TPowerCase {
  const char* Name;
  std::int32_t Modulus;
};
void PrintTo(const TPowerCase& c, std::ostream* os) { *os << c.Name; }
class WholeTriangleUnderPrimePowers : public testing::TestWithParam<TPowerCase> {};

// Beyond the row by row bound (10 cells here) the residues still come from
// every cell, and without Granville's work the zeros still do.
TEST_P(WholeTriangleUnderPrimePowers, AreCountedOverEveryCellBeyondTheRowByRowBound) {
  TWorkers workers(3);
  TRenderJob job;
  job.Recipe.Rule.Modulus = GetParam().Modulus;
  job.Range = 700;
  job.Workers = &workers;
  const TCellStats every = CountCells(job);
  ASSERT_EQ(every.Method, "every cell, row by row");
  const TCellStats granville = CountCells(job, {}, 10);
  EXPECT_EQ(granville.Method,
            "every cell, by Granville's theorem over the digits of n and k together");
  EXPECT_EQ(granville.Counted, TCountedCells::Every);
  EXPECT_EQ(granville.Counts, every.Counts);
  const TCellStats split = CountCells(job, {}, 10, 0);
  EXPECT_EQ(split.Counted, TCountedCells::Split);
  EXPECT_EQ(split.ExactNonZero, every.Counts.NonZero());
  const TCellShare share = NonZeroShare(split);
  EXPECT_TRUE(share.Exact);
  EXPECT_EQ(share.Cells, every.AllCells);
}

INSTANTIATE_TEST_SUITE_P(Moduli, WholeTriangleUnderPrimePowers,
                         testing::Values(TPowerCase{"Four", 4}, TPowerCase{"Eight", 8}, TPowerCase{"Nine", 9},
                                         TPowerCase{"TwentyFive", 25}, TPowerCase{"TwentySeven", 27},
                                         TPowerCase{"ThirtyTwo", 32}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A whole triangle of more rows than are summed one by one (2 * 10^6) is
// still counted over every cell by residue: its zeros agree with Kummer's
// count of entries with e carries or more and the classes sum to every cell.
TEST_P(WholeTriangleUnderPrimePowers, AreCountedOverEveryCellBeyondTheSummedRows) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = GetParam().Modulus;
  job.Range = 3'000'000;
  const TCellStats stats = CountCells(job);
  EXPECT_EQ(stats.Counted, TCountedCells::Every) << stats.Method;
  std::uint32_t p = 0;
  int e = 0;
  ASSERT_TRUE(PrimePowerOf(static_cast<std::uint32_t>(job.Recipe.Rule.Modulus), p, e));
  const std::uint64_t last = job.Range - 1;
  EXPECT_EQ(CountText(stats.Counts.NonZero()), CountText(NonZeroUnderPrimePower(p, e, {0, last, 0, last})));
  EXPECT_EQ(CountText(stats.Counts.Total()), CountText(TCellCount{3'000'000} * 3'000'001 / 2));
}

struct TRegionCase {
  const char* Name;
  std::int32_t Modulus;
  std::uint64_t First, Last, A, B;
};
void PrintTo(const TRegionCase& c, std::ostream* os) { *os << c.Name; }
class DeepRegionsUnderPrimePowers : public testing::TestWithParam<TRegionCase> {};

// Deep regions: Granville row by row, and Kummer's zeros, against the cells
// read one by one from n and k.
TEST_P(DeepRegionsUnderPrimePowers, AgreeWithTheCellsReadOneByOne) {
  const TRegionCase c = GetParam();
  const TTriangleView view = TTriangleView::OfRegion(c.First, c.Last, c.A, c.B, 300, 200);
  const TRowRule rule{1, 1, 0, c.Modulus};
  TWorkers workers(3);
  TRegionCountLimits direct;
  direct.GranvilleWork = 0;
  const TCellStats oneByOne = CountRegionCells(view, rule, false, &workers, {}, direct);
  ASSERT_EQ(oneByOne.Method, "every cell, each read straight from n and k");
  const TCellStats granville = CountRegionCells(view, rule, false, &workers);
  // Whole rows (the shallow case) are counted in one programme over n and k.
  const bool wholeRows = c.A == 0 && c.B == c.Last;
  EXPECT_EQ(granville.Method, wholeRows ? "every cell, by Granville's theorem over the digits of n and k together (rows " +
                                              std::to_string(c.First) + " to " + std::to_string(c.Last) + " less rows 0 to -1)"
                                        : std::string("every cell, by Granville's theorem digit by digit, row by row"));
  EXPECT_EQ(granville.Counts, oneByOne.Counts);
  TRegionCountLimits none = direct;
  none.DirectCells = 0;
  none.RowByRowCells = 0;
  const TCellStats split = CountRegionCells(view, rule, false, &workers, {}, none);
  EXPECT_EQ(split.Counted, TCountedCells::Split);
  EXPECT_EQ(split.ExactNonZero, oneByOne.Counts.NonZero());
}

INSTANTIATE_TEST_SUITE_P(
    Regions, DeepRegionsUnderPrimePowers,
    testing::Values(TRegionCase{"EightNearATrillion", 8, 1'000'000'000'000, 1'000'000'000'300, 400'000'000'000, 400'000'000'400},
                    TRegionCase{"NineNearTenToTheFifteen", 9, 1'000'000'000'000'000, 1'000'000'000'000'200, 7, 500},
                    TRegionCase{"TwentyFiveAtTheMiddle", 25, 3'000'000'000, 3'000'000'150, 1'500'000'000, 1'500'000'200},
                    TRegionCase{"SixtyFourShallow", 64, 0, 120, 0, 120}),
    [](const auto& info) { return std::string(info.param.Name); });

// Under m with two different primes, the stats say why no digit count applies.
TEST(TwoPrimes, StatsOverThePixelsSayWhy) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = 12;
  job.Range = 300;
  const TCellStats shown = CountCells(job, {}, 10);
  EXPECT_EQ(shown.Counted, TCountedCells::Pixels);
  EXPECT_NE(shown.Note.find("the different primes 2, 3"), std::string::npos) << shown.Note;
  EXPECT_TRUE(CountCells(job).Note.empty());
  const TTriangleView view = TTriangleView::OfRegion(5000, 5100, 100, 200, 300, 200);
  TRegionCountLimits none;
  none.DirectCells = 0;
  none.RowByRowCells = 0;
  const TCellStats region = CountRegionCells(view, {1, 1, 0, 10000}, false, nullptr, {}, none);
  EXPECT_NE(region.Note.find("the different primes 2, 5"), std::string::npos) << region.Note;
}
