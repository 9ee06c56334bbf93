// The exact share of non-zero cells of a zoomed-out picture under powers of
// small primes: against Pascal's rows mod m, each cell put in or out of the
// picture by whole-number arithmetic of its own; and no share for the rules
// and moduli the digits do not count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/DensityShare.h"

namespace {

__extension__ typedef __int128 i128;

struct TShareCase {
  const char* Name;
  std::int32_t Modulus;
  std::uint64_t TopRow;
  std::int64_t LeftU;
  TRatio Rows, U;
  int Width, Height;
};
void PrintTo(const TShareCase& c, std::ostream* os) { *os << c.Name; }
class DensityShares : public testing::TestWithParam<TShareCase> {};

TEST_P(DensityShares, CountEveryCellWhoseCentreLiesInThePicture) {
  const TShareCase& c = GetParam();
  const TTriangleView view = TTriangleView::OfScales(c.TopRow, c.LeftU, c.Rows, c.U, c.Width, c.Height);
  const std::optional<TCellShare> share = DensityNonZeroShare(view, {1, 1, 0, c.Modulus}, false);
  ASSERT_TRUE(share.has_value());
  EXPECT_TRUE(share->Exact);
  constexpr int kRows = 400;
  std::vector<std::int32_t> row{1};
  TCellCount cells = 0;
  TCellCount nonZero = 0;
  const TRatio r = view.RowsPerPixel();
  const TRatio w = view.UPerPixel();
  for (std::uint64_t n = 0; n < kRows; ++n) {
    if (n > 0) {
      row.push_back(1);
      for (std::size_t k = row.size() - 2; k > 0; --k) row[k] = (row[k] + row[k - 1]) % c.Modulus;
    }
    // Row n's centre n + 1/2 within TopRow ... TopRow + Height R.
    const i128 down = 2 * static_cast<i128>(n) + 1 - 2 * static_cast<i128>(c.TopRow);
    if (down < 0 || down * r.Den >= 2 * static_cast<i128>(c.Height) * r.Num) continue;
    for (std::uint64_t k = 0; k <= n; ++k) {
      // The centre u + 1 of entry k (u = 2k - n) within LeftU ... LeftU + Width W.
      const i128 across = 2 * static_cast<i128>(k) - static_cast<i128>(n) + 1 - c.LeftU;
      if (across < 0 || across * w.Den >= static_cast<i128>(c.Width) * w.Num) continue;
      ++cells;
      if (row[k] % c.Modulus != 0) ++nonZero;
    }
  }
  ASSERT_GT(cells, nonZero);
  ASSERT_GT(nonZero, TCellCount{0});
  EXPECT_EQ(CountText(share->Cells), CountText(cells));
  EXPECT_EQ(CountText(share->NonZero), CountText(nonZero));
}

INSTANTIATE_TEST_SUITE_P(
    Views, DensityShares,
    testing::Values(TShareCase{"TwoOverTheWholeTop", 2, 0, -400, {4, 1}, {8, 1}, 100, 100},
                    TShareCase{"FourCutOnBothSidesAndBelow", 4, 37, -150, {3, 1}, {7, 2}, 90, 80},
                    TShareCase{"NineAtFractionalScales", 9, 11, -333, {5, 2}, {13, 3}, 150, 140},
                    TShareCase{"TwentyFiveOffCentre", 25, 120, 40, {2, 1}, {5, 1}, 60, 130},
                    TShareCase{"SevenBesideTheTriangle", 7, 50, -390, {7, 3}, {3, 1}, 40, 100},
                    TShareCase{"TwentySevenTall", 27, 0, -300, {1, 1}, {6, 1}, 100, 399}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only the binomials under p^e with p in 2, 3, 5, 7 are counted this way.
TEST(DensityShare, IsNoneForOtherRulesAndModuli) {
  const TTriangleView view = TTriangleView::OfScales(1000, -2000, {16, 1}, {32, 1}, 100, 100);
  EXPECT_TRUE(DensityNonZeroShare(view, {1, 1, 0, 8}, true).has_value());  // Lock Ones changes nothing here
  EXPECT_FALSE(DensityNonZeroShare(view, {1, 1, 0, 6}, false).has_value());
  EXPECT_FALSE(DensityNonZeroShare(view, {1, 1, 0, 11}, false).has_value());
  EXPECT_FALSE(DensityNonZeroShare(view, {1, 1, 0, 1}, false).has_value());
  EXPECT_FALSE(DensityNonZeroShare(view, {2, 1, 0, 4}, false).has_value());
  EXPECT_FALSE(DensityNonZeroShare(view, {1, 1, 1, 4}, false).has_value());
}

}  // namespace
