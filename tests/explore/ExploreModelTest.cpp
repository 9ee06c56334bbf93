// The explorer's pieces below the window: the number forms of "Go to", the
// number theory of the status line, the navigation and the painter, held
// against results worked out by hand and against number theory.
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "explore/ExploreView.h"
#include "explore/FrameRenderer.h"
#include "explore/ExploreSettings.h"
#include "fuzz/PlainRows.h"
#include "picture/DensityShare.h"
#include "palette/ColorTable.h"
#include "palette/ColorTableText.h"
#include "triangle/NumberText.h"
#include "triangle/NumberTheory.h"
#include "triangle/Workers.h"

namespace {

__extension__ typedef unsigned __int128 TUint128;

// ---------------------------------------------------------------- numbers

struct TNumberCase {
  const char* Name;
  const char* Text;
  bool Relative;
  bool Negative;
  std::uint64_t Value;
};

class NumberTextForms : public testing::TestWithParam<TNumberCase> {};

TEST_P(NumberTextForms, ReadsTheValue) {
  const TNumberCase& c = GetParam();
  const TNumberText t = ParseNumberText(c.Text);
  ASSERT_TRUE(t.Ok) << c.Text << ": " << t.Error;
  EXPECT_EQ(t.Relative, c.Relative);
  EXPECT_EQ(t.Negative, c.Negative);
  EXPECT_EQ(t.Value, c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumberTextForms,
    testing::Values(TNumberCase{"Plain", "1000000000000", false, false, 1000000000000ULL},
                    TNumberCase{"Exponent", "1e12", false, false, 1000000000000ULL},
                    TNumberCase{"MantissaAndExponent", "25e16", false, false, 250000000000000000ULL},
                    TNumberCase{"PowerOfTen", "10^12", false, false, 1000000000000ULL},
                    TNumberCase{"PowerOfTwo", "2^40", false, false, 1099511627776ULL},
                    TNumberCase{"ProductOfPowers", "3*7^14", false, false, 3ULL * 678223072849ULL},
                    TNumberCase{"Commas", "1,234,567", false, false, 1234567ULL},
                    TNumberCase{"Spaces", " 2 ^ 10 * 3 ", false, false, 3072ULL},
                    TNumberCase{"StepForward", "+5000", true, false, 5000ULL},
                    TNumberCase{"StepBack", "-1e6", true, true, 1000000ULL},
                    TNumberCase{"StepBackWithMinusSign", "\xE2\x88\x92" "1e6", true, true, 1000000ULL},
                    TNumberCase{"LargestValue", "9223372036854775807", false, false, 9223372036854775807ULL},
                    TNumberCase{"TwoToThe62TimesOne", "2^62*1", false, false, 1ULL << 62},
                    TNumberCase{"Zero", "0", false, false, 0},
                    TNumberCase{"DecimalTimesPowerOfTen", "1.5e3", false, false, 1500ULL},
                    TNumberCase{"DecimalWithTrailingZero", "2.50e1", false, false, 25ULL},
                    TNumberCase{"DecimalOfAWholeNumber", "12.0", false, false, 12ULL},
                    TNumberCase{"DeepRowAsADecimal", "1.234567890123e17", false, false, 123456789012300000ULL},
                    TNumberCase{"StepAsADecimal", "-2.5e2", true, true, 250ULL}),
    [](const testing::TestParamInfo<TNumberCase>& info) { return std::string(info.param.Name); });

struct TBadCase {
  const char* Name;
  const char* Text;
};

class NumberTextRejects : public testing::TestWithParam<TBadCase> {};

TEST_P(NumberTextRejects, SaysWhy) {
  const TNumberText t = ParseNumberText(GetParam().Text);
  EXPECT_FALSE(t.Ok);
  EXPECT_FALSE(t.Error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bad, NumberTextRejects,
    testing::Values(TBadCase{"Empty", ""}, TBadCase{"Word", "abc"}, TBadCase{"ShortGroup", "1,23"},
                    TBadCase{"LongFirstGroup", "1234,567"}, TBadCase{"TrailingComma", "1,"},
                    TBadCase{"PowerTooLarge", "2^63"}, TBadCase{"ExponentTooLarge", "1e19"},
                    TBadCase{"ProductTooLarge", "2^40*2^40"}, TBadCase{"DigitsTooLarge", "99999999999999999999"},
                    TBadCase{"SignAlone", "+"}, TBadCase{"MissingFactor", "3*"}, TBadCase{"Decimal", "1.5"},
                    TBadCase{"TwoSigns", "+-5"}, TBadCase{"Trailing", "12 rows"},
                    TBadCase{"DecimalNotWhole", "1.25e1"}, TBadCase{"PointWithoutDigits", "1.e3"},
                    TBadCase{"DecimalTooLarge", "9.3e18"}),
    [](const testing::TestParamInfo<TBadCase>& info) { return std::string(info.param.Name); });

// Too large is told apart from malformed, so that the caller can name the
// limit that applies to it (rows stop at 10^18, far below the parser's).
TEST(NumberText, TooLargeIsToldApart) {
  for (const char* text : {"2^63", "1e19", "99999999999999999999", "2^40*2^40", "9.3e18"}) {
    const TNumberText t = ParseNumberText(text);
    EXPECT_FALSE(t.Ok) << text;
    EXPECT_TRUE(t.TooLarge) << text;
  }
  for (const char* text : {"abc", "1.5", "1,23", "3*"}) {
    const TNumberText t = ParseNumberText(text);
    EXPECT_FALSE(t.Ok) << text;
    EXPECT_FALSE(t.TooLarge) << text;
  }
  EXPECT_EQ(ParseNumberText("1.25e1").Error, "1.25e1 is not a whole number");
}

// Every decimal spelling of a whole number reads as that number: the point
// moved left by s digits and the exponent raised by s, with or without
// zeros after the digits; one exponent less is no whole number (unless the
// last digit is 0).
TEST(NumberText, DecimalsOfWholeNumbersReadAsTheNumber) {
  for (const std::uint64_t v : {7ULL, 1500ULL, 123456789ULL, 1000000000000000000ULL, 999999999999999999ULL,
                                9223372036854775807ULL}) {
    const std::string digits = std::to_string(v);
    for (std::size_t shift = 1; shift < digits.size(); ++shift) {
      const std::string point = digits.substr(0, digits.size() - shift) + "." + digits.substr(digits.size() - shift);
      for (const std::string& text : {point + "e" + std::to_string(shift), point + "000e" + std::to_string(shift)}) {
        const TNumberText t = ParseNumberText(text);
        ASSERT_TRUE(t.Ok) << text << ": " << t.Error;
        EXPECT_EQ(t.Value, v) << text;
      }
      if (digits.back() != '0') {
        EXPECT_FALSE(ParseNumberText(point + "e" + std::to_string(shift - 1)).Ok) << point;
      }
    }
  }
}

TEST(NumberText, StepsApplyWithinBounds) {
  std::uint64_t r = 0;
  EXPECT_TRUE(ParseNumberText("+5000").ApplyTo(1000, r));
  EXPECT_EQ(r, 6000U);
  EXPECT_TRUE(ParseNumberText("-1e3").ApplyTo(1000, r));
  EXPECT_EQ(r, 0U);
  EXPECT_FALSE(ParseNumberText("-1001").ApplyTo(1000, r));
  EXPECT_FALSE(ParseNumberText("+1").ApplyTo(TNumberText::kMaxValue, r));
  EXPECT_TRUE(ParseNumberText("42").ApplyTo(7, r));
  EXPECT_EQ(r, 42U);
}

// ---------------------------------------------------------- number theory

TUint128 Binomial(unsigned n, unsigned k) {
  TUint128 c = 1;
  for (unsigned i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

int ExactValuation(TUint128 v, unsigned p) {
  int e = 0;
  while (v % p == 0) {
    v /= p;
    ++e;
  }
  return e;
}

TEST(NumberTheory, KummerCarriesAreTheExponentOfExactBinomials) {
  // C(n, k) is exact in 128 bits for n <= 120.
  for (unsigned p : {2U, 3U, 5U, 7U, 11U, 97U}) {
    for (unsigned n = 0; n <= 120; ++n) {
      for (unsigned k = 0; k <= n; ++k) {
        ASSERT_EQ(KummerCarries(n, k, p), ExactValuation(Binomial(n, k), p)) << "p " << p << " C(" << n << "," << k << ")";
      }
    }
  }
}

TEST(NumberTheory, FineCountsTheNonZeroEntriesOfPlainRows) {
  for (int p : {2, 3, 5, 7, 13}) {
    TPlainRows rows;
    rows.Start(400);
    for (int n = 0; n < 400; ++n) {
      if (n > 0) rows.Advance(n, 1, 1, 0, p, false);
      std::uint64_t nonZero = 0;
      for (const std::int32_t v : rows.Row()) nonZero += v != 0 ? 1 : 0;
      ASSERT_EQ(FineCount(static_cast<std::uint64_t>(n), static_cast<std::uint32_t>(p)), nonZero) << "p " << p << " n " << n;
    }
  }
  // Deep down, by hand: 10^18 has 24 bits set, so 2^24 odd entries (Glaisher).
  EXPECT_EQ(FineCount(1000000000000000000ULL, 2), 1ULL << 24);
  // 3^38 has one digit 1: two entries not divisible by 3.
  EXPECT_EQ(FineCount(1350851717672992089ULL, 3), 2U);
}

TEST(NumberTheory, PrimesAndDigits) {
  EXPECT_EQ(PrimeFactors(10000), (std::vector<std::uint32_t>{2, 5}));
  EXPECT_EQ(PrimeFactors(9973), (std::vector<std::uint32_t>{9973}));
  EXPECT_EQ(PrimeFactors(30030), (std::vector<std::uint32_t>{2, 3, 5, 7, 11, 13}));
  EXPECT_TRUE(PrimeFactors(1).empty());
  EXPECT_EQ(BaseDigits(10, 2), "1010");
  EXPECT_EQ(BaseDigits(0, 7), "0");
  EXPECT_EQ(BaseDigits(9973 * 2 + 12, 9973), "2[12]");
  EXPECT_EQ(Valuation(48, 2), 4);
  EXPECT_EQ(Valuation(0, 2), -1);
}

// ------------------------------------------------------------- navigation

TEST(ExploreView, WholeTriangleStartsAtTheApex) {
  const TExploreView v = TExploreView::Whole(128, 592, 506);
  const TTriangleView t = v.View();
  std::uint64_t n = 99, k = 99;
  ASSERT_TRUE(t.RowAt(0, n));
  EXPECT_EQ(n, 0U);
  EXPECT_TRUE(t.EntryAt(t.Width() / 2, 0, k));
  EXPECT_EQ(k, 0U);
  // Row 127 lies within the picture, entries 0 and 127 of it too.
  bool sawLast = false, sawLeft = false, sawRight = false;
  for (int y = 0; y < t.Height(); ++y) {
    if (t.RowAt(y, n) && n == 127) {
      sawLast = true;
      for (int x = 0; x < t.Width(); ++x) {
        if (t.EntryAt(x, n, k)) {
          sawLeft |= k == 0;
          sawRight |= k == 127;
        }
      }
    }
  }
  EXPECT_TRUE(sawLast && sawLeft && sawRight);
}

struct TZoomCase {
  const char* Name;
  std::uint64_t Row;
  int X, Y;
  std::uint64_t Num, Den;
};

class ExploreZoom : public testing::TestWithParam<TZoomCase> {};

// The cell under the pointer stays under it (zooming in by any factor keeps
// it exactly; at depth too).
TEST_P(ExploreZoom, KeepsTheCellUnderThePointer) {
  const TZoomCase& c = GetParam();
  TExploreView v = TExploreView::Whole(128, 592, 506);
  v.CentreOn(c.Row, c.Row / 3);
  std::uint64_t n0 = 0, k0 = 0;
  ASSERT_TRUE(v.View().RowAt(c.Y, n0));
  ASSERT_TRUE(v.View().EntryAt(c.X, n0, k0));
  v.ZoomAbout(c.X, c.Y, c.Num, c.Den);
  std::uint64_t n1 = 0, k1 = 0;
  ASSERT_TRUE(v.View().RowAt(c.Y, n1));
  ASSERT_TRUE(v.View().EntryAt(c.X, n1, k1));
  EXPECT_EQ(n1, n0);
  EXPECT_EQ(k1, k0);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ExploreZoom,
    testing::Values(TZoomCase{"NearTheApexByTwo", 64, 300, 100, 1, 2}, TZoomCase{"WheelNotchIn", 64, 280, 300, 4, 5},
                    TZoomCase{"AtRow1e12", 1000000000000ULL, 411, 37, 1, 2},
                    TZoomCase{"AtRow1e18ByFour", 999999999999999000ULL, 10, 200, 1, 4},
                    TZoomCase{"MagnifiedFurther", 1000000ULL, 295, 253, 1, 8}),
    [](const testing::TestParamInfo<TZoomCase>& info) { return std::string(info.param.Name); });

TEST(ExploreView, PanThereAndBackIsExact) {
  TExploreView v = TExploreView::Whole(128, 592, 506);
  v.CentreOn(123456789012ULL, 61728394506ULL);
  v.ZoomAbout(0, 0, 1, 8);  // magnified: rows move only every few pixels
  const TExploreView start = v;
  for (int i = 0; i < 7; ++i) v.Pan(3, -5);
  for (int i = 0; i < 7; ++i) v.Pan(-3, 5);
  EXPECT_EQ(v, start);
  v.Pan(40, 80);
  // 80 pixels at Num / Den rows a pixel move the top edge by exactly 80 Num / Den
  // rows: whole rows and a part of one, 0 ... Den - 1.
  const TRatio s = v.Scale();
  EXPECT_LT(v.RowPart(), s.Den);
  __extension__ typedef __int128 i128;
  EXPECT_TRUE(static_cast<i128>(v.TopRow()) * s.Den + v.RowPart() ==
              static_cast<i128>(start.TopRow()) * s.Den + start.RowPart() - 80 * static_cast<i128>(s.Num));
}

TEST(ExploreView, StaysAtRow1e18AndOverTheRightEdge) {
  TExploreView v = TExploreView::Whole(128, 592, 506);
  v.CentreOn(TExploreView::kMaxRow, TExploreView::kMaxRow);
  EXPECT_EQ(v.CentreRow(), TExploreView::kMaxRow);
  EXPECT_EQ(v.CentreEntry(), TExploreView::kMaxRow);
  // Dragging further down and right stops there.
  for (int i = 0; i < 50; ++i) v.Pan(-500, -500);
  EXPECT_EQ(v.CentreRow(), TExploreView::kMaxRow);
  EXPECT_EQ(v.CentreEntry(), TExploreView::kMaxRow);
  // Below the middle the lines show no row.
  std::uint64_t n = 0;
  EXPECT_FALSE(v.View().RowAt(v.Height() - 1, n));
  // Zooming out as far as it goes keeps the middle on the triangle.
  for (int i = 0; i < 200; ++i) v.ZoomAbout(v.Width() - 1, v.Height() - 1, 2, 1);
  EXPECT_LE(v.CentreRow(), TExploreView::kMaxRow);
  EXPECT_LE(v.CentreEntry(), v.CentreRow());
}

// Rows 10^12 ... 10^12 + 505 whole, 10^12 + 506 entries across 592 pixels
// and 506 rows down 506: the explorer takes the view as it is and keeps its
// aspect while it zooms.
TEST(ExploreView, CellsThatAreNotSquareStaySo) {
  const TTriangleView flat = TTriangleView::OfRows(1000000000000ULL, 1000000000505ULL, 592, 506);
  TExploreView v = TExploreView::Of(flat);
  ASSERT_EQ(v.View(), flat);
  EXPECT_FALSE(v.SquareCells());
  const auto aspect = [](const TExploreView& e) {
    return TRatio::Of(e.UScale().Num * e.Scale().Den, e.UScale().Den * e.Scale().Num);
  };
  // 2 (10^12 + 506) / 592 half cells a pixel over one row a pixel.
  const TRatio given = aspect(v);
  EXPECT_EQ(given, TRatio::Of(2000000001012ULL, 592));
  // A view off to one side of the triangle opens as it is too (its first
  // move brings it back over the triangle).
  const TTriangleView aside = TTriangleView::OfRegion(0, 1000, 0, 10, 300, 200);
  EXPECT_EQ(TExploreView::Of(aside).View(), aside);
  // In by 1/2 and 4/5 about a pixel: the cell under it stays, the aspect too.
  for (const auto& [num, den] : {std::pair<std::uint64_t, std::uint64_t>{1, 2}, {4, 5}, {5, 4}, {2, 1}}) {
    std::uint64_t n0 = 0, k0 = 0, n1 = 0, k1 = 0;
    ASSERT_TRUE(v.View().RowAt(300, n0));
    ASSERT_TRUE(v.View().EntryAt(123, n0, k0));
    v.ZoomAbout(123, 300, num, den);
    ASSERT_TRUE(v.View().RowAt(300, n1));
    ASSERT_TRUE(v.View().EntryAt(123, n1, k1));
    if (num < den) {
      EXPECT_EQ(n1, n0);
      EXPECT_EQ(k1, k0);
    }
    EXPECT_EQ(aspect(v), given) << num << "/" << den;
  }
  // Out as far as it goes (the half cells across reach their bound first,
  // the rows follow by the same factor) and back in: the aspect is the one
  // given, to the rounding of each scale to 1 / kScaleDen.
  const auto near = [&](const TExploreView& e) {
    const auto over = [](TRatio r) { return static_cast<double>(r.Num) / static_cast<double>(r.Den); };
    const double a = over(e.UScale()) / over(e.Scale());
    const double g = static_cast<double>(given.Num) / static_cast<double>(given.Den);
    return std::abs(a / g - 1) < 1e-6;
  };
  for (int i = 0; i < 80; ++i) v.ZoomAbout(296, 253, 2, 1);
  EXPECT_TRUE(near(v));
  EXPECT_EQ(v.UScale(), TRatio::Of(4 * (TExploreView::kMaxRow + 1), 296));
  for (int i = 0; i < 80; ++i) v.ZoomAbout(296, 253, 1, 2);
  EXPECT_TRUE(near(v));
  EXPECT_EQ(v.Scale(), (TRatio{1, TExploreView::kMaxMagnification}));
  // A drag across the width moves the left edge by the width's half cells, whole.
  TExploreView dragged = TExploreView::Of(flat);
  dragged.Pan(-100, 0);
  EXPECT_EQ(dragged.LeftU(), flat.LeftU() + static_cast<std::int64_t>(100 * 2000000001012ULL / 592));
  EXPECT_EQ(dragged.TopRow(), flat.TopRow());
  // Home: square cells again.
  EXPECT_TRUE(TExploreView::Whole(128, 592, 506).SquareCells());
}

TEST(ExploreView, FrameShowsTheRectangle) {
  // 1000001 / 500 = 2000.002 rows a pixel: lines 100 ... 150 cover rows
  // 200000.2 ... 300000.3, which the framed view shows over its 500 lines,
  // 200 rows a line, line 0 centred on row 200100.
  TExploreView v = TExploreView::Whole(1000000, 600, 500);
  ASSERT_EQ(v.Scale(), (TRatio{1000001, 500}));
  v.Frame(200, 100, 260, 150);  // 60 x 50: the height is the tighter
  const TTriangleView after = v.View();
  std::uint64_t n0 = 0, n1 = 0;
  after.RowAt(0, n0);
  after.RowAt(after.Height() - 1, n1);
  EXPECT_EQ(v.Scale(), (TRatio{1000001, 5000}));
  EXPECT_NEAR(static_cast<double>(n0), 200100.0, 2.0);
  EXPECT_NEAR(static_cast<double>(n1), 299900.0, 2.0);
}

// Square cells stay exactly square (twice as many half cells across a pixel
// as rows down it, compared in whole numbers) through every move, also where
// a scale is rounded or meets its bound; cells of another shape given (as a
// location gives them) keep it as exactly.
struct TSquareCase {
  const char* Name;
  TRatio Rows, U;  // the scales given at the start; {0, 0}: the whole triangle, square cells
  int Width, Height;
  int ZoomsIn;          // double clicks (by 2) first
  int WheelNotchesIn;   // then notches of 4/5
  int WheelNotchesOut;  // then notches of 5/4
  bool FrameAfter;      // then frame a rectangle
  int ResizeWidth;      // then resize (0: not)
};

class ExploreSquareCells : public testing::TestWithParam<TSquareCase> {};

TUint128 Gcd(TUint128 a, TUint128 b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

// Half cells across a pixel per row down it, in lowest terms.
std::pair<TUint128, TUint128> Aspect(const TExploreView& v) {
  const TUint128 num = TUint128{v.UScale().Num} * v.Scale().Den, den = TUint128{v.UScale().Den} * v.Scale().Num;
  const TUint128 g = Gcd(num, den);
  return {num / g, den / g};
}

TEST_P(ExploreSquareCells, StaySquare) {
  const TSquareCase& c = GetParam();
  TExploreView v = TExploreView::Whole(128, c.Width, c.Height);
  if (c.Rows.Num != 0) v = TExploreView::Of(123456789012ULL, -1000, c.Rows, c.U, c.Width, c.Height);
  v.CentreOn(123456789012ULL, 61728394506ULL);
  ASSERT_EQ(v.SquareCells(), c.Rows.Num == 0);
  const auto given = Aspect(v);
  for (int i = 0; i < c.ZoomsIn; ++i) v.ZoomAbout(c.Width / 3, c.Height / 3, 1, 2);
  for (int i = 0; i < c.WheelNotchesIn; ++i) v.ZoomAbout(c.Width / 2 + 17, c.Height / 2 - 9, 4, 5);
  for (int i = 0; i < c.WheelNotchesOut; ++i) v.ZoomAbout(c.Width - 1, c.Height - 1, 5, 4);
  if (c.FrameAfter) v.Frame(20, 30, 144, 123);
  if (c.ResizeWidth != 0) v.Resize(c.ResizeWidth, c.Height + 37);
  const TRatio rows = v.Scale(), u = v.UScale();
  EXPECT_TRUE(Aspect(v) == given) << "rows " << rows.Num << "/" << rows.Den << ", half cells " << u.Num << "/" << u.Den;
  EXPECT_EQ(v.SquareCells(), c.Rows.Num == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ExploreSquareCells,
    testing::Values(TSquareCase{"FrameInAZoomedView", {0, 0}, {0, 0}, 592, 506, 0, 6, 0, true, 0},
                    TSquareCase{"FrameWhenMagnified", {0, 0}, {0, 0}, 592, 506, 4, 6, 0, true, 0},
                    TSquareCase{"WheelOutToTheLimit", {0, 0}, {0, 0}, 592, 506, 0, 0, 400, false, 0},
                    TSquareCase{"WheelOutToTheLimitInAWideView", {0, 0}, {0, 0}, 1400, 300, 0, 0, 400, false, 0},
                    TSquareCase{"WheelInThenOutToTheLimit", {0, 0}, {0, 0}, 640, 480, 0, 5, 400, false, 0},
                    TSquareCase{"ResizedAtTheLimit", {0, 0}, {0, 0}, 592, 506, 0, 0, 400, false, 977},
                    TSquareCase{"FrameAtTheLimit", {0, 0}, {0, 0}, 592, 506, 0, 0, 400, true, 0},
                    TSquareCase{"GivenShapeFramedInAZoomedView", {3, 7}, {40, 3}, 592, 506, 0, 6, 0, true, 0},
                    TSquareCase{"GivenShapeWheeledOutToTheLimit", {3, 7}, {40, 3}, 592, 506, 0, 0, 400, false, 0},
                    TSquareCase{"GivenShapeMagnifiedToTheLimit", {3, 7}, {40, 3}, 592, 506, 30, 0, 0, true, 0}),
    [](const testing::TestParamInfo<TSquareCase>& info) { return std::string(info.param.Name); });

// B near the deepest row: the block's top row is a multiple of its size and
// at the top of the view, even where the block reaches past row 10^18.
struct TDeepBlockCase {
  const char* Name;
  std::uint32_t Prime;
  std::uint64_t Row;
  int ZoomsOut;
};

class ExploreDeepBlock : public testing::TestWithParam<TDeepBlockCase> {};

TEST_P(ExploreDeepBlock, IsAlignedToItsSize) {
  const TDeepBlockCase& c = GetParam();
  TExploreView v = TExploreView::Whole(128, 592, 506);
  v.CentreOn(c.Row, c.Row / 2);
  for (int i = 0; i < c.ZoomsOut; ++i) v.ZoomAbout(296, 253, 2, 1);
  const std::uint64_t centre = v.CentreRow();
  const TExploreView::TBlock b = v.SnapToBlock(c.Prime);
  EXPECT_EQ(b.Row % b.Size, 0U);
  EXPECT_EQ(b.Entry % b.Size, 0U);
  EXPECT_LE(b.Row, centre);
  EXPECT_GT(b.Row + b.Size, centre);
  // The block's top cell at the top of the view, its middle (U = 2 Entry -
  // Row + 1) within a pixel of the view's middle.
  EXPECT_EQ(v.TopRow(), b.Row);
  const std::int64_t middle = static_cast<std::int64_t>(2 * b.Entry) - static_cast<std::int64_t>(b.Row) + 1;
  const auto pixelU = static_cast<std::int64_t>(v.UScale().Num / v.UScale().Den + 1);
  EXPECT_LE(std::abs(v.CentreU() - middle), pixelU);
}

INSTANTIATE_TEST_SUITE_P(
    NearRow1e18, ExploreDeepBlock,
    testing::Values(TDeepBlockCase{"TwoAtTheDeepestRow", 2, 1000000000000000000ULL, 0},
                    TDeepBlockCase{"TwoAtTheDeepestRowZoomedOut", 2, 1000000000000000000ULL, 12},
                    TDeepBlockCase{"ThreeJustAboveTheDeepestRow", 3, 999999999999999990ULL, 3},
                    TDeepBlockCase{"FiveAtTheDeepestRowZoomedOut", 5, 1000000000000000000ULL, 20},
                    TDeepBlockCase{"SevenNearTheDeepestRow", 7, 999999999999990000ULL, 6}),
    [](const testing::TestParamInfo<TDeepBlockCase>& info) { return std::string(info.param.Name); });

// Lucas: the block of p^j rows from (a p^j, b p^j) is C(a, b) times the top
// p^j rows, mod p; the snapped view must show exactly that block.
TEST(ExploreView, SnappedBlockRepeatsTheTopOfTheTriangle) {
  for (std::uint32_t p : {2U, 3U, 7U}) {
    TExploreSettings s;
    s.Recipe.Rule.Modulus = static_cast<std::int32_t>(p);
    s.Recipe.Coloring = TExploreColoring::Residue;
    s.Recipe.Colors = ColorTableOfDrawing(s.Recipe.Rule.Modulus, 1, true);
    TViewPainter painter(s);
    TExploreView deep = TExploreView::Whole(128, 300, 300);
    deep.CentreOn(123456789123456ULL, 0);  // C(a, 0) = 1: a block that is not 0
    const TExploreView::TBlock snapped = deep.SnapToBlock(p);
    const TTriangleView block = deep.View();
    const std::uint64_t size = snapped.Size;
    std::uint64_t power = 1;
    while (power < size) power *= p;
    ASSERT_EQ(power, size);
    ASSERT_GE(size, 128U);  // more rows than the view showed
    ASSERT_EQ(snapped.Row % size, 0U);
    ASSERT_EQ(snapped.Entry % size, 0U);
    // The block's rows lie 123456789123456 rows down; the middle cell within it.
    ASSERT_LE(snapped.Row, 123456789123456ULL);
    ASSERT_GT(snapped.Row + size, 123456789123456ULL);
    // The same picture of rows 0 ... size-1, shifted by the block's corner.
    const TTriangleView top = TTriangleView::OfScale(0, block.LeftU() - static_cast<std::int64_t>(2 * snapped.Entry) +
                                                            static_cast<std::int64_t>(snapped.Row),
                                                     deep.Scale(), block.Width(), block.Height());
    ASSERT_EQ(block.TopRow(), snapped.Row);
    TExploreImage deepImage, topImage;
    painter.Paint(block, 1, deepImage, nullptr);
    painter.Paint(top, 1, topImage, nullptr);
    const std::int32_t c = painter.Value(snapped.Row / size, snapped.Entry / size);
    ASSERT_NE(c, 0);
    int compared = 0;
    for (std::size_t i = 0; i < deepImage.Values.size(); ++i) {
      const std::int32_t t = topImage.Values[i];
      if (t == TExploreImage::kNoCell) continue;
      // Within the block: rows below the apex, entries from b p^j on, up to p^j rows.
      const int y = static_cast<int>(i) / block.Width();
      std::uint64_t n = 0, k = 0;
      if (!top.RowAt(y, n) || n >= size || !top.EntryAt(static_cast<int>(i) % block.Width(), n, k)) continue;
      ASSERT_EQ(deepImage.Values[i], static_cast<std::int32_t>((static_cast<std::int64_t>(t) * c) % p)) << "p " << p;
      ++compared;
    }
    EXPECT_GT(compared, 10000);
  }
}

// ---------------------------------------------------------------- painter

TExploreSettings SettingsOf(std::int32_t m, std::int32_t K = 1, std::int32_t L = 1, std::int32_t M = 0,
                            bool lock = false) {
  TExploreSettings s;
  s.Recipe.Rule.Modulus = m;
  s.Recipe.Rule.K = K;
  s.Recipe.Rule.L = L;
  s.Recipe.Rule.M = M;
  s.Recipe.LockOnes = lock;
  s.Recipe.Coloring = TExploreColoring::Residue;
  s.Recipe.Colors = ColorTableOfDrawing(m, 1, false);
  return s;
}

// Pascal's rule deep down: with cells magnified, line pairs of rows n and
// n + 1 hold C(n+1, k) = C(n, k-1) + C(n, k) mod m.
TEST(ViewPainter, DeepPixelsFollowPascalsRule) {
  for (const std::uint64_t row : {1000000000000ULL, 1000000000000000000ULL - 100}) {
    for (std::int32_t m : {10000, 9973, 2}) {
      TViewPainter painter(SettingsOf(m));
      TExploreView v = TExploreView::Whole(128, 400, 200);
      v.CentreOn(row, row / 2 + 17);
      v.ZoomAbout(0, 0, 1, 32);  // 1/8 cell a pixel
      const TTriangleView t = v.View();
      TExploreImage image;
      painter.Paint(t, 1, image, nullptr);
      int checked = 0;
      for (int y = 0; y + 1 < t.Height(); ++y) {
        std::uint64_t n = 0, n1 = 0;
        if (!t.RowAt(y, n) || !t.RowAt(y + 1, n1) || n1 != n + 1) continue;
        std::vector<std::int32_t> above(static_cast<std::size_t>(t.Width()));
        // Values of row n at entries k-1 and k, found along line y.
        for (int x = 0; x < t.Width(); ++x) {
          std::uint64_t k = 0;
          if (!t.EntryAt(x, n1, k) || k == 0) continue;
          std::int32_t left = -1, right = -1;
          for (int xx = 0; xx < t.Width(); ++xx) {
            std::uint64_t kk = 0;
            if (!t.EntryAt(xx, n, kk)) continue;
            const std::int32_t val = image.Values[static_cast<std::size_t>(y * t.Width() + xx)];
            if (kk == k - 1) left = val;
            if (kk == k) right = val;
          }
          if (left < 0 || right < 0) continue;
          ASSERT_EQ(image.Values[static_cast<std::size_t>((y + 1) * t.Width() + x)], (left + right) % m)
              << "m " << m << " row " << n1 << " entry " << k;
          ++checked;
        }
      }
      EXPECT_GT(checked, 100);
    }
  }
}

// Kummer deep down: under a prime p a cell is 0 exactly when adding k and
// n - k in base p carries.
TEST(ViewPainter, DeepZerosAreWhereKummerCarries) {
  for (std::uint32_t p : {2U, 9973U}) {
    TViewPainter painter(SettingsOf(static_cast<std::int32_t>(p)));
    TExploreView v = TExploreView::Whole(128, 300, 200);
    v.CentreOn(999999999999999999ULL, 400000000000000000ULL);
    const TTriangleView t = v.View();
    TExploreImage image;
    painter.Paint(t, 1, image, nullptr);
    for (int y = 0; y < t.Height(); ++y) {
      std::uint64_t n = 0;
      if (!t.RowAt(y, n)) continue;
      for (int x = 0; x < t.Width(); ++x) {
        std::uint64_t k = 0;
        if (!t.EntryAt(x, n, k)) continue;
        ASSERT_EQ(image.Values[static_cast<std::size_t>(y * t.Width() + x)] == 0, KummerCarries(n, k, p) > 0);
      }
    }
  }
}

// Rules with no closed form, row by row, against the plain loop; and a later
// view further down goes on from the rows already computed.
TEST(ViewPainter, RowByRowRulesEqualThePlainRows) {
  const TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  TViewPainter painter(s);
  ASSERT_FALSE(painter.Direct());
  TWorkers workers(4);
  for (const std::uint64_t top : {0ULL, 150ULL, 40ULL}) {
    const TTriangleView t = TTriangleView::OfScale(top, -300, TRatio{1, 1}, 320, 200);
    TExploreImage image;
    painter.Paint(t, 1, image, &workers);
    TPlainRows plain;
    plain.Start(400);
    std::uint64_t at = 0;
    for (int y = 0; y < t.Height(); ++y) {
      std::uint64_t n = 0;
      ASSERT_TRUE(t.RowAt(y, n));
      while (at < n) {
        ++at;
        plain.Advance(static_cast<int>(at), s.Recipe.Rule.K, s.Recipe.Rule.L, s.Recipe.Rule.M, s.Recipe.Rule.Modulus,
                      s.Recipe.LockOnes);
      }
      for (int x = 0; x < t.Width(); ++x) {
        std::uint64_t k = 0;
        const std::int32_t got = image.Values[static_cast<std::size_t>(y * t.Width() + x)];
        if (!t.EntryAt(x, n, k)) {
          ASSERT_EQ(got, TExploreImage::kNoCell);
        } else {
          ASSERT_EQ(got, plain.Row()[k]) << "row " << n << " entry " << k;
        }
      }
    }
  }
}

// The plain row loop's picture of each view (values only), from row 0 in one
// pass over the rows all of them show: lines past maxRow are not computed.
std::vector<std::vector<std::int32_t>> PlainPictures(const std::vector<TTriangleView>& views,
                                                     const TExploreSettings& s, std::uint64_t maxRow) {
  struct TLine {
    std::uint64_t Row;
    std::size_t View;
    int Y;
  };
  std::vector<TLine> lines;
  std::vector<std::vector<std::int32_t>> pictures;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const TTriangleView& t = views[i];
    pictures.emplace_back(static_cast<std::size_t>(t.Width()) * static_cast<std::size_t>(t.Height()),
                          TExploreImage::kNoCell);
    for (int y = 0; y < t.Height(); ++y) {
      std::uint64_t n = 0;
      if (!t.RowAt(y, n)) continue;
      if (n > maxRow) {
        std::fill_n(pictures[i].begin() + static_cast<std::ptrdiff_t>(y) * t.Width(), t.Width(),
                    TExploreImage::kNotComputed);
      } else {
        lines.push_back({n, i, y});
      }
    }
  }
  std::sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) { return a.Row < b.Row; });
  TPlainRows plain;
  plain.Start(static_cast<int>(maxRow) + 1);
  std::uint64_t at = 0;
  for (const TLine& line : lines) {
    while (at < line.Row) {
      ++at;
      plain.Advance(static_cast<int>(at), s.Recipe.Rule.K, s.Recipe.Rule.L, s.Recipe.Rule.M, s.Recipe.Rule.Modulus,
                    s.Recipe.LockOnes);
    }
    const TTriangleView& t = views[line.View];
    for (int x = 0; x < t.Width(); ++x) {
      std::uint64_t k = 0;
      if (t.EntryAt(x, line.Row, k)) {
        pictures[line.View][static_cast<std::size_t>(line.Y) * static_cast<std::size_t>(t.Width()) +
                            static_cast<std::size_t>(x)] = plain.Row()[k];
      }
    }
  }
  return pictures;
}

// Deep down, after pans up and down, zooms out and in and a return to the
// first view: each picture equals the plain loop's from row 0, and none but
// the first computes the rows above it again: at most its own rows and the
// stretch from the checkpoint above them.
TEST(ViewPainter, RowByRowViewsKeepTheirRowsThroughPansAndZooms) {
  TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  s.MaxRowByRow = 30000;
  TViewPainter painter(s);
  ASSERT_NE(painter.Rows(), nullptr);
  TWorkers workers(4);
  TExploreView v = TExploreView::Whole(128, 240, 160);
  v.CentreOn(25000, 12000);
  std::vector<TTriangleView> views{v.View()};
  v.Pan(0, 150);  // up
  views.push_back(v.View());
  for (int i = 0; i < 6; ++i) v.ZoomAbout(v.Width() / 2, v.Height() / 2, 2, 1);  // out: 64 times the rows
  views.push_back(v.View());
  for (int i = 0; i < 6; ++i) v.ZoomAbout(v.Width() / 2, v.Height() / 2, 1, 2);
  v.Pan(30, -400);  // down and to the side
  views.push_back(v.View());
  views.push_back(views.front());  // back
  const auto expected = PlainPictures(views, s, s.MaxRowByRow);
  for (std::size_t i = 0; i < views.size(); ++i) {
    const TTriangleView& t = views[i];
    std::uint64_t first = 0, last = 0;
    for (int y = t.Height() - 1; y >= 0; --y) {
      if (t.RowAt(y, first) && first <= s.MaxRowByRow) last = std::max(last, first);
    }
    const std::uint64_t before = painter.Rows()->RowsComputed();
    TExploreImage image;
    ASSERT_TRUE(painter.Paint(t, 1, image, &workers));
    ASSERT_EQ(image.Values, expected[i]) << "view " << i;
    if (i > 0) {
      EXPECT_LE(painter.Rows()->RowsComputed() - before, last - first + TRowCheckpoints::kDefaultSpacing)
          << "view " << i << ", rows " << first << " - " << last;
    }
  }
}

// Other colours of the same rule keep its rows: a painter made from another
// one's rows starts from them.
TEST(ViewPainter, ColoursOfTheSameRuleKeepItsRows) {
  TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  s.MaxRowByRow = 10000;
  TViewPainter painter(s);
  const TTriangleView deep = TTriangleView::OfScale(9000, -300, TRatio{1, 1}, 300, 100);
  TExploreImage image;
  ASSERT_TRUE(painter.Paint(deep, 1, image, nullptr));
  TExploreSettings other = s;
  other.Recipe.Coloring = TExploreColoring::Divisibility;
  TViewPainter recoloured(other, painter.SharedRows());
  EXPECT_EQ(recoloured.Rows(), painter.Rows());
  TExploreSettings otherRule = s;
  otherRule.Recipe.Rule.M = 3;
  TViewPainter another(otherRule, painter.SharedRows());
  EXPECT_NE(another.Rows(), painter.Rows());
  EXPECT_FALSE(another.Rows()->Started());
}

// A cancelled painting of a deep row-by-row view stops within the first
// block of the rows above it.
TEST(ViewPainter, CancelStopsTheRowsAboveTheView) {
  const TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  TViewPainter painter(s);
  const std::atomic<bool> cancel{true};
  TExploreImage image;
  EXPECT_FALSE(painter.Paint(TTriangleView::OfScale(2000000, -200, TRatio{1, 1}, 200, 100), 1, image, nullptr, &cancel));
  EXPECT_LE(painter.Rows()->RowsComputed(), static_cast<std::uint64_t>(TCheckpointedRows::kBlockRows));
}

TEST(ViewPainter, ThreadsAndCoarsePassAgreeWithOneThread) {
  TViewPainter painter(SettingsOf(10000));
  TExploreView v = TExploreView::Whole(128, 592, 506);
  v.CentreOn(1000000000000ULL, 500000000000ULL);
  const TTriangleView t = v.View();
  TExploreImage one, many, coarse;
  painter.Paint(t, 1, one, nullptr);
  TWorkers workers(8);
  painter.Paint(t, 1, many, &workers);
  EXPECT_EQ(one.Pixels, many.Pixels);
  EXPECT_EQ(one.Values, many.Values);
  painter.Paint(t, TFrameRenderer::kCoarseStep, coarse, &workers);
  for (int y = 0; y < t.Height(); y += TFrameRenderer::kCoarseStep) {
    for (int x = 0; x < t.Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y * t.Width() + x);
      ASSERT_EQ(coarse.Values[i], one.Values[i]);
    }
  }
}

TEST(ViewPainter, ValuationColoursCountCarries) {
  TExploreSettings s = SettingsOf(12);
  s.Recipe.Coloring = TExploreColoring::Valuation;
  s.Recipe.Prime = 2;
  TViewPainter painter(s);
  // C(12, 4) = 495 is odd; C(12, 2) = 66 has one 2; C(8, 4) = 70 one 2, C(16, 8) = 12870 one 2,
  // C(12, 6) = 924 = 4 * 231: two.
  EXPECT_EQ(painter.ColorIndex(12, 4, painter.Value(12, 4)), 0);
  EXPECT_EQ(painter.ColorIndex(12, 2, painter.Value(12, 2)), 1);
  EXPECT_EQ(painter.ColorIndex(12, 6, painter.Value(12, 6)), 2);
  // Deep down the carries go on beyond the exponent of 2 in 12, each its own colour.
  EXPECT_EQ(painter.ColorIndex(1ULL << 40, 1, painter.Value(1ULL << 40, 1)), 40);
}

// The window's table under modulus 4 with colour 0 black has black past colour 3: exponents 0, 4
// and 5 of C(n, k) (C(12, 4) = 495 odd, C(16, 1) = 2^4, C(32, 1) = 2^5) all took black.
TEST(ViewPainter, EveryValuationHasAColourOfItsOwn) {
  TExploreSettings s = SettingsOf(4);
  s.Recipe.Coloring = TExploreColoring::Valuation;
  s.Recipe.Prime = 2;
  s.Recipe.Colors = ColorTableOfDrawing(4, 1, true);
  s.Recipe.Colors.resize(24, clBlack);
  BlackenColorZero(s.Recipe.Colors);
  const TViewPainter painter(s);
  const std::uint32_t odd = painter.PixelFor(12, 4, painter.Value(12, 4));
  const std::uint32_t four = painter.PixelFor(16, 1, painter.Value(16, 1));
  const std::uint32_t five = painter.PixelFor(32, 1, painter.Value(32, 1));
  EXPECT_EQ(odd, PixelOf(clBlack));
  EXPECT_NE(four, odd);
  EXPECT_NE(five, odd);
  EXPECT_NE(five, four);
  // Row 2^59 has 59 carries at entry 1 and still a colour unlike the others.
  const std::uint64_t deep = 1ULL << 59;
  const std::uint32_t fiftyNine = painter.PixelFor(deep, 1, painter.Value(deep, 1));
  for (const std::uint32_t other : {odd, four, five, PixelOf(clWhite)}) EXPECT_NE(fiftyNine, other);
}

// Row n costs n + 1 entries: rows 0 ... 1000 are a quarter of the work of
// rows 0 ... 2000 (half a million entries of two), rows 1000 ... 2000 three
// eighths of rows 1000 ... 3000 (1.5 of 4 million).
TEST(RowProgress, ShareIsOfTheWork) {
  EXPECT_DOUBLE_EQ((TRowProgress{true, 0, 2000, 1000}.Share()), 0.25);
  EXPECT_DOUBLE_EQ((TRowProgress{true, 1000, 3000, 2000}.Share()), 3.0 / 8.0);
  EXPECT_DOUBLE_EQ((TRowProgress{true, 1000, 3000, 1000}.Share()), 0.0);
  EXPECT_DOUBLE_EQ((TRowProgress{true, 1000, 3000, 3000}.Share()), 1.0);
  EXPECT_DOUBLE_EQ((TRowProgress{true, 500, 500, 500}.Share()), 1.0);
}

TEST(CellShare, ExactWhenEveryCellIsAPixel) {
  // Rows 0 ... 7 mod 2 at 1/4 cell a pixel: 36 cells, 2^popcount(n) odd ones each row: 1+2+2+4+2+4+4+8 = 27.
  TViewPainter painter(SettingsOf(2));
  const TTriangleView t = TTriangleView::OfScale(0, -8, TRatio{1, 4}, 80, 32);
  TExploreImage image;
  painter.Paint(t, 1, image, nullptr);
  const TCellShare share = CountViewShare(t, SettingsOf(2), image, nullptr);
  EXPECT_TRUE(share.Exact);
  EXPECT_EQ(CountText(share.Cells), "36");
  EXPECT_EQ(CountText(share.NonZero), "27");
}

TEST(ColorTable, TextRoundTrips) {
  const std::vector<TColor> colors{0x000000, 0x123456, 0xFFFFFF, 0x0000FF};
  const std::string text = FormatColorTable(colors);
  EXPECT_EQ(text, "000000,563412,FFFFFF,FF0000");
  std::vector<TColor> back;
  ASSERT_TRUE(ParseColorTable(text, back));
  EXPECT_EQ(back, colors);
  EXPECT_FALSE(ParseColorTable("12345", back));
  EXPECT_FALSE(ParseColorTable("123456,", back));
}

}  // namespace

namespace {

// Requests in quick succession: views left behind are cancelled or dropped,
// and the last one arrives whole, equal to a painting on this thread.
TEST(FrameRenderer, TheLastRequestArrivesWholeAfterManyCancelled) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::shared_ptr<TFrame> last;
  int delivered = 0;
  constexpr std::uint64_t kRequests = 30;
  {
    TFrameRenderer renderer(4, [&](std::shared_ptr<TFrame> frame) {
      std::lock_guard lock(mutex);
      ++delivered;
      if (frame->Final && frame->Generation == kRequests) last = frame;
      arrived.notify_all();
    });
    const TExploreSettings s = SettingsOf(10000);
    for (std::uint64_t g = 1; g <= kRequests; ++g) {
      TExploreView v = TExploreView::Whole(128, 300, 200);
      v.CentreOn(1000000000000ULL * g, 400000000000ULL * g);
      renderer.Request(g, v.View(), s);
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return last != nullptr; }));
  }
  TExploreView v = TExploreView::Whole(128, 300, 200);
  v.CentreOn(1000000000000ULL * kRequests, 400000000000ULL * kRequests);
  TViewPainter painter(SettingsOf(10000));
  TExploreImage expected;
  painter.Paint(v.View(), 1, expected, nullptr);
  EXPECT_EQ(last->Image.Values, expected.Values);
  EXPECT_EQ(last->Image.Pixels, expected.Pixels);
  EXPECT_LE(delivered, static_cast<int>(2 * kRequests));
}

