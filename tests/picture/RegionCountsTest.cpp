// What a region of a picture holds and the words that say how it was counted:
// the counts against number theory worked out here (Lucas' product cell by
// cell, the plain row loop), the one word of every report, a cancel, and the
// pixels' values lent by a painter in place of computing the cells again.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/NumberTheoryOracles.h"
#include "fuzz/PlainRows.h"
#include "picture/RegionCounts.h"
#include "picture/RenderJob.h"
#include "triangle/Workers.h"

namespace {

// Rows 10^6 ... 10^6 + 4047 at 8 cells a pixel, 592 x 506, the left edge of
// the triangle a sixth of the way in: every pixel line's row is a multiple of
// 8, and the cells the pixels show are all even, though 3.96% of the cells
// of the region are odd.
TTriangleView NearAMillionAtEightCellsAPixel() {
  return TTriangleView::OfScale(1000000, -1004736, TRatio{8, 1}, 592, 506);
}

struct TOddCells {
  TCellCount Odd = 0;
  TCellCount All = 0;
};

// By trying every cell of the region: C(n, k) is odd exactly when the bits of
// k lie within those of n (Lucas' theorem for 2).
TOddCells OddCellsOf(const TTriangleView& view) {
  TOddCells cells;
  for (std::uint64_t n = view.TopRow(); n <= view.LastCoveredRow(); ++n) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!view.CoveredEntries(n, first, last)) continue;
    for (std::uint64_t k = first; k <= last; ++k) {
      if ((k & ~n) == 0) ++cells.Odd;
    }
    cells.All += last - first + 1;
  }
  return cells;
}

