/*
 * Checks how a picture's colour choice goes into a location string and comes back, and which
 * colour table a recipe then gives. The location tests put the colour fields between kBase and
 * kView, so the rest of the string stays fixed. ParseLocation turns them into a palette name or a
 * table marked as the recipe's own, and FormatLocation has to write the same choice back. The last
 * tests leave the string out: they fill a TPictureRecipe by hand and compare RecipeColors with the
 * table expected for it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/ColorTable.h"
#include "palette/NamedPalettes.h"
#include "picture/RecipeColors.h"
#include "picture/ViewLocation.h"

namespace {

constexpr std::string_view kBase = "corvana:m=7;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;";
constexpr std::string_view kView = "rows=0:99;entries=0:99;size=100x80";

// The fields passed in must end in a semicolon, since kView follows at once; an empty argument
// gives a location with no colour choice.
std::string With(std::string_view palette) { return std::string(kBase) + std::string(palette) + std::string(kView); }

TEST(LocationPalettes, ANamedPaletteTravelsAndReadsBack) {
  const TViewLocation l = ParseLocation(With("palette=magma;"));
  EXPECT_EQ(l.Recipe.Palette, "magma");
  EXPECT_FALSE(l.Recipe.OwnColors);
  EXPECT_TRUE(l.Recipe.Colors.empty());
  EXPECT_EQ(FormatLocation(l), With("palette=magma;"));
}

TEST(LocationPalettes, OwnColoursTravelAsTheTableItself) {
  const TViewLocation l = ParseLocation(With("colors=000000,FF0000,00FF80;"));
  EXPECT_TRUE(l.Recipe.OwnColors);
  // The text is RRGGBB but a TColor keeps red in its low byte, so FF0000 reads as 0x0000FF and
  // 00FF80 as 0x80FF00.
  EXPECT_EQ(l.Recipe.Colors, (std::vector<TColor>{0x000000, 0x0000FF, 0x80FF00}));
  EXPECT_EQ(FormatLocation(l), With("colors=000000,FF0000,00FF80;"));
  EXPECT_EQ(ParseLocation(FormatLocation(l)), l);
}

TEST(LocationPalettes, OwnColoursAreWrittenWithoutTheirTrailingBlack) {
  TViewLocation l = ParseLocation(With("colors=000000,FF0000,00FF80;"));
  l.Recipe.Colors.resize(24, clBlack);
  EXPECT_EQ(FormatLocation(l), With("colors=000000,FF0000,00FF80;"));
  // A table of nothing but black still keeps one entry, because an empty colors field is refused
  // by the parser.
  l.Recipe.Colors.assign(24, clBlack);
  EXPECT_EQ(FormatLocation(l), With("colors=000000;"));
}

TEST(LocationPalettes, RandomIsTheDefaultAndIsNotWritten) {
  const TViewLocation l = ParseLocation(With("palette=random;"));
  // The default is held as an empty name, so a location that says random and one that says nothing
  // format alike.
  EXPECT_TRUE(l.Recipe.Palette.empty());
  EXPECT_EQ(FormatLocation(l), With(""));
}

struct TBadPalette {
  const char* Name;
  const char* Fields;
  const char* Message;
};

class BadLocationPalettes : public testing::TestWithParam<TBadPalette> {};

TEST_P(BadLocationPalettes, AreRefusedNamingTheField) {
  try {
    ParseLocation(With(GetParam().Fields));
    // Reached only if nothing was thrown; without it a string wrongly accepted would pass.
    FAIL() << "accepted";
  } catch (const TViewError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadLocationPalettes,
    testing::Values(
        TBadPalette{"UnknownName", "palette=jet;",
                    "invalid location field palette=jet: must be one of random, viridis, cividis, magma, inferno, "
                    "plasma, turbo, greys, okabe-ito, dark2, set2"},
        TBadPalette{"BothPaletteAndColours", "palette=magma;colors=000000;",
                    "invalid location: 'palette' and 'colors' do not go together"},
        TBadPalette{"ColoursNotHex", "colors=00000G;",
                    "invalid location field colors=00000G: must be 1 to 65536 RRGGBB hex values separated by commas"},
        TBadPalette{"ColoursEmpty", "colors=;",
                    "invalid location field colors=: must be 1 to 65536 RRGGBB hex values separated by commas"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RecipeColors, WithoutAPaletteChoiceTheDrawingsTable) {
  TPictureRecipe r;
  r.Rule.Modulus = 30;
  r.Drawing = 4;
  for (const bool black : {true, false}) {
    r.BlackZero = black;
    EXPECT_EQ(RecipeColors(r), ColorTableOfDrawing(30, 4, black));
  }
}

struct TSpanCase {
  const char* Name;
  TRowRule Rule;
  TColoring Coloring;
  std::uint32_t Prime;
  std::size_t Span;
};

class PaletteSpans : public testing::TestWithParam<TSpanCase> {};

// The colours each colouring uses, counted by hand.
TEST_P(PaletteSpans, AreTheColoursTheColouringUses) {
  const TSpanCase& c = GetParam();
  TPictureRecipe r;
  r.Rule = c.Rule;
  r.Coloring = c.Coloring;
  r.Prime = c.Prime;
  EXPECT_EQ(PaletteSpan(r), c.Span);
  r.Palette = "viridis";
  r.BlackZero = false;
  const std::vector<TColor> table = RecipeColors(r);
  const std::vector<TColor> spread = NamedPaletteColors("viridis", c.Span);
  // Compares just the first Span entries; what the table holds after them is not looked at.
  EXPECT_TRUE(std::equal(spread.begin(), spread.end(), table.begin()));
}

// Under m = 12 divisibility needs two colours, zero or not, while residues need one for each of 0
// to 11.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteSpans,
    testing::Values(TSpanCase{"DivisibilityTwo", {1, 1, 0, 12}, TColoring::Divisibility, 0, 2},
                    TSpanCase{"ResiduesM", {1, 1, 0, 12}, TColoring::Residue, 0, 12},
                    // 12 = 2^2 * 3 under a rule with no closed form: exponents 0, 1, 2.
                    TSpanCase{"ValuationOfARecurrenceUpToTheModulusOwn", {2, 3, 1, 12}, TColoring::Valuation, 2, 3},
                    // Binomials: 10^18 has 26 digits in base 5 (5^25 < 10^18 < 5^26), exponents 0 ... 26.
                    TSpanCase{"ValuationOfBinomialsUpToTheMostCarries", {1, 1, 0, 5}, TColoring::Valuation, 5, 27}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
