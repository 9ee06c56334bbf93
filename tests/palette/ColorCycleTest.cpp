// Palette cycling's rotation, against tables rotated by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/ColorCycle.h"

namespace {

struct TCycleCase {
  // Also becomes the test's name through the generator at the end, so it must be unique and hold
  // only letters, digits or underscores.
  const char* Name;
  std::vector<TColor> Colors;
  std::size_t First;
  std::size_t Count;
  // Negative steps turn the range the other way, and steps beyond Count go around again.
  std::int64_t Steps;
  std::vector<TColor> Expected;  // worked out by hand
};

class CycledColorsTest : public testing::TestWithParam<TCycleCase> {};

TEST_P(CycledColorsTest, RotateTheRangeAsByHand) {
  const TCycleCase& c = GetParam();
  EXPECT_EQ(CycledColors(c.Colors, c.First, c.Count, c.Steps), c.Expected);
}

// A colour at place i of the range moves to place (i + Steps) mod Count. Seven steps over three
// entries equal one, giving 3, 1, 2; minus four equal two, giving 2, 3, 1. A Count past the
// table's end is cut: First 1 and Count 10 on three entries turn only the last two.
INSTANTIATE_TEST_SUITE_P(
    Tables, CycledColorsTest,
    testing::Values(TCycleCase{"OneStepMovesEachColourUp", {1, 2, 3, 4}, 0, 4, 1, {4, 1, 2, 3}},
                    TCycleCase{"ColourZeroKept", {9, 1, 2, 3, 7}, 1, 3, 1, {9, 3, 1, 2, 7}},
                    TCycleCase{"TwoSteps", {1, 2, 3, 4, 5}, 0, 5, 2, {4, 5, 1, 2, 3}},
                    TCycleCase{"AroundOnceIsTheSame", {1, 2, 3}, 0, 3, 3, {1, 2, 3}},
                    TCycleCase{"StepsPastARound", {1, 2, 3}, 0, 3, 7, {3, 1, 2}},
                    TCycleCase{"BackOneStep", {1, 2, 3, 4}, 0, 4, -1, {2, 3, 4, 1}},
                    TCycleCase{"BackPastARound", {1, 2, 3}, 0, 3, -4, {2, 3, 1}},
                    TCycleCase{"RangeCutToTheTable", {1, 2, 3}, 1, 10, 1, {1, 3, 2}},
                    TCycleCase{"OneEntryStays", {1, 2}, 1, 1, 5, {1, 2}},
                    TCycleCase{"RangePastTheEnd", {1, 2}, 2, 3, 1, {1, 2}},
                    TCycleCase{"EmptyTable", {}, 0, 4, 1, {}}),
    [](const testing::TestParamInfo<TCycleCase>& info) { return std::string(info.param.Name); });

}  // namespace
