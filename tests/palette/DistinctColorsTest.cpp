#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "palette/DistinctColors.h"

namespace {

struct TDistinctCase {
  const char* Name;
  std::vector<TColor> Given;
  std::size_t Count;
  std::vector<bool> Kept;  // per given entry below Count: whether the table keeps it
};

class DistinctColorTables : public testing::TestWithParam<TDistinctCase> {};

TEST_P(DistinctColorTables, KeepTheGivenColoursThatDifferAndNoTwoAlike) {
  const TDistinctCase& c = GetParam();
  const std::vector<TColor> table = DistinctColors(c.Given, c.Count);
  ASSERT_EQ(table.size(), c.Count);
  const std::set<TColor> different(table.begin(), table.end());
  EXPECT_EQ(different.size(), c.Count);
  EXPECT_EQ(different.count(clWhite), 0U);
  for (std::size_t i = 0; i < c.Kept.size(); ++i) {
    EXPECT_EQ(table[i] == c.Given[i], c.Kept[i]) << "entry " << i;
  }
  // Growing the table leaves its start as it was.
  const std::vector<TColor> longer = DistinctColors(c.Given, c.Count + 7);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), longer.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DistinctColorTables,
    testing::Values(
        TDistinctCase{"AllDifferentKept", {0x000000, 0x0000FF, 0x00FF00}, 3, {true, true, true}},
        // The explorer's table under modulus 4, colour 0 black: the black padding past colour 3 repeats colour 0.
        TDistinctCase{"PaddingBlackLikeColourZeroReplaced",
                      {0x000000, 0x1C96D6, 0x5A9E88, 0x3344AA, 0x000000, 0x000000},
                      6,
                      {true, true, true, true, false, false}},
        TDistinctCase{"WhiteIsTheBackgroundReplaced", {0xFFFFFF, 0x123456}, 2, {false, true}},
        TDistinctCase{"MoreThanGiven", {0x000000}, 64, {true}},
        TDistinctCase{"NoneGiven", {}, 200, {}}),
    [](const testing::TestParamInfo<TDistinctCase>& info) { return std::string(info.param.Name); });

}  // namespace