// The row-by-row path on the render thread, a view further down going on
// from the rows computed for the one before.
TEST(FrameRenderer, RowByRowPicturesGoOnFromTheRowsReached) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::shared_ptr<TFrame>> finals;
  const TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  TFrameRenderer renderer(4, [&](std::shared_ptr<TFrame> frame) {
    std::lock_guard lock(mutex);
    // The pictures, not the copies that bring their share of non-zero cells afterwards.
    if (frame->Final && !frame->Share) finals.push_back(frame);
    arrived.notify_all();
  });
  for (std::uint64_t g = 1; g <= 2; ++g) {
    renderer.Request(g, TTriangleView::OfScale(100 * g, -200, TRatio{1, 1}, 200, 100), s);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return finals.size() == g; }));
  }
  for (const auto& frame : finals) {
    TViewPainter fresh(s);
    TExploreImage expected;
    fresh.Paint(frame->View, 1, expected, nullptr);
    EXPECT_EQ(frame->Image.Values, expected.Values);
  }
}

}  // namespace

namespace {

// Frames a renderer hands over, kept for a test to wait on.
class TFrameLog {
 public:
  TFrameRenderer::TDeliver Deliver() {
    return [this](std::shared_ptr<TFrame> frame) {
      std::lock_guard lock(mutex_);
      frames_.push_back(std::move(frame));
      arrived_.notify_all();
    };
  }
  // The first frame (from the oldest) that `wanted` takes, waiting for it to arrive.
  template <class Wanted>
  std::shared_ptr<TFrame> WaitFor(Wanted&& wanted) {
    std::unique_lock lock(mutex_);
    std::shared_ptr<TFrame> found;
    arrived_.wait_for(lock, std::chrono::seconds(60), [&] {
      for (const auto& f : frames_) {
        if (wanted(*f)) {
          found = f;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<std::shared_ptr<TFrame>> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::shared_ptr<TFrame>> frames_;
};

// A view of rows 2,000,000 and on under a rule without a closed form takes
// every row above it: it says how far the rows have gone while they are
// computed, a new request stops it part way, and the rows it computed stay
// for the next request of the same rule, which resumes from a checkpoint.
TEST(FrameRenderer, NewRequestStopsALongRowByRowComputation) {
  const TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  ASSERT_EQ(s.MaxRowByRow, kMaxRowByRowRow);
  const TTriangleView deep = TTriangleView::OfScale(2000000, -200, TRatio{1, 1}, 200, 100);
  const TTriangleView top = TTriangleView::OfScale(0, -100, TRatio{1, 1}, 200, 100);
  TFrameLog log;
  {
    TFrameRenderer renderer(4, log.Deliver());
    renderer.Request(1, deep, s);
    const auto going = log.WaitFor([](const TFrame& f) {
      return f.Generation == 1 && f.Progress.Active && f.Progress.Row >= 2 * TRowCheckpoints::kDefaultSpacing;
    });
    ASSERT_NE(going, nullptr) << "no progress of the rows above the view";
    EXPECT_EQ(going->Progress.From, 0U);
    EXPECT_EQ(going->Progress.To, 2000099U);
    EXPECT_FALSE(going->Final);
    EXPECT_EQ(going->LinesPainted, 0);
    EXPECT_LT(going->Progress.Share(), 1.0);
    renderer.Request(2, top, s);
    const auto second = log.WaitFor([](const TFrame& f) { return f.Generation == 2 && f.Final; });
    ASSERT_NE(second, nullptr);
    TViewPainter fresh(s);
    TExploreImage expected;
    fresh.Paint(top, 1, expected, nullptr);
    EXPECT_EQ(second->Image.Values, expected.Values);
    // The deep view again: from the deepest checkpoint the first request reached.
    std::uint64_t reached = 0;
    for (const auto& f : log.Frames()) {
      if (f->Generation == 1) reached = std::max(reached, f->Progress.Row);
    }
    renderer.Request(3, deep, s);
    const auto again = log.WaitFor([](const TFrame& f) { return f.Generation == 3 && f.Progress.Active; });
    ASSERT_NE(again, nullptr);
    EXPECT_GE(again->Progress.From, reached / TRowCheckpoints::kDefaultSpacing * TRowCheckpoints::kDefaultSpacing);
    EXPECT_GT(again->Progress.From, 0U);
    // Leaving the renderer stops this one too.
  }
  for (const auto& f : log.Frames()) {
    EXPECT_FALSE(f->Generation != 2 && f->Final) << "generation " << f->Generation << " was finished";
  }
}

// After the final picture its share of non-zero cells follows, in a copy of
// the frame, counted as --stats counts the view's region. Near row 10^6 at 8
// cells a pixel under 2 every cell the pixels show is even, and the share
// over them was 0.00%; over every cell of the region it is 3.96%, counted
// here cell by cell (C(n, k) is odd when the bits of k lie within n's).
TEST(FrameRenderer, TheShareOfNonZeroCellsFollowsThePictureOverEveryCell) {
  const TTriangleView view = TTriangleView::OfScale(1000000, -1004736, TRatio{8, 1}, 592, 506);
  const TExploreSettings s = SettingsOf(2);
  TFrameLog log;
  TFrameRenderer renderer(4, log.Deliver());
  renderer.Request(1, view, s);
  const auto counted = log.WaitFor([](const TFrame& f) { return f.Final && f.Share.has_value(); });
  ASSERT_NE(counted, nullptr);
  const auto picture = log.WaitFor([](const TFrame& f) { return f.Final; });
  EXPECT_FALSE(picture->Share.has_value());
  EXPECT_EQ(counted->Image.Values, picture->Image.Values);
  TCellCount odd = 0;
  TCellCount all = 0;
  for (std::uint64_t n = view.TopRow(); n <= view.LastCoveredRow(); ++n) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (!view.CoveredEntries(n, first, last)) continue;
    for (std::uint64_t k = first; k <= last; ++k) odd += (k & ~n) == 0 ? 1 : 0;
    all += last - first + 1;
  }
  const TCellShare& share = *counted->Share;
  EXPECT_TRUE(share.Exact);
  EXPECT_EQ(CountText(share.NonZero), CountText(odd));
  EXPECT_EQ(CountText(share.Cells), CountText(all));
  EXPECT_EQ(NonZeroShareText(share), "non-zero 3.96% exact, of 13682240 cells");
  const TCellShare stats = NonZeroShare(CountRegionCells(view, s.Recipe.Rule, s.Recipe.LockOnes, nullptr));
  EXPECT_EQ(NonZeroShareText(stats), NonZeroShareText(share));
}


// Deep down, zoomed out under a power of a small prime, the picture is in
// exact density and so is its share of non-zero cells: every cell whose
// centre lies in the picture, counted by digits, not the pixels' samples.
TEST(FrameRenderer, TheShareOfAnExactDensityPictureIsExact) {
  TExploreView v = TExploreView::Of(0, 0, TRatio{1ULL << 20, 1}, 592, 506);
  v.CentreOn(1'000'000'000'000ULL, 1'000'000'000'000ULL / 3);
  const TTriangleView view = v.View();
  TExploreSettings s = SettingsOf(4);
  s.Recipe.Coloring = TExploreColoring::Divisibility;
  s.Samples = 16;  // as the explorer mixes a zoomed-out picture
  TFrameLog log;
  TFrameRenderer renderer(4, log.Deliver());
  renderer.Request(1, view, s);
  const auto counted = log.WaitFor([](const TFrame& f) { return f.Final && f.Share.has_value(); });
  ASSERT_NE(counted, nullptr);
  EXPECT_TRUE(counted->ExactDensity);
  const TCellShare& share = *counted->Share;
  EXPECT_TRUE(share.Exact) << NonZeroShareText(share);
  EXPECT_EQ(share.SamplesPerPixel, 0);
  const std::optional<TCellShare> exact = DensityNonZeroShare(view, s.Recipe.Rule, s.Recipe.LockOnes);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(NonZeroShareText(share), NonZeroShareText(*exact));
}

}  // namespace

namespace {

// Other colours for the same deep view stop the computation in work too,
// and the next one goes on from the rows it reached, not from row 0.
TEST(FrameRenderer, NewColoursStopTheRowsAndGoOnFromThem) {
  TExploreSettings s = SettingsOf(7, 3, 5, 2, true);
  const TTriangleView deep = TTriangleView::OfScale(2000000, -200, TRatio{1, 1}, 200, 100);
  TFrameLog log;
  {
    TFrameRenderer renderer(4, log.Deliver());
    renderer.Request(1, deep, s);
    const auto going = log.WaitFor([](const TFrame& f) {
      return f.Generation == 1 && f.Progress.Active && f.Progress.Row >= 2 * TRowCheckpoints::kDefaultSpacing;
    });
    ASSERT_NE(going, nullptr);
    s.Recipe.Coloring = TExploreColoring::Divisibility;
    renderer.Request(2, deep, s);
    const auto again = log.WaitFor([](const TFrame& f) { return f.Generation == 2 && f.Progress.Active; });
    ASSERT_NE(again, nullptr);
    EXPECT_GE(again->Progress.From, going->Progress.Row);
    EXPECT_EQ(again->Progress.To, 2000099U);
  }
  for (const auto& f : log.Frames()) EXPECT_FALSE(f->Final) << "generation " << f->Generation << " was finished";
}

}  // namespace
