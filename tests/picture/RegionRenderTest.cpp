/*
 * Checks pictures of a chosen region of the triangle against answers worked out by independent
 * means. Shallow regions are compared pixel by pixel with rows built by a plain loop. Near row
 * 10^18, where no such loop could finish, the expected colours come from Lucas's and Kummer's
 * theorems, and the cell formula is held to identities that binomials obey. The last test expects
 * a row-by-row rule to be refused by exception when its rows lie too deep.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "tests/support/PlainPicture.h"
#include "picture/RegionRender.h"
#include "triangle/CellFormula.h"
#include "triangle/Workers.h"

namespace {

constexpr std::uint64_t kE18 = 1000000000000000000ULL;

// Steps by 0x010203 from 0x100000, so colour 1 is 0x110203. At the sizes used here no two are
// equal and none is white, so a wrong remainder or an unpainted cell shows up as a different
// colour.
std::vector<TColor> DistinctColors(int count) {
  std::vector<TColor> colors;
  for (int i = 0; i < count; ++i) colors.push_back(static_cast<TColor>(0x010203U * static_cast<unsigned>(i) + 0x100000U));
  return colors;
}

struct TRegionCase {
  const char* Name;
  TRowRule Rule;
  bool LockOnes;
  TColorMode Mode;
  std::uint64_t FirstRow, LastRow, FirstEntry, LastEntry;
  int Width, Height, Samples;
};

class RegionPictures : public testing::TestWithParam<TRegionCase> {};

// The picture against the plain row loop, coloured the plain way: each sample
// point the colour of the cell the view puts it on, white off the rows or
// where no colour is selected, the apex colour 1.
TEST_P(RegionPictures, MatchThePlainRowLoop) {
  const TRegionCase& c = GetParam();
  const TTriangleView view = TTriangleView::OfRegion(c.FirstRow, c.LastRow, c.FirstEntry, c.LastEntry, c.Width, c.Height);
  TRegionJob job;
  job.Recipe.Rule = c.Rule;
  job.Recipe.LockOnes = c.LockOnes;
  job.Recipe.SetMode(c.Mode);
  // Two colours are the least that will do, even at modulus 1, because the apex takes index 1
  // whatever its value.
  job.Recipe.Colors = DistinctColors(c.Mode == TColorMode::Remainder ? c.Rule.Modulus : 2);
  job.Samples = c.Samples;
  TWorkers workers(3);
  job.Workers = &workers;
  const TBitmap picture = RenderRegion(view, job);

  const std::vector<std::vector<std::int32_t>> rows = PlainRowsTo(c.Rule, c.LockOnes, c.LastRow);
  const auto colorOf = [&](std::uint64_t n, std::uint64_t k) {
    if (n == 0) return job.Recipe.Colors[1];
    TColor selected = clWhite;
    return SelectColor(rows[n][k], job.Recipe.Mode(), c.Rule.Modulus, job.Recipe.Colors, selected) ? selected : clWhite;
  };
  for (int y = 0; y < view.Height(); ++y) {
    for (int x = 0; x < view.Width(); ++x) {
      const TColor expected = SampledMean(view, x, y, c.Samples, colorOf);
      ASSERT_EQ(picture.Pixel(x, y), expected) << "pixel " << x << ", " << y;
    }
  }
}

// The sizes force both shrinking and enlarging: 100 rows on 90 pixel rows must skip some, while 31
// rows on 41 must repeat some. Names become part of the test names, so GoogleTest needs them
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Regions, RegionPictures,
    testing::Values(
        TRegionCase{"BinomialsModSixWhole", {1, 1, 0, 6}, false, TColorMode::Remainder, 0, 99, 0, 99, 150, 90, 1},
        TRegionCase{"BinomialsZoomed", {1, 1, 0, 12}, true, TColorMode::Remainder, 150, 180, 60, 80, 77, 41, 1},
        TRegionCase{"WeightedDivisible", {2, 3, 0, 7}, false, TColorMode::DivisibleOnly, 40, 120, 0, 120, 64, 50, 1},
        TRegionCase{"InjectedShaded", {1, 1, 3, 5}, false, TColorMode::Remainder, 0, 199, 0, 199, 60, 40, 9},
        TRegionCase{"RowByRowRule", {2, 3, 1, 9}, false, TColorMode::Remainder, 30, 150, 20, 90, 81, 63, 1},
        TRegionCase{"RowByRowNegativeLocked", {-1, 2, 0, 5}, true, TColorMode::Remainder, 0, 120, 0, 120, 70, 70, 1},
        TRegionCase{"RowByRowShaded", {3, 1, 2, 4}, true, TColorMode::DivisibleOnly, 10, 200, 10, 180, 50, 45, 6},
        TRegionCase{"ModulusOneApex", {1, 1, 0, 1}, false, TColorMode::DivisibleOnly, 0, 20, 0, 20, 30, 20, 4}),
    [](const testing::TestParamInfo<TRegionCase>& info) { return std::string(info.param.Name); });


TEST(RegionRender, DeepPicturesAgreeWithKummerAndLucas) {
  // Rows 10^18 - 63 ... 10^18, one pixel per entry around the middle.
  const TTriangleView view = TTriangleView::OfRegion(kE18 - 63, kE18, kE18 / 2 - 100, kE18 / 2 + 99, 200, 64);
  TWorkers workers(4);
  for (const auto& [p, q] : std::vector<std::pair<int, int>>{{2, 4}, {3, 2}, {5, 2}, {7, 1}}) {
    int m = 1;
    for (int i = 0; i < q; ++i) m *= p;
    TRegionJob job;
    job.Recipe.Rule = {1, 1, 0, m};
    // Lucas's theorem gives the remainder for a prime modulus only, so 7 is checked by remainder.
    // For 16, 9 and 25 Kummer's theorem gives just the power of p dividing the entry: the carries
    // when adding k and n - k in base p. C(4, 2) = 6 has one carry in base 2, fewer than the 4
    // that divisibility by 16 needs.
    job.Recipe.SetMode(q == 1 ? TColorMode::Remainder : TColorMode::DivisibleOnly);
    job.Recipe.Colors = DistinctColors(std::max(m, 2));
    job.Workers = &workers;
    const TBitmap picture = RenderRegion(view, job);
    for (int y = 0; y < 64; ++y) {
      std::uint64_t n = 0;
      ASSERT_TRUE(view.RowAt(y, n));
      for (int x = 0; x < 200; ++x) {
        std::uint64_t k = 0;
        ASSERT_TRUE(view.EntryAt(x, n, k));
        const TColor expected =
            q == 1 ? job.Recipe.Colors[static_cast<std::size_t>(LucasBinomial(n, k, static_cast<std::uint64_t>(p)))]
                   : job.Recipe.Colors[KummerCarries(n, k, static_cast<std::uint64_t>(p)) >= q ? 0 : 1];
        ASSERT_EQ(picture.Pixel(x, y), expected) << "m " << m << " row " << n << " entry " << k;
      }
    }
  }
}

TEST(RegionRender, DeepRowsAreSymmetricAndKeepPascalsRule) {
  const std::optional<TCellFormula> formula = TCellFormula::For(1, 1, 0, 10000, false);
  ASSERT_TRUE(formula);
  for (const std::uint64_t n : std::vector<std::uint64_t>{kE18 - 1, kE18 / 3, (std::uint64_t{1} << 59) + 12345, 999999999999999989ULL}) {
    for (const std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{625}, n / 2, n / 7, n / 3 + 17, n - 3}) {
      EXPECT_EQ(formula->Value(n, k), formula->Value(n, n - k)) << n << " " << k;
      // The sum of two remainders can reach 19998, so it is reduced again. k starts at 1 because k
      // - 1 is unsigned and would wrap at 0.
      EXPECT_EQ(formula->Value(n + 1, k), (formula->Value(n, k - 1) + formula->Value(n, k)) % 10000) << n << " " << k;
    }
  }
  // Glaisher: row n has 2^(bits of n) odd entries, the k whose bits lie in n's.
  const std::uint64_t n = (std::uint64_t{1} << 59) + (std::uint64_t{1} << 31) + 5;  // 4 bits: 16 odd entries
  const std::optional<TCellFormula> parity = TCellFormula::For(1, 1, 0, 2, false);
  int odd = 0;
  // Visits every subset of n's bits in falling order; for n = 5 that is 5, 4, 1, 0. Zero has to be
  // counted before the break, and without the break 0 - 1 would wrap and start again at n.
  for (std::uint64_t sub = n;; sub = (sub - 1) & n) {
    odd += parity->Value(n, sub);
    if (sub == 0) break;
  }
  EXPECT_EQ(odd, 16);
  // Each of these k has a bit that n lacks, such as bit 1 in n - 2, which ends in binary 011 where
  // n ends in 101.
  for (const std::uint64_t k : {std::uint64_t{2}, std::uint64_t{3}, n / 2, n - 2, (std::uint64_t{1} << 59) + 1 + 8}) {
    EXPECT_EQ(parity->Value(n, k), 0) << k;
  }
}

TEST(RegionRender, RowByRowRulesPastTheLimitAreRefusedSayingWhy) {
  TRegionJob job;
  job.Recipe.Rule = {2, 3, 1, 9};
  job.Recipe.Colors = DistinctColors(9);
  const TTriangleView deep = TTriangleView::OfRows(3000000, 3000010, 20, 11);
  try {
    RenderRegion(deep, job);
    // Reached only if nothing was thrown. An exception of another type passes the handler and
    // GoogleTest reports it as a failure.
    FAIL() << "rendered a row-by-row rule at row 3000010";
  } catch (const std::invalid_argument& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("row 3000010 is too deep"), std::string::npos) << message;
    EXPECT_NE(message.find("no closed form"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(kMaxRowByRowRow)), std::string::npos) << message;
    EXPECT_NE(message.find("any row to 10^18"), std::string::npos) << message;
  }
  // Asks the check directly, at the limit row itself and for a binomial rule at 10^18, without
  // painting anything.
  EXPECT_EQ(RegionRowRefusal(job.Recipe.Rule, false, kMaxRowByRowRow), "");
  EXPECT_EQ(RegionRowRefusal({1, 1, 0, 10000}, true, kE18), "");
}

}  // namespace
