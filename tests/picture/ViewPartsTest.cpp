// Views whose edges lie between whole rows and half cells (the parts a drag
// by whole pixels leaves): each is held against a view of whole edges a few
// pixels larger, of which it must be the same pixels shifted, and against
// rectangles worked out by hand; and their location text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"

namespace {

__extension__ typedef __int128 i128;
constexpr std::uint64_t kE18 = 1000000000000000000ULL;

// `whole` (edges on whole rows and half cells) moved by (dx, dy) >= 0 pixels
// into it, on a picture dx and dy pixels smaller: its edges are then a whole
// number of Num / Den further, split here into whole units and parts.
TTriangleView ShiftedInto(const TTriangleView& whole, int dx, int dy) {
  const TRatio s = whole.RowsPerPixel(), u = whole.UPerPixel();
  const i128 top = static_cast<i128>(whole.TopRow()) * s.Den + static_cast<i128>(dy) * s.Num;
  const i128 left = static_cast<i128>(whole.LeftU()) * u.Den + static_cast<i128>(dx) * u.Num;
  // left may be negative: floor, not truncation.
  const i128 leftWhole = (left >= 0 ? left : left - (static_cast<i128>(u.Den) - 1)) / u.Den;
  return TTriangleView::OfScales(static_cast<std::uint64_t>(top / s.Den), static_cast<std::int64_t>(leftWhole), s, u,
                                 whole.Width() - dx, whole.Height() - dy)
      .WithParts(static_cast<std::uint64_t>(top % s.Den), static_cast<std::uint64_t>(left - leftWhole * u.Den));
}

struct TShiftCase {
  const char* Name;
  TTriangleView Whole;
  int Dx;
  int Dy;
};

class ShiftedViews : public testing::TestWithParam<TShiftCase> {};

TEST_P(ShiftedViews, ShowTheCellsOfTheLargerViewShifted) {
  const TShiftCase& c = GetParam();
  const TTriangleView part = ShiftedInto(c.Whole, c.Dx, c.Dy);
  ASSERT_TRUE(part.HasParts()) << "a case of whole edges";
  std::vector<TEntryRun> runs, wholeRuns;
  for (int y = 0; y < part.Height(); ++y) {
    std::uint64_t n = 0, m = 0;
    const bool shown = part.RowAt(y, n);
    ASSERT_EQ(shown, c.Whole.RowAt(y + c.Dy, m)) << y;
    if (!shown) continue;
    ASSERT_EQ(n, m) << y;
    for (int x = 0; x < part.Width(); ++x) {
      std::uint64_t k = 0, l = 0;
      const bool inRow = part.EntryAt(x, n, k);
      ASSERT_EQ(inRow, c.Whole.EntryAt(x + c.Dx, n, l)) << x << ", " << y;
      if (inRow) {
        ASSERT_EQ(k, l) << x << ", " << y;
      }
    }
    // The runs: the larger view's, moved left by dx and cut to the width.
    part.Runs(n, runs);
    c.Whole.Runs(n, wholeRuns);
    std::vector<TEntryRun> expected;
    for (const TEntryRun& r : wholeRuns) {
      const int left = std::max(r.Left - c.Dx, 0), right = std::min(r.Right - c.Dx, part.Width());
      if (left < right) expected.push_back({r.Entry, left, right});
    }
    ASSERT_EQ(runs, expected) << "row " << n;
  }
  // Refined, the parts follow into the finer units.
  const TTriangleView fine = part.Refined(3, 2);
  for (int y = 0; y < part.Height(); y += 5) {
    std::uint64_t n = 0, m = 0;
    if (!fine.RowAt(2 * y + 1, n)) continue;
    // The lower sample line of pixel line y: that of line y + dy of the larger view, refined the same way.
    ASSERT_TRUE(c.Whole.Refined(3, 2).RowAt(2 * (y + c.Dy) + 1, m));
    ASSERT_EQ(n, m) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, ShiftedViews,
    testing::Values(
        TShiftCase{"Magnified256One", TTriangleView::OfScale(40, -7, TRatio{1, 256}, 600, 520), 1, 1},
        TShiftCase{"Magnified256Seven", TTriangleView::OfScale(40, -7, TRatio{1, 256}, 600, 520), 7, 3},
        TShiftCase{"SevenPixelsForThreeCells", TTriangleView::OfScale(300, -250, TRatio{3, 7}, 300, 200), 5, 2},
        TShiftCase{"ZoomedOutByAFraction", TTriangleView::OfScale(3000000, -5000000, TRatio{1000, 3}, 200, 90), 1, 2},
        TShiftCase{"NotSquare", TTriangleView::OfScales(5000, -90, TRatio{1, 100}, TRatio{2, 37}, 300, 300), 20, 3},
        TShiftCase{"DeepestRows", TTriangleView::OfScale(kE18 - 3, static_cast<std::int64_t>(kE18) - 9, TRatio{1, 97},
                                                         400, 400),
                   3, 96}),
    [](const testing::TestParamInfo<TShiftCase>& info) { return std::string(info.param.Name); });

std::pair<std::int64_t, std::int64_t> Covered(const TTriangleView& view, std::uint64_t n) {
  std::uint64_t first = 0, last = 0;
  if (!view.CoveredEntries(n, first, last)) return {-1, -1};
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

// By hand: a quarter row and half a half cell a pixel on 4x4 pixels from row
// 7, U = -5; with parts 3/4 of a row and 1/2 of a half cell the rectangle is
// rows [7.75, 8.75) and U in [-4.5, -2.5), not rows [7, 8) and U in [-5, -3).
TEST(ViewParts, CoverTheRectangleTheyMoveTo) {
  const TTriangleView whole = TTriangleView::OfScale(7, -5, TRatio{1, 4}, 4, 4);
  const TTriangleView part = whole.WithParts(3, 1);
  EXPECT_EQ(whole.LastCoveredRow(), 7U);
  EXPECT_EQ(part.LastCoveredRow(), 8U);
  // Row 7's cell k covers [2k - 7, 2k - 5): k = 1 alone, or 1 and 2.
  EXPECT_EQ(Covered(whole, 7), (std::pair<std::int64_t, std::int64_t>{1, 1}));
  EXPECT_EQ(Covered(part, 7), (std::pair<std::int64_t, std::int64_t>{1, 2}));
  EXPECT_EQ(Covered(part, 8), (std::pair<std::int64_t, std::int64_t>{1, 2}));
  // Line 0's centre at row 7.875, line 1's at 8.125; column 0's at U = -4.25.
  std::uint64_t n = 0, k = 0;
  ASSERT_TRUE(part.RowAt(0, n));
  EXPECT_EQ(n, 7U);
  ASSERT_TRUE(part.RowAt(1, n));
  EXPECT_EQ(n, 8U);
  ASSERT_TRUE(part.EntryAt(0, 7, k));
  EXPECT_EQ(k, 1U);  // floor((-4.25 + 7) / 2)
  ASSERT_TRUE(part.EntryAt(3, 7, k));
  EXPECT_EQ(k, 2U);  // U = -2.75
  EXPECT_THROW(whole.WithParts(4, 0), TViewError);
  EXPECT_THROW(whole.WithParts(0, 2), TViewError);
  EXPECT_EQ(part.MovedTo(100).RowPart(), 3U);
}

TEST(ViewParts, LocationsWriteAndReadThem) {
  TViewLocation l;
  l.Recipe.Rule.Modulus = 7;
  // Square cells and cells not square, parts of either edge or both.
  const std::vector<TTriangleView> views = {
      TTriangleView::OfScale(1000, -30, TRatio{1, 256}, 592, 506).WithParts(255, 0),
      TTriangleView::OfScale(1000, -30, TRatio{1, 256}, 592, 506).WithParts(0, 3),
      TTriangleView::OfScale(kE18 - 2, -30, TRatio{3, 7}, 50, 40).WithParts(5, 1),
      TTriangleView::OfScales(20, -3, TRatio{1, 100}, TRatio{2, 37}, 80, 60).WithParts(64, 36)};
  for (const TTriangleView& v : views) {
    l.View = v;
    const std::string text = FormatLocation(l);
    EXPECT_EQ(ParseLocation(text), l) << text;
    EXPECT_EQ(text.find("rows="), std::string::npos) << text;
  }
  l.View = views[0];
  EXPECT_NE(FormatLocation(l).find(";scale=1/256;row-part=255/256;size="), std::string::npos) << FormatLocation(l);
  // A part written in other terms is the same part.
  EXPECT_EQ(ParseLocation("corvana:m=7;top=1000;left=-30;scale=1/256;row-part=510/512;size=592x506").View, views[0]);
  // Without parts, the text is as it always was.
  l.View = TTriangleView::OfScale(1000, -30, TRatio{1, 256}, 592, 506);
  EXPECT_EQ(FormatLocation(l).find("part"), std::string::npos);
}

struct TBadPart {
  const char* Name;
  const char* Text;
  const char* Message;
};

class BadParts : public testing::TestWithParam<TBadPart> {};

TEST_P(BadParts, AreRefusedWithAMessageThatNamesTheField) {
  try {
    ParseLocation(GetParam().Text);
    FAIL() << "accepted " << GetParam().Text;
  } catch (const TViewError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, BadParts,
    testing::Values(
        TBadPart{"AWholeRow", "corvana:top=0;left=0;scale=1/4;row-part=4/4;size=5x5", "row-part=4/4"},
        TBadPart{"NotOnTheScalesUnits", "corvana:top=0;left=0;scale=1/4;row-part=1/3;size=5x5", "multiple of 1/4"},
        TBadPart{"NotAFraction", "corvana:top=0;left=0;scale=1/4;u-part=half;size=5x5", "u-part=half"},
        TBadPart{"WithTheRowsForm", "corvana:rows=0:9;u-part=1/2;size=5x5", "do not go with 'rows'"},
        TBadPart{"Negative", "corvana:top=0;left=0;scale=1/4;u-part=-1/2;size=5x5", "u-part=-1/2"}),
    [](const testing::TestParamInfo<TBadPart>& info) { return std::string(info.param.Name); });

}  // namespace
