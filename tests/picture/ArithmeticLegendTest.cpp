// The legend of the colourings by arithmetic: an entry a colour the painter
// uses, each labelled by the class it stands for, worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/RenderPalette.h"
#include "picture/ColorLegend.h"

namespace {

// Labels[i] is the text expected beside colour i of the recipe, so the order of the list matters;
// an empty list expects a legend with no entries.
struct TLegendCase {
  std::string Name;
  TColoring Coloring;
  std::int32_t Modulus;
  std::vector<std::string> Labels;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TLegendCase; failures then show the name, not raw bytes.
void PrintTo(const TLegendCase& c, std::ostream* os) { *os << c.Name; }

class ArithmeticLegend : public ::testing::TestWithParam<TLegendCase> {};

TEST_P(ArithmeticLegend, NamesEachClassOnce) {
  const TLegendCase& c = GetParam();
  TPictureRecipe recipe;
  recipe.Rule.Modulus = c.Modulus;
  recipe.Coloring = c.Coloring;
  recipe.Colors = RenderColors(c.Modulus, 1, true, {});
  const TColorLegend legend = ColorLegend(recipe);
  // Fatal on a mismatch, since the loop indexes Labels by the legend's size.
  ASSERT_EQ(legend.Size(), c.Labels.size());
  for (std::size_t i = 0; i < legend.Size(); ++i) {
    EXPECT_EQ(legend.Label(i), c.Labels[i]) << i;
    EXPECT_EQ(legend.Colors[i], recipe.Colors[i]) << i;
  }
}

// Orders mod 7 divide 6, hence 1, 2, 3 and 6. Mod 9, residues 3 and 6 share a label yet keep
// separate entries. Mod 8 has no primitive root, as 3, 5 and 7 all square to 1, so its list is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Colourings, ArithmeticLegend,
    ::testing::Values(
        // 3 is the least primitive root of 7: 1 = 3^0, 3 = 3^1, 2 = 3^2, ...
        TLegendCase{"LogsMod7", TColoring::DiscreteLog, 7, {"0", "3^0", "3^1", "3^2", "3^3", "3^4", "3^5"}},
        TLegendCase{"OrdersMod7", TColoring::Order, 7, {"0", "order 1", "order 2", "order 3", "order 6"}},
        TLegendCase{"CharacterMod11", TColoring::Character, 11, {"0", "square", "non-square"}},
        TLegendCase{"DigitsMod25", TColoring::LastDigit, 25, {"0", "digit 1", "digit 2", "digit 3", "digit 4"}},
        TLegendCase{"UnitsMod9", TColoring::UnitPart, 9,
                    {"0", "unit 1", "unit 2", "no unit (a multiple of 3)", "unit 4", "unit 5",
                     "no unit (a multiple of 3)", "unit 7", "unit 8"}},
        TLegendCase{"LogOfACompositeHasNoLegend", TColoring::DiscreteLog, 8, {}}),
    [](const auto& info) { return info.param.Name; });

}  // namespace
