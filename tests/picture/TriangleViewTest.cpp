/*
 * Checks which entry each pixel of a TTriangleView shows and how views and rows are read from and
 * written to text. A view is built by OfRows, OfRegion, OfScale or OfScales; RowAt then turns a
 * picture line into a row n, and EntryAt or Runs turns the columns of that row into entries.
 * Positions across are counted in half cells U, with entry k of row n covering [2k - n, 2k - n +
 * 2), and a pixel shows the cell its centre falls on. Small pictures are compared with values
 * worked out by hand, larger and extreme ones with that definition in exact integers. Malformed
 * text must throw TViewError with a message that says why.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"

namespace {

// Holds the exact products below: with a denominator and a left edge of up to 2^62 each, 2 * Den *
// LeftU reaches 2^125, far past 64 bits. __extension__ keeps pedantic builds from warning about
// the non-standard type.
__extension__ typedef __int128 i128;
// 10^18, the deepest row a view accepts; one more is refused below. It is under 2^63, so rows and
// entries can be cast to signed 64 bits without loss.
constexpr std::uint64_t kE18 = 1000000000000000000ULL;

// Collects what every column of row n shows, left to right, with -1 where EntryAt returns false.
// Entry 0 is a real entry, so it could not stand for an empty column.
std::vector<std::int64_t> EntriesAcross(const TTriangleView& view, std::uint64_t n) {
  std::vector<std::int64_t> out;
  for (int x = 0; x < view.Width(); ++x) {
    std::uint64_t k = 0;
    out.push_back(view.EntryAt(x, n, k) ? static_cast<std::int64_t>(k) : -1);
  }
  return out;
}

TEST(TriangleView, FourRowsOnEightByFourAsWorkedOutByHand) {
  // One pixel per half cell: column x has its centre at U = x - 2.5.
  const TTriangleView view = TTriangleView::OfRows(0, 3, 8, 4);
  EXPECT_EQ(view.RowsPerPixel(), (TRatio{1, 1}));
  EXPECT_EQ(view.UPerPixel(), (TRatio{1, 1}));
  // The left edge is that of the last row, -n = -3. Its four cells are 2 half cells wide each, so
  // they fill the 8 columns exactly.
  EXPECT_EQ(view.LeftU(), -3);
  for (int y = 0; y < 4; ++y) {
    std::uint64_t n = 99;
    ASSERT_TRUE(view.RowAt(y, n));
    EXPECT_EQ(n, static_cast<std::uint64_t>(y));
  }
  EXPECT_EQ(EntriesAcross(view, 0), (std::vector<std::int64_t>{-1, -1, -1, 0, 0, -1, -1, -1}));
  // Row 1 covers U = -1 up to 3: the centres -0.5 and 0.5 fall in entry 0, 1.5 and 2.5 in entry 1,
  // and the two columns on either side lie outside the row.
  EXPECT_EQ(EntriesAcross(view, 1), (std::vector<std::int64_t>{-1, -1, 0, 0, 1, 1, -1, -1}));
  EXPECT_EQ(EntriesAcross(view, 3), (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2, 3, 3}));
  std::vector<TEntryRun> runs;
  view.Runs(1, runs);
  // A run is its entry, its first column and the column after its last, so {0, 2, 4} is entry 0 on
  // columns 2 and 3. Columns outside the row belong to no run.
  EXPECT_EQ(runs, (std::vector<TEntryRun>{{0, 2, 4}, {1, 4, 6}}));
}

TEST(TriangleView, SeparateScalesAsWorkedOutByHand) {
  // Half a row and three half cells a pixel from row 10, U = -10: line y
  // shows row 10 + floor((2y + 1) / 4); column x has its centre at
  // U = -10 + 3 (2x + 1) / 2 = -8.5, -5.5, -2.5, 0.5, ..., entry floor((U + n) / 2).
  const TTriangleView view = TTriangleView::OfScales(10, -10, TRatio{2, 4}, TRatio{6, 2}, 8, 4);
  // Scales come back in lowest terms, 2/4 as 1/2 and 6/2 as 3/1, so views given the same scales in
  // different fractions can compare equal.
  EXPECT_EQ(view.RowsPerPixel(), (TRatio{1, 2}));
  EXPECT_EQ(view.UPerPixel(), (TRatio{3, 1}));
  std::vector<std::uint64_t> rows;
  for (int y = 0; y < 4; ++y) {
    std::uint64_t n = 0;
    ASSERT_TRUE(view.RowAt(y, n));
    rows.push_back(n);
  }
  EXPECT_EQ(rows, (std::vector<std::uint64_t>{10, 10, 11, 11}));
  // The last column's centre is U = -8.5 + 7 * 3 = 12.5, which gives floor(22.5 / 2) = 11. Row 10
  // ends at entry 10, so nothing is shown there, while row 11 does have an entry 11.
  EXPECT_EQ(EntriesAcross(view, 10), (std::vector<std::int64_t>{0, 2, 3, 5, 6, 8, 9, -1}));
  EXPECT_EQ(EntriesAcross(view, 11), (std::vector<std::int64_t>{1, 2, 4, 5, 7, 8, 10, 11}));
  // The same scales as a region's, or as OfScale's, give the same view.
  const TTriangleView region = TTriangleView::OfRegion(1000000, 1000505, 0, 999999, 592, 506);
  EXPECT_EQ(TTriangleView::OfScales(region.TopRow(), region.LeftU(), region.RowsPerPixel(), region.UPerPixel(), 592,
                                    506),
            region);
  // A cell is one row high and two half cells wide, so the single scale 3/4 of a row a pixel
  // equals 3/2 half cells a pixel across.
  EXPECT_EQ(TTriangleView::OfScales(5, -7, TRatio{3, 4}, TRatio{3, 2}, 9, 9),
            TTriangleView::OfScale(5, -7, TRatio{3, 4}, 9, 9));
  // Each of these three calls breaks just one limit: a scale of zero, a denominator one past
  // kMaxDen, and a top row one past 10^18.
  EXPECT_THROW(TTriangleView::OfScales(0, 0, TRatio{1, 1}, TRatio{0, 1}, 5, 5), TViewError);
  EXPECT_THROW(TTriangleView::OfScales(0, 0, TRatio{1, TTriangleView::kMaxDen + 1}, TRatio{1, 1}, 5, 5), TViewError);
  EXPECT_THROW(TTriangleView::OfScales(kE18 + 1, 0, TRatio{1, 1}, TRatio{1, 1}, 5, 5), TViewError);
}

TEST(TriangleView, ZoomedRegionTakesTheCellToTheRightOfAnExactBoundary) {
  // Entries 3 ... 4 of row 10 on 5 pixels: centres at U = -3.6, -2.8, -2.0,
  // -1.2, -0.4, i.e. (U + 10) / 2 = 3.2, 3.6, 4.0, 4.4, 4.8; the middle one is
  // on the boundary between entries 3 and 4.
  const TTriangleView view = TTriangleView::OfRegion(10, 10, 3, 4, 5, 1);
  // The edge is 2 * 3 - 10 = -4, and entries 3 and 4 together are 4 half cells wide, which spread
  // over 5 pixels gives the scale 4/5.
  EXPECT_EQ(view.LeftU(), -4);
  EXPECT_EQ(view.UPerPixel(), (TRatio{4, 5}));
  EXPECT_EQ(EntriesAcross(view, 10), (std::vector<std::int64_t>{3, 3, 4, 4, 4}));
  std::vector<TEntryRun> runs;
  view.Runs(10, runs);
  EXPECT_EQ(runs, (std::vector<TEntryRun>{{3, 0, 2}, {4, 2, 5}}));
}

TEST(TriangleView, RowsFallOnTheLineCentres) {
  // 10 rows on 4 lines: centres at 1.25, 3.75, 6.25, 8.75 rows below row 100.
  const TTriangleView view = TTriangleView::OfRows(100, 109, 7, 4);
  std::vector<std::uint64_t> rows;
  for (int y = 0; y < 4; ++y) {
    std::uint64_t n = 0;
    ASSERT_TRUE(view.RowAt(y, n));
    rows.push_back(n);
  }
  // Each line covers 10 / 4 = 2.5 rows and shows the row its centre lies in, the offsets 1.25,
  // 3.75, 6.25 and 8.75 being rounded down. The rows between are not shown at all.
  EXPECT_EQ(rows, (std::vector<std::uint64_t>{101, 103, 106, 108}));
  // 3 rows on 6 lines: each row twice.
  const TTriangleView tall = TTriangleView::OfRows(5, 7, 3, 6);
  for (int y = 0; y < 6; ++y) {
    std::uint64_t n = 0;
    ASSERT_TRUE(tall.RowAt(y, n));
    EXPECT_EQ(n, 5U + static_cast<std::uint64_t>(y / 2)) << y;
  }
}

// Whether column x's centre lies in entry k's half cells [2k - n, 2k - n + 2)
// of row n, by cross-multiplying: the definition, not the view's division.
bool CentreInCell(const TTriangleView& view, int x, std::uint64_t n, std::uint64_t k) {
  // Both sides are multiplied by 2 Den so that no division rounds. For column 2 of the zoomed
  // region above (left -4, scale 4/5, row 10), the centre is 10 * -4 + 5 * 4 = -20 and the left
  // edge of entry 4 is 10 * (8 - 10) = -20, so the centre belongs to entry 4. Entry 3 ends at that
  // same -20 and does not include it.
  const TRatio u = view.UPerPixel();
  const i128 centre = i128{2} * u.Den * view.LeftU() + (i128{2} * x + 1) * u.Num;  // 2 Den U
  // k and n are widened to signed 128 bits before the subtraction, because 2k - n is negative in
  // the left half of a row and would wrap around in unsigned arithmetic.
  const i128 left = i128{2} * u.Den * (i128{2} * k - static_cast<i128>(n));
  return left <= centre && centre < left + i128{4} * u.Den;
}

// Whether column x's centre lies exactly on the left edge of entry k of row n.
bool OnLeftEdgeOfCell(const TTriangleView& view, int x, std::uint64_t n, std::uint64_t k) {
  const TRatio u = view.UPerPixel();
  const i128 centre = i128{2} * u.Den * view.LeftU() + (i128{2} * x + 1) * u.Num;
  // Exact equality is meaningful here because both sides are integers; in floating point, rows
  // near 10^18 would lose the half cell that decides it.
  return centre == i128{2} * u.Den * (i128{2} * k - static_cast<i128>(n));
}

// Name becomes part of the test's name, so it must be unique among the cases and made of letters,
// digits or underscores.
struct TViewCase {
  const char* Name;
  TTriangleView View;
};

class TriangleViews : public testing::TestWithParam<TViewCase> {};

// Walks each sampled line once, checking EntryAt against the definition and Runs against EntryAt
// at the same time, so that the two ways of asking cannot drift apart.
TEST_P(TriangleViews, EveryPixelShowsTheCellItsCentreFallsOnAndRunsAgree) {
  const TTriangleView& view = GetParam().View;
  std::vector<TEntryRun> runs;
  // Samples about 40 lines of a tall picture: 506 lines give a step of 12. Below 40 lines the
  // division gives 0, and the lower bound of 1 keeps the loop moving.
  for (int y = 0; y < view.Height(); y += std::max(1, view.Height() / 40)) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) continue;
    view.Runs(n, runs);
    // Index of the run that the next shown column must belong to. It moves on only at a run's last
    // column, so a run that is missing, out of order, too short or overlapping makes one of the
    // comparisons below fail.
    std::size_t run = 0;
    for (int x = 0; x < view.Width(); ++x) {
      std::uint64_t k = 0;
      const bool shown = view.EntryAt(x, n, k);
      // The cells either side of the centre: the one shown, or none at the row's ends.
      if (shown) {
        ASSERT_LE(k, n);
        ASSERT_TRUE(CentreInCell(view, x, n, k)) << "row " << n << " column " << x;
        ASSERT_LT(run, runs.size()) << x;
        ASSERT_EQ(runs[run].Entry, k) << x;
        ASSERT_LE(runs[run].Left, x);
        ASSERT_LT(x, runs[run].Right);
        if (x + 1 == runs[run].Right) ++run;
      } else {
        ASSERT_FALSE(CentreInCell(view, x, n, 0)) << x;
        ASSERT_FALSE(CentreInCell(view, x, n, n)) << x;
        // A row that lies wholly beside the picture has no runs, so emptiness is tested first:
        // front() and back() need at least one element.
        ASSERT_TRUE(runs.empty() || x < runs.front().Left || x >= runs.back().Right) << x;
      }
    }
    // Every run must have been used up; one left over would paint an entry that no pixel shows.
    ASSERT_EQ(run, runs.size());
  }
}

// The cases reach the limits as well as ordinary pictures. ScaleExtremeLeft starts at U = -2^62,
// far left of where row 10^18 begins, so every column is empty and there are no runs. ScaleFinest
// shows 2^62 pixels to a row, so its whole picture lies inside a single cell.
INSTANTIATE_TEST_SUITE_P(
    Views, TriangleViews,
    testing::Values(
        TViewCase{"WholeTriangleSmall", TTriangleView::OfRows(0, 9, 37, 10)},
        TViewCase{"MoreEntriesThanPixels", TTriangleView::OfRows(0, 4999, 592, 506)},
        TViewCase{"DeepWhole", TTriangleView::OfRows(1000000000000000ULL, 1000000000000505ULL, 592, 506)},
        TViewCase{"DeepestRows", TTriangleView::OfRows(kE18 - 505, kE18, 592, 506)},
        TViewCase{"DeepNarrow", TTriangleView::OfRegion(kE18 - 100, kE18, kE18 / 2 - 50, kE18 / 2 + 49, 333, 101)},
        TViewCase{"DeepRightEdge", TTriangleView::OfRegion(kE18 - 7, kE18, kE18 - 7, kE18, 640, 8)},
        TViewCase{"ZoomedIn", TTriangleView::OfRegion(20, 30, 10, 12, 101, 77)},
        TViewCase{"ScaleNegativeLeft", TTriangleView::OfScale(3, -40, TRatio{1, 4}, 300, 40)},
        TViewCase{"ScaleExtremeLeft", TTriangleView::OfScale(kE18 - 3, -TTriangleView::kMaxU, TRatio{1, 1}, 64, 8)},
        TViewCase{"ScaleFinest", TTriangleView::OfScale(kE18 - 1, -1, TRatio{1, TTriangleView::kMaxDen}, 50, 5)},
        TViewCase{"ScaleCoarsest", TTriangleView::OfScale(0, -(std::int64_t{1} << 40), TRatio{1ULL << 37, 3}, 90, 9)},
        TViewCase{"ScalesFlat", TTriangleView::OfScales(kE18 / 3, -(std::int64_t{1} << 50), TRatio{1, 7},
                                                        TRatio{1ULL << 41, 3}, 200, 30)},
        TViewCase{"ScalesTall", TTriangleView::OfScales(12345, -300, TRatio{1000, 3}, TRatio{1, 5}, 90, 40)},
        TViewCase{"Refined", TTriangleView::OfRows(kE18 - 505, kE18, 59, 50).Refined(4, 3)}),
    [](const testing::TestParamInfo<TViewCase>& info) { return std::string(info.param.Name); });

TEST(TriangleView, DeepestRowSpansTheWidthEntryByEntry) {
  // Rows 10^18 - 505 ... 10^18: the last line shows row 10^18, and its column
  // x the entry floor((2x + 1) (10^18 + 1) / (2 * 592)).
  const TTriangleView view = TTriangleView::OfRows(kE18 - 505, kE18, 592, 506);
  std::uint64_t n = 0;
  ASSERT_TRUE(view.RowAt(505, n));
  EXPECT_EQ(n, kE18);
  ASSERT_TRUE(view.RowAt(0, n));
  EXPECT_EQ(n, kE18 - 505);
  // The two columns at each end and the two on either side of the middle, where an error in the
  // scale or in the left edge would show.
  for (const int x : {0, 1, 295, 296, 590, 591}) {
    std::uint64_t k = 0;
    ASSERT_TRUE(view.EntryAt(x, kE18, k));
    // The product needs 128 bits: for x = 591 it is 1183 * (10^18 + 1), about 1.2 * 10^21, while
    // 64 bits end near 1.8 * 10^19.
    const auto expected = static_cast<std::uint64_t>((i128{2} * x + 1) * (kE18 + 1) / (2 * 592));
    EXPECT_EQ(k, expected) << x;
  }
  std::uint64_t k = 0;
  ASSERT_TRUE(view.EntryAt(591, kE18, k));
  EXPECT_EQ(k, 999155405405405406ULL);  // (1183 * (10^18 + 1)) div 1184
  // Nothing past the deepest row.
  const TTriangleView below = TTriangleView::OfScale(kE18, -1, TRatio{1, 1}, 4, 4);
  ASSERT_TRUE(below.RowAt(0, n));
  EXPECT_EQ(n, kE18);
  EXPECT_FALSE(below.RowAt(1, n));
}

// Row n covers [-n, n + 2), whose middle is U = 1 whatever n is, so the mirroring holds on every
// line and not just the last. The boundary case occurs in the 7 by 3 view: column 3 is its own
// mirror with its centre at U = 1, where entry 1 of row 1 begins, so k + mirror is 2, which is n +
// 1.
TEST(TriangleView, WholeRowsAreLaidOutSymmetrically) {
  // Column x and column W-1-x have centres at U and 2 - U, mirrored about the
  // axis, so they show entries k and n - k (n + 1 - k when the centres fall
  // exactly on cell boundaries, each taking the cell to its right).
  for (const TTriangleView& view :
       {TTriangleView::OfRows(0, 127, 592, 506), TTriangleView::OfRows(kE18 - 505, kE18, 592, 506),
        TTriangleView::OfRows(12345678901234ULL, 12345678901300ULL, 101, 67), TTriangleView::OfRows(0, 2, 7, 3)}) {
    for (int y = 0; y < view.Height(); ++y) {
      std::uint64_t n = 0;
      ASSERT_TRUE(view.RowAt(y, n));
      for (int x = 0; x < view.Width(); ++x) {
        std::uint64_t k = 0, mirror = 0;
        const bool shown = view.EntryAt(x, n, k);
        const bool mirrorShown = view.EntryAt(view.Width() - 1 - x, n, mirror);
        if (shown && mirrorShown) {
          ASSERT_TRUE(k + mirror == n || (k + mirror == n + 1 && OnLeftEdgeOfCell(view, x, n, k)))
              << "row " << n << " column " << x;
        } else {
          // A centre on the row's left edge is in, its mirror on the right edge out.
          ASSERT_TRUE(shown == mirrorShown || (shown ? k == 0 : mirror == 0)) << "row " << n << " column " << x;
        }
      }
    }
  }
}

TEST(TriangleView, RefinedViewSamplesInsideEachPixel) {
  const TTriangleView view = TTriangleView::OfRows(0, 9, 10, 10);
  const TTriangleView fine = view.Refined(3, 2);
  EXPECT_EQ(fine.Width(), 30);
  EXPECT_EQ(fine.Height(), 20);
  // Sub-lines 0 and 1 of line 4 sit at 4.25 and 4.75 rows; sub-column 1 of 3
  // of column x at the same centre as column x itself.
  std::uint64_t n = 0;
  ASSERT_TRUE(fine.RowAt(8, n));
  EXPECT_EQ(n, 4U);
  ASSERT_TRUE(fine.RowAt(9, n));
  EXPECT_EQ(n, 4U);
  for (int x = 0; x < 10; ++x) {
    std::uint64_t a = 0, b = 0;
    const bool shown = view.EntryAt(x, 9, a);
    // The centre of sub-column 3x + 1 is (3x + 1.5) / 3 = x + 0.5 in old pixels, the same point as
    // before. Only an odd factor has such a middle sub-column.
    ASSERT_EQ(fine.EntryAt(3 * x + 1, 9, b), shown);
    if (shown) {
      EXPECT_EQ(a, b);
    }
  }
}

// Message is a piece that must occur somewhere in the exception's text, not the whole text.
struct TBadSpan {
  const char* Name;
  const char* Text;
  const char* Message;
};

class BadSpans : public testing::TestWithParam<TBadSpan> {};

TEST_P(BadSpans, AreRefusedWithAMessageThatSaysWhy) {
  // Caught by hand because the message is checked too. Reaching FAIL means the text was accepted,
  // and an exception of another type would escape the handler and fail the test.
  try {
    ParseRowSpan("rows", GetParam().Text);
    FAIL() << "accepted " << GetParam().Text;
  } catch (const TViewError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
  }
}

// The two range cases differ: 10^18 + 1 fits in 64 bits and breaks the row limit, while
// 18446744073709551616 is 2^64. If the digits were allowed to wrap, the latter span would read as
// 0:1 and be accepted.
INSTANTIATE_TEST_SUITE_P(
    Spans, BadSpans,
    testing::Values(TBadSpan{"NoColon", "5", "must be FIRST:LAST"}, TBadSpan{"Letters", "a:b", "plain decimal digits"},
                    TBadSpan{"ColonAlone", ":", "is missing"}, TBadSpan{"TwoColons", "1:2:3", "must be FIRST:LAST"},
                    TBadSpan{"Sign", "+1:2", "plain decimal digits"}, TBadSpan{"Negative", "-1:2", "plain decimal"},
                    TBadSpan{"Reversed", "10:5", "comes after the last"},
                    TBadSpan{"PastTenToTheEighteen", "0:1000000000000000001", "past 10^18"},
                    TBadSpan{"PastSixtyFourBits", "18446744073709551616:18446744073709551617", "64 bits"},
                    TBadSpan{"Space", "1: 2", "plain decimal digits"}),
    [](const testing::TestParamInfo<TBadSpan>& info) { return std::string(info.param.Name); });

TEST(TriangleView, SpansReadTheirEnds) {
  // Both ends are inclusive, so row 10^18 itself is allowed and a span may hold a single row.
  EXPECT_EQ(ParseRowSpan("rows", "0:1000000000000000000"), (std::pair<std::uint64_t, std::uint64_t>{0, kE18}));
  EXPECT_EQ(ParseRowSpan("rows", "7:7"), (std::pair<std::uint64_t, std::uint64_t>{7, 7}));
  EXPECT_THROW(TTriangleView::OfRegion(0, 10, 3, 11, 5, 5), TViewError);  // entry outside the row
  EXPECT_THROW(TTriangleView::OfRegion(0, kE18 + 1, 0, 0, 5, 5), TViewError);
  EXPECT_THROW(TTriangleView::OfRegion(0, 10, 0, 10, 0, 5), TViewError);
}

// Comparing the text pins down the field order and spelling, and parsing it back shows that
// nothing is lost. A view of rows and entries is written as such, a square scale as one scale
// field, and any other as two.
TEST(ViewLocation, RoundTripsBothForms) {
  TViewLocation region;
  region.Recipe.Rule.Modulus = 10000;
  region.Recipe.Coloring = TColoring::Residue;
  region.View = TTriangleView::OfRows(1000000000000000ULL, 1000000000000505ULL, 592, 506);
  const std::string text = FormatLocation(region);
  EXPECT_EQ(text,
            "corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
            "rows=1000000000000000:1000000000000505;entries=0:1000000000000505;size=592x506");
  EXPECT_EQ(ParseLocation(text), region);

  TViewLocation scale;
  scale.Recipe.Rule.K = -3;
  scale.Recipe.Rule.L = 7;
  scale.Recipe.Rule.M = 2147483647;
  scale.Recipe.LockOnes = true;
  scale.Recipe.Drawing = 1000000000;
  scale.Recipe.BlackZero = false;
  // The scale 6/4 is written as 3/2, since the view holds it reduced, and the left edge is the
  // lowest one allowed, -2^62.
  scale.View = TTriangleView::OfScale(kE18, -TTriangleView::kMaxU, TRatio{6, 4}, 17, 3);
  const std::string scaleText = FormatLocation(scale);
  EXPECT_EQ(scaleText,
            "corvana:m=2;K=-3;L=7;M=2147483647;lock-ones=yes;mode=divisible;drawing=1000000000;black-zero=no;"
            "top=1000000000000000000;left=-4611686018427387904;scale=3/2;size=17x3");
  EXPECT_EQ(ParseLocation(scaleText), scale);

  // Cells not square: half a row and three half cells a pixel.
  TViewLocation scales;
  scales.Recipe.Rule.Modulus = 12;
  scales.Recipe.Coloring = TColoring::Valuation;
  scales.Recipe.Prime = 3;
  // Half a row a pixel would go with 1 half cell across if the cells were square. Here it is 3, so
  // one scale cannot describe the view and both must be written.
  scales.View = TTriangleView::OfScales(10, -10, TRatio{1, 2}, TRatio{3, 1}, 8, 4);
  const std::string scalesText = FormatLocation(scales);
  EXPECT_EQ(scalesText,
            "corvana:m=12;K=1;L=1;M=0;lock-ones=no;mode=valuation;p=3;drawing=1;black-zero=yes;"
            "top=10;left=-10;rows-per-pixel=1/2;u-per-pixel=3/1;size=8x4");
  EXPECT_EQ(ParseLocation(scalesText), scales);
  // The finest and coarsest scales each way, and a refined view, written back exactly.
  for (const TTriangleView& v :
       {TTriangleView::OfScales(kE18, TTriangleView::kMaxU, TRatio{1, TTriangleView::kMaxDen},
                                TRatio{UINT64_MAX, 1}, 3, 2),
        TTriangleView::OfRows(kE18 - 505, kE18, 59, 50).Refined(4, 3),
        TTriangleView::OfScale(7, -3, TRatio{1, 3}, 5, 5).Refined(2, 1)}) {
    // The last view has scales 1/3 and 2/3 before refining. Doubling the columns alone makes both
    // 1/3, so its cells are no longer square and it needs the two-scale form.
    TViewLocation l;
    l.View = v;
    EXPECT_EQ(ParseLocation(FormatLocation(l)).View, v) << FormatLocation(l);
  }

  // Fields in any order, defaults where left out, the whole last row by default.
  const TViewLocation shortest = ParseLocation("corvana:size=10x20;rows=3:9");
  EXPECT_EQ(shortest.View, TTriangleView::OfRows(3, 9, 10, 20));
  EXPECT_EQ(shortest.Recipe.Rule.Modulus, 2);
}

struct TBadLocation {
  const char* Name;
  const char* Text;
  const char* Message;
};

class BadLocations : public testing::TestWithParam<TBadLocation> {};

// Each text has to be refused as a whole, with a message naming the field or value at fault.
TEST_P(BadLocations, AreRefusedWithAMessageThatNamesTheField) {
  try {
    ParseLocation(GetParam().Text);
    FAIL() << "accepted " << GetParam().Text;
  } catch (const TViewError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos) << e.what();
  }
}

// Several cases sit one past an accepted limit: m=10001, K=2^31, a denominator of 2^62 + 1, row
// 10^18 + 1, and entry 10 of row 9. The two bad primes for m=12 fail for different reasons: 5 is
// prime but does not divide 12, and 4 divides it but is not prime.
INSTANTIATE_TEST_SUITE_P(
    Locations, BadLocations,
    testing::Values(
        TBadLocation{"NoPrefix", "m=2;rows=0:9;size=5x5", "must start with 'corvana:'"},
        TBadLocation{"UnknownField", "corvana:colour=red;rows=0:9;size=5x5", "unknown field 'colour'"},
        TBadLocation{"Repeated", "corvana:m=2;m=3;rows=0:9;size=5x5", "'m' is given twice"},
        TBadLocation{"NoEquals", "corvana:rows;size=5x5", "must be NAME=VALUE"},
        TBadLocation{"TrailingSemicolon", "corvana:rows=0:9;size=5x5;", "ends in ';'"},
        TBadLocation{"NoSize", "corvana:rows=0:9", "'size'"},
        TBadLocation{"BadSize", "corvana:rows=0:9;size=5by5", "size=5by5"},
        TBadLocation{"NoView", "corvana:size=5x5", "the view is missing"},
        TBadLocation{"BothForms", "corvana:rows=0:9;top=0;left=0;scale=1/1;size=5x5", "do not go with"},
        TBadLocation{"ScaleIncomplete", "corvana:top=0;scale=1/1;size=5x5", "'left' is missing"},
        TBadLocation{"ZeroScale", "corvana:top=0;left=0;scale=0/1;size=5x5", "scale=0"},
        TBadLocation{"ModulusTooLarge", "corvana:m=10001;rows=0:9;size=5x5", "m=10001"},
        TBadLocation{"CoefficientPast32Bits", "corvana:K=2147483648;rows=0:9;size=5x5", "K=2147483648"},
        TBadLocation{"BadMode", "corvana:mode=rainbow;rows=0:9;size=5x5",
                     "divisible, remainder, valuation, log, order, character, digit or unit"},
        TBadLocation{"LogUnderComposite", "corvana:m=12;mode=log;rows=0:9;size=5x5", "modulus 12 is not prime"},
        TBadLocation{"OrderUnderPrimePower", "corvana:m=9;mode=order;rows=0:9;size=5x5", "modulus 9 is not prime"},
        TBadLocation{"CharacterUnderOne", "corvana:m=1;mode=character;rows=0:9;size=5x5", "modulus 1 is not prime"},
        TBadLocation{"DigitUnderTwoPrimes", "corvana:m=12;mode=digit;rows=0:9;size=5x5",
                     "modulus 12 is not one"},
        TBadLocation{"UnitOfAnotherRule", "corvana:m=9;K=2;mode=unit;rows=0:9;size=5x5", "needs the binomial rule"},
        TBadLocation{"PrimeWithLog", "corvana:m=7;mode=log;p=7;rows=0:9;size=5x5", "needs mode=valuation"},
        TBadLocation{"ValuationWithoutPrime", "corvana:m=12;mode=valuation;rows=0:9;size=5x5", "needs the field 'p'"},
        TBadLocation{"ValuationPrimeNotOfM", "corvana:m=12;mode=valuation;p=5;rows=0:9;size=5x5", "prime factor of m=12"},
        TBadLocation{"ValuationCompositeP", "corvana:m=12;mode=valuation;p=4;rows=0:9;size=5x5", "p=4"},
        TBadLocation{"PrimeWithoutValuation", "corvana:m=12;p=2;rows=0:9;size=5x5", "needs mode=valuation"},
        TBadLocation{"ScaleWithTwoScales", "corvana:top=0;left=0;scale=1/1;rows-per-pixel=1/1;u-per-pixel=2/1;size=5x5",
                     "does not go with"},
        TBadLocation{"OneOfTwoScales", "corvana:top=0;left=0;rows-per-pixel=1/1;size=5x5", "'u-per-pixel' is missing"},
        TBadLocation{"ZeroScaleAcross", "corvana:top=0;left=0;rows-per-pixel=1/1;u-per-pixel=0/5;size=5x5",
                     "u-per-pixel=0/5"},
        TBadLocation{"ScaleDenominatorPast2To62",
                     "corvana:top=0;left=0;rows-per-pixel=1/4611686018427387905;u-per-pixel=1/1;size=5x5",
                     "rows-per-pixel=1/4611686018427387905"},
        TBadLocation{"BadYesNo", "corvana:lock-ones=1;rows=0:9;size=5x5", "yes or no"},
        TBadLocation{"RowsPastTheLimit", "corvana:rows=0:1000000000000000001;size=5x5", "past 10^18"},
        TBadLocation{"EntriesOutsideTheRow", "corvana:rows=0:9;entries=5:10;size=5x5", "lies outside row 9"},
        TBadLocation{"EntriesWithoutRows", "corvana:top=0;left=0;scale=1/1;entries=0:1;size=5x5", "needs 'rows'"}),
    [](const testing::TestParamInfo<TBadLocation>& info) { return std::string(info.param.Name); });

}  // namespace

namespace {

// Returns the first and last covered entry, both inclusive, or {-1, -1} when the view covers none.
// Covered is wider than shown: a cell counts even if no pixel centre falls on it.
std::pair<std::int64_t, std::int64_t> Covered(const TTriangleView& view, std::uint64_t n) {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (!view.CoveredEntries(n, first, last)) return {-1, -1};
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

}  // namespace

// The cells any part of which lies within the picture, worked out by hand
// from the half-cell positions: entry k of row n covers [2k - n, 2k - n + 2).
TEST(TriangleView, CoveredCellsAreThoseThePicturesRectangleOverlaps) {
  // Width [2*5 - 20, 2*8 - 20 + 2) = [-10, -2).
  const TTriangleView region = TTriangleView::OfRegion(10, 20, 5, 8, 7, 3);
  EXPECT_EQ(region.LastCoveredRow(), 20U);
  EXPECT_EQ(Covered(region, 20), (std::pair<std::int64_t, std::int64_t>{5, 8}));
  // Row 19 is shifted by one half cell against row 20. Entry 4 covers [-11, -9) and entry 8 covers
  // [-3, -1), so each crosses one edge of the width [-10, -2).
  EXPECT_EQ(Covered(region, 19), (std::pair<std::int64_t, std::int64_t>{4, 8}));  // cells 4 and 8 in part
  EXPECT_EQ(Covered(region, 10), (std::pair<std::int64_t, std::int64_t>{0, 3}));  // clipped at the row's start
  // Whole rows, deep down: every entry of every row.
  const TTriangleView rows = TTriangleView::OfRows(kE18 - 1000, kE18, 592, 506);
  EXPECT_EQ(rows.LastCoveredRow(), kE18);
  // This row is narrower than the picture, whose width is that of row 10^18, so both ends are
  // clipped to the row's own entries 0 and n.
  EXPECT_EQ(Covered(rows, kE18 - 1000), (std::pair<std::int64_t, std::int64_t>{0, static_cast<std::int64_t>(kE18 - 1000)}));
  EXPECT_EQ(Covered(rows, kE18), (std::pair<std::int64_t, std::int64_t>{0, static_cast<std::int64_t>(kE18)}));
  // Half a cell a pixel down and across on 4x3: rows [7, 8.5), width [-5, -1).
  const TTriangleView scaled = TTriangleView::OfScale(7, -5, TRatio{1, 2}, 4, 3);
  EXPECT_EQ(scaled.LastCoveredRow(), 8U);
  EXPECT_EQ(Covered(scaled, 7), (std::pair<std::int64_t, std::int64_t>{1, 2}));
  // Row 8 is cut by the bottom edge at 8.5 and still counts. Its entries 1, 2 and 3 cover [-6,
  // -4), [-4, -2) and [-2, 0), all of which overlap [-5, -1).
  EXPECT_EQ(Covered(scaled, 8), (std::pair<std::int64_t, std::int64_t>{1, 3}));
  // A width right of the rows covers none of them; the bottom edge stops at 10^18.
  const TTriangleView beside = TTriangleView::OfScale(0, 100, TRatio{1, 1}, 2, 2);
  EXPECT_EQ(Covered(beside, 1), (std::pair<std::int64_t, std::int64_t>{-1, -1}));
  // Five lines from row 10^18 - 1 would reach 10^18 + 3.
  EXPECT_EQ(TTriangleView::OfScale(kE18 - 1, 0, TRatio{1, 1}, 5, 5).LastCoveredRow(), kE18);
}

TEST(TriangleView, MovedViewsKeepEverythingButTheTopRow) {
  const TTriangleView region = TTriangleView::OfRegion(1000, 1505, 100, 1300, 592, 506);
  // MovedTo returns a new view and leaves region as it was. The left edge stays at 2 * 100 - 1505
  // = -1305, and with last row 3505 that is where entry 1100 starts, since 2 * 1100 - 3505 =
  // -1305. After an odd move no entry of the new last row would start there.
  const TTriangleView moved = region.MovedTo(3000);
  EXPECT_EQ(moved.TopRow(), 3000U);
  EXPECT_EQ(moved.LeftU(), region.LeftU());
  EXPECT_EQ(moved.UPerPixel(), region.UPerPixel());
  EXPECT_EQ(moved.RowsPerPixel(), region.RowsPerPixel());
  // Moved down by an even number of rows, the same width holds entries half as many further on.
  EXPECT_EQ(moved, TTriangleView::OfRegion(3000, 3505, 1100, 2300, 592, 506));
  EXPECT_EQ(moved.MovedTo(1000), region);
  EXPECT_THROW(region.MovedTo(kE18 + 1), TViewError);
}
