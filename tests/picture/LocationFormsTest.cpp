/*
 * Checks that stored location texts keep their meaning and their canonical spelling. Each table
 * row gives a text, the recipe fields and size it must parse to, and the exact text it must be
 * written as. The one parameterised test parses the text, compares the fields, formats the
 * location, and parses the canonical text again to compare whole locations. The expected strings
 * are a compatibility record: a change to field order, to a default or to the choice between the
 * rows form and the scale form breaks them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/PictureRecipe.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"

namespace {

// A location text as users have stored it, the recipe it names (worked out
// by hand from its fields and the defaults), and its canonical form as the
// location code wrote it before the recipe type held these fields.
struct TStoredLocation {
  std::string_view Name;
  std::string_view Text;
  TRowRule Rule;
  bool LockOnes;
  TColoring Coloring;
  // kNoPrime unless the text has mode=valuation and names its p.
  std::uint32_t Prime;
  std::int64_t Drawing;
  bool BlackZero;
  // The picture size in pixels. The other parts of the view have no field here and are checked
  // through the canonical text.
  int Width, Height;
  std::string_view Canonical;
};

class StoredLocations : public testing::TestWithParam<TStoredLocation> {};

TEST_P(StoredLocations, ParseToTheirRecipeAndFormatAsBefore) {
  const TStoredLocation& c = GetParam();
  const TViewLocation l = ParseLocation(c.Text);
  const TPictureRecipe& r = l.Recipe;
  EXPECT_EQ(r.Rule, c.Rule);
  EXPECT_EQ(r.LockOnes, c.LockOnes);
  EXPECT_EQ(r.Coloring, c.Coloring);
  EXPECT_EQ(r.Prime, c.Prime);
  EXPECT_EQ(r.Drawing, c.Drawing);
  EXPECT_EQ(r.BlackZero, c.BlackZero);
  // The text carries a drawing number, not the colours themselves, so parsing leaves the table
  // empty for the caller to fill.
  EXPECT_TRUE(r.Colors.empty());
  EXPECT_EQ(l.View.Width(), c.Width);
  EXPECT_EQ(l.View.Height(), c.Height);
  // Compared as a whole string, so fields absent from the input must appear with their defaults,
  // and fields given in another order must come out in the fixed one.
  EXPECT_EQ(FormatLocation(l), c.Canonical);
  // The canonical form names the same recipe and view.
  EXPECT_EQ(ParseLocation(c.Canonical), l);
}

// Also the rule a text gets when it names none of m, K, L and M.
constexpr TRowRule kPascal2{1, 1, 0, 2};
constexpr TColoring kDiv = TColoring::Divisibility;
constexpr TColoring kRes = TColoring::Residue;
constexpr TColoring kVal = TColoring::Valuation;
constexpr std::uint32_t kNone = TPictureRecipe::kNoPrime;

// Left-out entries run from 0 to the last row: rows=3:9 gives entries=0:9. A scale form becomes
// rows and entries when it covers whole ones. With top=123456789, left=-500, scale=2/1 and
// size=300x200 there are 400 rows, ending at 123457188, and 600 entries; the first, counted on
// that last row, is (123457188 - 500)/2 = 61728344. With scale=1/3 and 7 pixels across, the width
// is 7/3 entries, so the scale form stays. Cells that are not square need two ratios, as 40/3 is
// not twice 3/7.
INSTANTIATE_TEST_SUITE_P(
    Locations, StoredLocations,
    testing::Values(
        TStoredLocation{"OnlySizeAndRowsEverythingElseDefault", "corvana:size=10x20;rows=3:9", kPascal2, false, kDiv,
                        kNone, 1, true, 10, 20,
                        "corvana:m=2;K=1;L=1;M=0;lock-ones=no;mode=divisible;drawing=1;black-zero=yes;rows=3:9;"
                        "entries=0:9;size=10x20"},
        TStoredLocation{"ManualRemainderWholeRows", "corvana:m=3;mode=remainder;rows=0:728;size=729x506",
                        {1, 1, 0, 3}, false, kRes, kNone, 1, true, 729, 506,
                        "corvana:m=3;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;rows=0:728;"
                        "entries=0:728;size=729x506"},
        TStoredLocation{"RowsAndEntriesWithoutMode", "corvana:m=3;rows=729:1457;entries=0:728;size=592x506",
                        {1, 1, 0, 3}, false, kDiv, kNone, 1, true, 592, 506,
                        "corvana:m=3;K=1;L=1;M=0;lock-ones=no;mode=divisible;drawing=1;black-zero=yes;"
                        "rows=729:1457;entries=0:728;size=592x506"},
        TStoredLocation{"RegionOffTheSideOfTheTriangle", "corvana:m=6;mode=remainder;rows=0:1000;entries=0:10;size=592x506",
                        {1, 1, 0, 6}, false, kRes, kNone, 1, true, 592, 506,
                        "corvana:m=6;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;rows=0:1000;"
                        "entries=0:10;size=592x506"},
        TStoredLocation{"ScaleFormDeep",
                        "corvana:m=10000;mode=remainder;top=1000000000000000;left=-37;scale=1/8;size=592x506",
                        {1, 1, 0, 10000}, false, kRes, kNone, 1, true, 592, 506,
                        "corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
                        "top=1000000000000000;left=-37;scale=1/8;size=592x506"},
        TStoredLocation{"ScaleFormThatIsARegionIsWrittenAsRows",
                        "corvana:black-zero=no;drawing=7;m=9973;mode=remainder;top=123456789;left=-500;scale=2/1;"
                        "size=300x200",
                        {1, 1, 0, 9973}, false, kRes, kNone, 7, false, 300, 200,
                        "corvana:m=9973;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=7;black-zero=no;"
                        "rows=123456789:123457188;entries=61728344:61728943;size=300x200"},
        TStoredLocation{"ScaleFormFractionalLeft", "corvana:top=0;left=5;scale=1/3;size=7x9", kPascal2, false, kDiv,
                        kNone, 1, true, 7, 9,
                        "corvana:m=2;K=1;L=1;M=0;lock-ones=no;mode=divisible;drawing=1;black-zero=yes;top=0;left=5;"
                        "scale=1/3;size=7x9"},
        TStoredLocation{"CellsNotSquare",
                        "corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506",
                        kPascal2, false, kDiv, kNone, 1, true, 592, 506,
                        "corvana:m=2;K=1;L=1;M=0;lock-ones=no;mode=divisible;drawing=1;black-zero=yes;"
                        "top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506"},
        TStoredLocation{"ValuationWithItsPrime", "corvana:m=12;mode=valuation;p=3;rows=0:9;size=5x5", {1, 1, 0, 12},
                        false, kVal, 3, 1, true, 5, 5,
                        "corvana:m=12;K=1;L=1;M=0;lock-ones=no;mode=valuation;p=3;drawing=1;black-zero=yes;rows=0:9;"
                        "entries=0:9;size=5x5"},
        TStoredLocation{"EveryFieldOtherRuleLockOnesBlackZeroOff",
                        "corvana:m=2;K=-3;L=7;M=2147483647;lock-ones=yes;mode=divisible;drawing=1000000000;"
                        "black-zero=no;top=1000000000000000000;left=-4611686018427387904;scale=3/2;size=17x3",
                        {-3, 7, 2147483647, 2}, true, kDiv, kNone, 1000000000, false, 17, 3,
                        "corvana:m=2;K=-3;L=7;M=2147483647;lock-ones=yes;mode=divisible;drawing=1000000000;"
                        "black-zero=no;top=1000000000000000000;left=-4611686018427387904;scale=3/2;size=17x3"},
        TStoredLocation{"FieldsInAnyOrderNegativeM", "corvana:m=8;lock-ones=yes;K=2;L=3;M=-1;rows=0:63;size=64x64",
                        {2, 3, -1, 8}, true, kDiv, kNone, 1, true, 64, 64,
                        "corvana:m=8;K=2;L=3;M=-1;lock-ones=yes;mode=divisible;drawing=1;black-zero=yes;rows=0:63;"
                        "entries=0:63;size=64x64"}),
    [](const testing::TestParamInfo<TStoredLocation>& info) { return std::string(info.param.Name); });

}  // namespace
