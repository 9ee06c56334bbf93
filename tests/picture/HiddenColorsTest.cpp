// Hidden colour indices: drawn as the background by the view painter, and
// carried by the location text's hide= field.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "palette/ColorTable.h"
#include "picture/ViewLocation.h"
#include "picture/ViewPainter.h"
#include "triangle/NumberTheory.h"

namespace {

// Ends in a semicolon, and kView starts with one, so a hide= field fits between them without a
// separator of its own.
constexpr std::string_view kBase =
    "corvana:m=7;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;";
constexpr std::string_view kView = ";rows=0:49;entries=0:49;size=50x50";

struct THideText {
  const char* Name;
  std::string Field;                   // after "hide="
  std::vector<std::uint32_t> Hidden;   // worked out by hand
  std::string Canonical;               // as FormatLocation writes it
};

class HideField : public testing::TestWithParam<THideText> {};

// Three things must agree: the text gives the indices worked out by hand, the location is written
// with the canonical list, and that canonical text gives an equal location again. The last step
// would catch a list that is written in a form the parser reads differently.
TEST_P(HideField, ParsesToTheIndicesAndFormatsCanonically) {
  const THideText& c = GetParam();
  const std::string text = std::string(kBase) + "hide=" + c.Field + std::string(kView);
  const TViewLocation l = ParseLocation(text);
  EXPECT_EQ(l.Recipe.Hidden, c.Hidden);
  const std::string canonical = std::string(kBase) + "hide=" + c.Canonical + std::string(kView);
  EXPECT_EQ(FormatLocation(l), canonical);
  EXPECT_EQ(ParseLocation(canonical), l);
}

// Neighbouring indices are joined in the canonical form, even when there are just two: 4,5 becomes
// 4-5, and 0,1,2,5 becomes 0-2,5. The largest index accepted is 65535; 65536 is among the refused
// lists below.
INSTANTIATE_TEST_SUITE_P(
    Forms, HideField,
    testing::Values(THideText{"Single", "3", {3}, "3"}, THideText{"List", "0,3,5", {0, 3, 5}, "0,3,5"},
                    THideText{"NeighboursBecomeARange", "0,1,2,5", {0, 1, 2, 5}, "0-2,5"},
                    THideText{"PairIsARange", "4,5", {4, 5}, "4-5"},
                    THideText{"RangeAndSingles", "1,3-6,9", {1, 3, 4, 5, 6, 9}, "1,3-6,9"},
                    THideText{"LargestIndex", "65534-65535", {65534, 65535}, "65534-65535"}),
    [](const testing::TestParamInfo<THideText>& info) { return std::string(info.param.Name); });

TEST(HideField, LocationWithoutHiddenIndicesIsWrittenAsBefore) {
  // The last semicolon of kBase is dropped, since kView brings its own and no field stands between
  // them. An empty set of indices must leave no hide= field in the text at all.
  const std::string text = std::string(kBase).substr(0, kBase.size() - 1) + std::string(kView);
  const TViewLocation l = ParseLocation(text);
  EXPECT_TRUE(l.Recipe.Hidden.empty());
  EXPECT_EQ(FormatLocation(l), text);
}

TEST(HideField, RefusesMalformedLists) {
  // Indices must rise strictly, which rules out 3,1 and 2,2, the backward range 5-2, and 1-3,3,
  // where 3 is already in the range. In 1;2 the semicolon ends the field, so the 2 is left as a
  // field without a name.
  for (const char* field : {"", "3,1", "2,2", "5-2", "1-3,3", "65536", "a", "1,", ",1", "-1", "1-", "1;2"}) {
    const std::string text = std::string(kBase) + "hide=" + field + std::string(kView);
    EXPECT_THROW(ParseLocation(text), TViewError) << field;
  }
}

// The residue of C(n, k) mod m by a plain row loop.
std::vector<std::vector<std::int32_t>> PascalRows(int rows, std::int32_t m) {
  std::vector<std::vector<std::int32_t>> t(static_cast<std::size_t>(rows));
  for (int n = 0; n < rows; ++n) {
    auto& row = t[static_cast<std::size_t>(n)];
    // Fills the whole row with the edge value, and the loop then overwrites the inner entries.
    // Writing 1 % m rather than 1 keeps the edges reduced under modulus 1 too.
    row.assign(static_cast<std::size_t>(n) + 1, 1 % m);
    for (int k = 1; k < n; ++k) {
      const auto& up = t[static_cast<std::size_t>(n) - 1];
      row[static_cast<std::size_t>(k)] = (up[static_cast<std::size_t>(k) - 1] + up[static_cast<std::size_t>(k)]) % m;
    }
  }
  return t;
}

// Prime matters to the valuation colouring; the cases of the other colourings pass kNoPrime.
struct THiddenPicture {
  const char* Name;
  TColoring Coloring;
  std::int32_t Modulus;
  std::uint32_t Prime;
  std::vector<std::uint32_t> Hidden;
};

class HiddenPictures : public testing::TestWithParam<THiddenPicture> {};

// One cell a pixel over rows 0 ... 39: each cell whose colour index (worked
// out from the plain loop's residue) is hidden is white, every other has the
// colour it has with nothing hidden.
TEST_P(HiddenPictures, DrawHiddenIndicesAsTheBackground) {
  const THiddenPicture& c = GetParam();
  constexpr int kRows = 40;
  TViewSettings settings;
  settings.Recipe.Rule = {1, 1, 0, c.Modulus};
  settings.Recipe.Coloring = c.Coloring;
  settings.Recipe.Prime = c.Prime;
  // The table is set before the first painting and kept for the second, so the two pictures differ
  // in nothing but the hidden indices.
  settings.Recipe.Colors = ColorTableOfDrawing(c.Modulus, 1, false);
  const TTriangleView view = TTriangleView::OfRegion(0, kRows - 1, 0, kRows - 1, kRows, kRows);
  TViewImage all;
  ASSERT_TRUE(TViewPainter(settings).Paint(view, 1, all, nullptr));
  settings.Recipe.Hidden = c.Hidden;
  TViewImage hiding;
  ASSERT_TRUE(TViewPainter(settings).Paint(view, 1, hiding, nullptr));
  const auto rows = PascalRows(kRows, c.Modulus);
  int hiddenCells = 0;
  for (int y = 0; y < kRows; ++y) {
    std::uint64_t n = 0;
    ASSERT_TRUE(view.RowAt(y, n));
    for (int x = 0; x < kRows; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kRows + static_cast<std::size_t>(x);
      std::uint64_t k = 0;
      // Pixels beside the triangle have no entry and so no colour index; hiding must leave them as
      // they were.
      if (!view.EntryAt(x, n, k)) {
        EXPECT_EQ(hiding.Pixels[at], all.Pixels[at]);
        continue;
      }
      const std::int32_t v = rows[n][k];
      std::uint32_t index = 0;
      switch (c.Coloring) {
        case TColoring::Residue:
          // The apex counts as index 1 by rule, not by its residue, which is why hiding index 1
          // must blank it as well.
          index = n == 0 ? 1 : static_cast<std::uint32_t>(v);
          break;
        case TColoring::Divisibility:
          index = n == 0 || v != 0 ? 1 : 0;
          break;
        case TColoring::Valuation:
          // By Kummer's theorem the carries of adding k and n - k in base p are the exponent of p
          // in C(n, k). For p = 3, C(3, 1) = 3 has one carry (1 + 2 = 10 in base 3) and is hidden
          // by index 1; C(9, 1) = 9 has two and stays.
          index = static_cast<std::uint32_t>(KummerCarries(n, k, c.Prime));
          break;
        default:
          FAIL() << "a colouring this table has no case of";
      }
      bool hidden = false;
      // An index no cell has, such as 60000 under modulus 3, simply never matches here.
      for (const std::uint32_t h : c.Hidden) hidden |= h == index;
      if (hidden) {
        ++hiddenCells;
        EXPECT_EQ(hiding.Pixels[at], PixelOf(TViewPainter::kBackground)) << "row " << n << " entry " << k;
      } else {
        EXPECT_EQ(hiding.Pixels[at], all.Pixels[at]) << "row " << n << " entry " << k;
        // A visible cell must not have the background colour by itself, or a hidden cell could not
        // be told from a shown one.
        EXPECT_NE(all.Pixels[at], PixelOf(TViewPainter::kBackground)) << "row " << n << " entry " << k;
      }
      // Hiding changes the pixel alone: the value stored for the cell is still its residue.
      EXPECT_EQ(hiding.Values[at], v);
    }
  }
  // Guards against a case that hides nothing and would pass without testing anything.
  EXPECT_GT(hiddenCells, 0);
  EXPECT_NE(hiding.Pixels, all.Pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Colourings, HiddenPictures,
    testing::Values(THiddenPicture{"ResidueZeroAndThree", TColoring::Residue, 5, TPictureRecipe::kNoPrime, {0, 3}},
                    THiddenPicture{"ResidueOneHidesTheApex", TColoring::Residue, 7, TPictureRecipe::kNoPrime, {1}},
                    THiddenPicture{"DivisibleNonZero", TColoring::Divisibility, 4, TPictureRecipe::kNoPrime, {1}},
                    THiddenPicture{"ValuationExponentOne", TColoring::Valuation, 9, 3, {1}},
                    THiddenPicture{"IndexPastTheTableIsNoHarm", TColoring::Residue, 3, TPictureRecipe::kNoPrime,
                                   {2, 60000}}),
    [](const testing::TestParamInfo<THiddenPicture>& info) { return std::string(info.param.Name); });

// Pixels that mix several samples leave hidden cells' samples white: with
// every residue hidden the whole picture is white.
TEST(HiddenPictures, MixedSamplesLeaveHiddenCellsWhite) {
  TViewSettings settings;
  settings.Recipe.Rule = {1, 1, 0, 3};
  settings.Recipe.Coloring = TColoring::Residue;
  settings.Recipe.Colors = ColorTableOfDrawing(3, 1, true);
  const TTriangleView view = TTriangleView::OfRegion(0, 999, 0, 999, 50, 50);  // 20 cells a pixel
  TViewPass pass;
  pass.Samples = 16;
  TViewImage image;
  ASSERT_TRUE(TViewPainter(settings).Paint(view, image, pass));
  int coloured = 0;
  for (const std::uint32_t p : image.Pixels) coloured += p != PixelOf(TViewPainter::kBackground) ? 1 : 0;
  // Shows that the view has coloured pixels before anything is hidden; without this, an empty
  // picture would satisfy the white check below.
  EXPECT_GT(coloured, 100);
  // These are all the residues mod 3. The second painting goes into the same image, so a coloured
  // pixel left over from the first would fail the check.
  settings.Recipe.Hidden = {0, 1, 2};
  ASSERT_TRUE(TViewPainter(settings).Paint(view, image, pass));
  for (const std::uint32_t p : image.Pixels) ASSERT_EQ(p, PixelOf(TViewPainter::kBackground));
}

}  // namespace