std::string PercentText(TCellCount part, TCellCount whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace

struct TShareCase {
  const char* Name;
  TRegionCountLimits Limits;
  const char* Method;
};
void PrintTo(const TShareCase& c, std::ostream* os) { *os << c.Name; }
class ShareNearAMillion : public testing::TestWithParam<TShareCase> {};

// Each way that reaches every cell gives the share of every cell, and says
// "exact"; only the pixels' cells, all even here, give 0 and say "sampled".
TEST_P(ShareNearAMillion, IsOfEveryCellWhereAMethodReachesThemAll) {
  const TShareCase& c = GetParam();
  static const TOddCells expected = OddCellsOf(NearAMillionAtEightCellsAPixel());
  TWorkers workers(3);
  const TCellStats stats =
      CountRegionCells(NearAMillionAtEightCellsAPixel(), {1, 1, 0, 2}, false, &workers, {}, c.Limits);
  EXPECT_EQ(stats.Method.substr(0, std::string(c.Method).size()), c.Method);
  const TCellShare share = NonZeroShare(stats);
  EXPECT_TRUE(share.Exact);
  EXPECT_EQ(CountText(share.NonZero), CountText(expected.Odd));
  EXPECT_EQ(CountText(share.Cells), CountText(expected.All));
  EXPECT_EQ(NonZeroShareText(share),
            "non-zero " + PercentText(expected.Odd, expected.All) + " exact, of " + CountText(expected.All) + " cells");
  EXPECT_EQ(PercentText(expected.Odd, expected.All), "3.96%");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShareNearAMillion,
    testing::Values(TShareCase{"lucas_row_by_row", {}, "every cell, by Lucas' theorem digit by digit, row by row"},
                    TShareCase{"each_cell_from_n_and_k",
                               {.RowByRowCells = 0, .DirectCells = 20'000'000, .SummedRows = 200'000, .LucasWork = 0},
                               "every cell, each read straight from n and k"},
                    TShareCase{"fine_for_zero_and_not_zero",
                               {.RowByRowCells = 0, .DirectCells = 0, .SummedRows = 200'000, .LucasWork = 0},
                               "the "}),
    [](const testing::TestParamInfo<TShareCase>& info) { return std::string(info.param.Name); });

// Whole rows under a prime: the residue counts of whole rows cost about
// 2 p^2 (d + 1), so a bound on that work (the explorer's) takes another way
// to every cell; either way the cells not 0 are Fine's product of (digit + 1)
// over each row, worked out here digit by digit.
TEST(WholeRowsUnderAPrime, BeyondTheirWorkBoundAreCountedAnotherWayAlike) {
  constexpr std::uint32_t p = 101;
  constexpr std::uint64_t first = 1'000'000'000'000;
  const TTriangleView view = TTriangleView::OfRows(first, first + 505, 592, 506);
  TCellCount fine = 0;
  for (std::uint64_t n = first; n <= first + 505; ++n) {
    TCellCount product = 1;
    for (std::uint64_t m = n; m > 0; m /= p) product *= static_cast<TCellCount>(m % p + 1);
    fine += product;
  }
  TWorkers workers(3);
  const TCellStats unbounded = CountRegionCells(view, {1, 1, 0, static_cast<std::int32_t>(p)}, false, &workers);
  TRegionCountLimits bounded;
  bounded.WholeRowsWork = 100'000;  // 2 * 101^2 * (7 + 1) = 163216 is beyond it
  const TCellStats other = CountRegionCells(view, {1, 1, 0, static_cast<std::int32_t>(p)}, false, &workers, {}, bounded);
  EXPECT_EQ(unbounded.Method.substr(0, 58), "every cell, by Lucas' theorem digit by digit (rows 0 to 10");
  EXPECT_NE(other.Method.substr(0, 58), unbounded.Method.substr(0, 58));
  for (const TCellStats* stats : {&unbounded, &other}) {
    const TCellShare share = NonZeroShare(*stats);
    EXPECT_TRUE(share.Exact) << stats->Method;
    EXPECT_EQ(CountText(share.NonZero), CountText(fine)) << stats->Method;
    EXPECT_EQ(CountText(share.Cells), CountText(506 * (first + 1) + 505 * 506 / 2)) << stats->Method;
  }
}

TEST(SampledShare, NearAMillionMissesEveryOddCell) {
  const TCellStats stats = CountRegionCells(NearAMillionAtEightCellsAPixel(), {1, 1, 0, 2}, false, nullptr, {},
                                            {.RowByRowCells = 0, .DirectCells = 0, .SummedRows = 0, .LucasWork = 0});
  const TCellShare share = NonZeroShare(stats);
  EXPECT_FALSE(share.Exact);
  EXPECT_EQ(CountText(share.NonZero), "0");
  EXPECT_EQ(CountText(share.Cells), "213785");
  EXPECT_EQ(NonZeroShareText(share), "non-zero 0.00% sampled, of 213785 cells");
}

// The whole triangle's counts say the same words: rows 0 ... 7 mod 2 hold 27
// odd cells of 36 (Glaisher: 1+2+2+4+2+4+4+8); rows 0 ... 89 mod 6, counted
// over the pixels' cells, are every cell there, as the plain loop counts them.
TEST(CountedWords, AreExactOverEveryCellAndSampledOverThePixels) {
  EXPECT_STREQ(CountedWord(true), "exact");
  EXPECT_STREQ(CountedWord(false), "sampled");
  TRenderJob job;
  job.Recipe.Rule.Modulus = 2;
  job.Range = 8;
  EXPECT_EQ(NonZeroShareText(NonZeroShare(CountCells(job))), "non-zero 75.00% exact, of 36 cells");
  job.Recipe.Rule.Modulus = 6;
  job.Range = 90;
  TPlainRows plain;
  plain.Start(job.Range);
  TCellCount nonZero = 1;
  for (int n = 1; n < job.Range; ++n) {
    plain.Advance(n, 1, 1, 0, 6, false);
    for (const std::int32_t v : plain.Row()) nonZero += v != 0 ? 1 : 0;
  }
  const TCellShare pixels = NonZeroShare(CountCells(job, {}, 10));
  EXPECT_FALSE(pixels.Exact);
  EXPECT_EQ(NonZeroShareText(pixels), "non-zero " + PercentText(nonZero, 4095) + " sampled, of 4095 cells");
}

// With more cells than the bound the counts are over the cells the pixels
// show; a picture whose cells are all larger than a pixel shows every one.
TEST(WholeTriangleCounts, OverThePixelsCellsAreEveryCellWhenEveryCellIsShown) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = 6;
  job.Range = 90;
  const TCellStats every = CountCells(job);
  const TCellStats shown = CountCells(job, {}, 10);
  EXPECT_EQ(every.Counted, TCountedCells::Every);
  EXPECT_EQ(shown.Counted, TCountedCells::Pixels);
  EXPECT_EQ(shown.Counts, every.Counts);
  EXPECT_EQ(shown.Method.substr(0, 14), "the 4095 cells");
  // 2000 rows in 506 pixel rows: only some rows and entries are shown.
  job.Range = 2000;
  const TCellStats few = CountCells(job, {}, 10);
  EXPECT_LT(few.Counts.Total(), few.AllCells);
  EXPECT_LE(few.Counts.Total(), TCellCount{592} * 506);
}

// Too many cells for any exact way: a region whose every cell is larger than
// a pixel, where the pixels show every cell once.
TEST(RegionCounts, OverThePixelsCellsAreEveryCellWhenEveryCellIsShown) {
  const TTriangleView view = TTriangleView::OfRegion(4000, 4030, 2000, 2040, 400, 310);
  const TRowRule rule{2, 3, 1, 10};
  TRegionCountLimits none;
  none.RowByRowCells = 0;
  const TCellStats pixels = CountRegionCells(view, rule, false, nullptr, {}, none);
  const TCellStats every = CountRegionCells(view, rule, false, nullptr);
  EXPECT_EQ(pixels.Counted, TCountedCells::Pixels);
  EXPECT_EQ(every.Method, "every cell, row by row");
  EXPECT_EQ(pixels.Counts, every.Counts);
}

struct TCancelCase {
  const char* Name;
  TRowRule Rule;
  std::uint64_t First, Last, A, B;
};
void PrintTo(const TCancelCase& c, std::ostream* os) { *os << c.Name; }
class CancelledCounts : public testing::TestWithParam<TCancelCase> {};

// A cancel stops the count on the workers between two rounds, and one given
// before the count stops it at once.
TEST_P(CancelledCounts, StopWithTCountCancelled) {
  const TCancelCase& c = GetParam();
  const TTriangleView view = TTriangleView::OfRegion(c.First, c.Last, c.A, c.B, 97, 61);
  TWorkers workers(3);
  std::atomic<bool> cancel{false};
  TRegionCountAids aids;
  aids.Cancel = &cancel;
  int told = 0;
  const auto cancelOnFirstWord = [&](std::uint64_t, std::uint64_t) {
    ++told;
    cancel = true;
  };
  EXPECT_THROW(CountRegionCells(view, c.Rule, false, &workers, cancelOnFirstWord, {}, aids), TCountCancelled);
  EXPECT_EQ(told, 1);
  EXPECT_THROW(CountRegionCells(view, c.Rule, false, &workers, {}, {}, aids), TCountCancelled);
  cancel = false;
  EXPECT_NO_THROW(CountRegionCells(view, c.Rule, false, &workers, {}, {}, aids));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CancelledCounts,
    testing::Values(TCancelCase{"lucas_row_by_row", {1, 1, 0, 7}, 300, 90000, 100, 40000},
                    TCancelCase{"each_cell_from_n_and_k", {1, 1, 0, 12}, 500, 12000, 0, 3333}),
    [](const testing::TestParamInfo<TCancelCase>& info) { return std::string(info.param.Name); });

// Cells at least a pixel each way: the pixels show every cell of the region
// once, so their values, lent by whoever painted them, are every cell's; no
// row is computed, even for a rule without a closed form below the rows it
// could reach. Pixels with no value are passed over.
TEST(PixelCells, AreReadFromTheValuesLentInPlaceOfComputingThem) {
  const TTriangleView view = TTriangleView::OfRegion(4000, 4030, 2000, 2040, 400, 310);
  const TRowRule binomials{1, 1, 0, 5};
  const TRegionCountLimits none{.RowByRowCells = 0, .DirectCells = 0, .SummedRows = 0, .LucasWork = 0};
  TRegionCountAids lucas;
  lucas.PixelValue = [&](int x, int y, std::int32_t& value) {
    std::uint64_t n = 0;
    std::uint64_t k = 0;
    if (!view.RowAt(y, n) || !view.EntryAt(x, n, k)) return false;
    value = static_cast<std::int32_t>(LucasBinomial(n, k, 5));
    return true;
  };
  const TCellStats every = CountRegionCells(view, binomials, false, nullptr);
  const TCellStats lent = CountRegionCells(view, binomials, false, nullptr, {}, none, lucas);
  EXPECT_EQ(lent.Counted, TCountedCells::Pixels);
  EXPECT_EQ(lent.Counts, every.Counts);

  TRegionCountAids leftHalf;
  leftHalf.PixelValue = [&](int x, int, std::int32_t& value) {
    value = 1;
    return x < view.Width() / 2;
  };
  const TCellStats half = CountRegionCells(view, binomials, false, nullptr, {}, none, leftHalf);
  EXPECT_GT(half.Counts.Of(1), 0U);
  EXPECT_LT(half.Counts.Of(1), every.Counts.Total());
  EXPECT_EQ(half.Counts.Of(1), half.Counts.Total());

  // Row 10^7 lies beyond every row a rule without a closed form is computed to.
  const TTriangleView deep = TTriangleView::OfRegion(10000000, 10000030, 5000000, 5000040, 400, 310);
  const TRowRule noClosedForm{3, 1, 1, 2};
  EXPECT_THROW(CountRegionCells(deep, noClosedForm, false, nullptr, {}, none), std::invalid_argument);
  const TCellStats painted = CountRegionCells(deep, noClosedForm, false, nullptr, {}, none, leftHalf);
  EXPECT_EQ(painted.Counted, TCountedCells::Pixels);
  EXPECT_GT(painted.Counts.Total(), 0U);
}
