#include "picture/FlightPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

long double RowScale(const TTriangleView& v) {
  return static_cast<long double>(v.RowsPerPixel().Num) / static_cast<long double>(v.RowsPerPixel().Den);
}

// The row and half cell at the middle of a view, as reals (for distances only).
long double MiddleRow(const TTriangleView& v) { return v.TopRow() + v.Height() * RowScale(v) / 2; }
long double MiddleU(const TTriangleView& v) {
  return v.LeftU() + v.Width() * static_cast<long double>(v.UPerPixel().Num) / v.UPerPixel().Den / 2;
}

struct TFlightCase {
  std::string Name;
  TTriangleView From;
  TTriangleView To;
  int Frames;
  bool OneLeg;  // one view holds the other
};

void PrintTo(const TFlightCase& c, std::ostream* os) { *os << c.Name; }

constexpr int kW = 320, kH = 240;

// A view of square cells centred on cell (row, entry), `cells` cells a pixel as num/den.
TTriangleView Around(std::uint64_t row, std::uint64_t entry, std::uint64_t num, std::uint64_t den) {
  const TRatio s = TRatio::Of(num, den);
  const long double rows = kH * static_cast<long double>(num) / den;
  const long double u = kW * 2 * static_cast<long double>(num) / den;
  const auto top = static_cast<std::uint64_t>(std::max<long double>(0, row - rows / 2));
  const auto left = static_cast<std::int64_t>(std::llround(2.0L * entry - row + 1 - u / 2));
  return TTriangleView::OfScale(top, left, s, kW, kH);
}

class FlightPathTest : public ::testing::TestWithParam<TFlightCase> {};

TEST_P(FlightPathTest, EndsOnTheTwoViewsWithOneZoomFactorALeg) {
  const TFlightCase& c = GetParam();
  const TFlightPath path(c.From, c.To, c.Frames);
  ASSERT_EQ(path.Frames(), c.Frames);
  EXPECT_EQ(path.Frame(0), c.From);
  EXPECT_EQ(path.Frame(c.Frames - 1), c.To);
  EXPECT_EQ(path.TurnFrame() == c.Frames - 1, c.OneLeg);
  // Each leg: the same factor from frame to frame, to the rounding of a ratio of 52 bits.
  const auto legCheck = [&](int first, int last) {
    if (last - first < 2) return;
    const long double factor =
        std::pow(RowScale(path.Frame(last)) / RowScale(path.Frame(first)), 1.0L / (last - first));
    for (int i = first + 1; i <= last; ++i) {
      const long double step = RowScale(path.Frame(i)) / RowScale(path.Frame(i - 1));
      EXPECT_NEAR(static_cast<double>(step / factor), 1.0, 1e-9) << "frame " << i;
    }
  };
  legCheck(0, path.TurnFrame());
  legCheck(path.TurnFrame(), c.Frames - 1);
  if (!c.OneLeg) {
    // The turn holds both views, and the legs zoom out, then in.
    EXPECT_TRUE(ViewContains(path.Turn(), c.From));
    EXPECT_TRUE(ViewContains(path.Turn(), c.To));
    EXPECT_GT(RowScale(path.Turn()), RowScale(c.From));
    EXPECT_GT(RowScale(path.Turn()), RowScale(c.To));
  }
  // The target is in sight in every frame of the last leg (whole rows and
  // half cells of rounding aside: a frame may start a cell off).
  for (int i = path.TurnFrame(); i < c.Frames; ++i) {
    const TTriangleView f = path.Frame(i);
    EXPECT_LE(f.TopRow(), MiddleRow(c.To) + 1) << "frame " << i;
    EXPECT_GE(MiddleRow(f) * 2 - f.TopRow(), MiddleRow(c.To) - 1) << "frame " << i;
    EXPECT_LE(f.LeftU(), MiddleU(c.To) + 1) << "frame " << i;
    EXPECT_GE(2 * MiddleU(f) - f.LeftU(), MiddleU(c.To) - 1) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flights, FlightPathTest,
    ::testing::Values(
        TFlightCase{"HomeIntoACellAtRow1000", HomeView(128, kW, kH), Around(100, 50, 1, 16), 40, true},
        TFlightCase{"OutOfACellToHome", Around(100, 50, 1, 16), HomeView(128, kW, kH), 40, true},
        TFlightCase{"HomeToRow10To12FliesOutAndIn", HomeView(128, kW, kH),
                    Around(1000000000000ULL, 400000000000ULL, 1, 4), 120, false},
        TFlightCase{"Row10To18ToItsNeighbourFliesOut", Around(999999999999000000ULL, 1000, 1, 1),
                    Around(999999999999000000ULL, 900000000000ULL, 1, 1), 30, false},
        TFlightCase{"RegionOfCellsNotSquareIntoSquare", TTriangleView::OfRegion(0, 1000, 0, 1000, kW, kH),
                    Around(500, 250, 1, 2), 25, true},
        TFlightCase{"StillWhenBothAreOne", HomeView(128, kW, kH), HomeView(128, kW, kH), 5, true},
        TFlightCase{"TwoFramesAreTheTwoViews", HomeView(128, kW, kH), Around(1000000, 3, 1, 8), 2, true}),
    [](const auto& info) { return info.param.Name; });

TEST(FlightPathTest, RefusesFlightsThatCannotBe) {
  EXPECT_THROW(TFlightPath(HomeView(128, kW, kH), HomeView(128, kW + 2, kH), 10), TViewError);
  EXPECT_THROW(TFlightPath(HomeView(128, kW, kH), Around(100, 50, 1, 16), 1), TViewError);
  EXPECT_THROW(TFlightPath(HomeView(128, kW, kH), Around(100, 50, 1, 16), 0), TViewError);
  EXPECT_NO_THROW(TFlightPath(HomeView(128, kW, kH), HomeView(128, kW, kH), 1));
}

TEST(FlightPathTest, ZoomingInKeepsThePointBothViewsShareInOnePlace) {
  // A view and its middle quarter: the shared point is the middle, which
  // stays on the middle pixel all the way.
  const TTriangleView outer = TTriangleView::OfScale(1000, -400, TRatio::Of(4, 1), 200, 100);
  const TTriangleView inner = TTriangleView::OfScale(1150, 200, TRatio::Of(1, 1), 200, 100);
  const TFlightPath path(outer, inner, 9);
  for (int i = 0; i < path.Frames(); ++i) {
    EXPECT_NEAR(static_cast<double>(MiddleRow(path.Frame(i))), 1200.0, 1.0) << i;
    EXPECT_NEAR(static_cast<double>(MiddleU(path.Frame(i))), 400.0, 2.0) << i;
  }
}

TEST(FlightPathTest, MagnifiedFramesMoveByPartsOfACell) {
  // 4 to 64 pixels a cell about the middle of row 1000: the middle stays
  // within a pixel in every frame, not a whole row or half cell off.
  const TTriangleView outer = TTriangleView::OfScale(1000 - 25, -50, TRatio::Of(1, 4), 200, 200);
  const TTriangleView inner = TTriangleView::OfScale(1000 - 2, -4, TRatio::Of(1, 64), 200, 200).WithParts(28, 28);
  const long double row = MiddleRow(outer), u = MiddleU(outer);
  ASSERT_NEAR(static_cast<double>(MiddleRow(inner) + static_cast<long double>(inner.RowPart()) / 64), static_cast<double>(row), 1e-9);
  const TFlightPath path(outer, inner, 17);
  for (int i = 0; i < path.Frames(); ++i) {
    const TTriangleView f = path.Frame(i);
    const long double scale = RowScale(f);
    const long double middle = MiddleRow(f) + static_cast<long double>(f.RowPart()) / f.RowsPerPixel().Den;
    const long double middleU = MiddleU(f) + static_cast<long double>(f.UPart()) / f.UPerPixel().Den;
    EXPECT_LE(std::fabs(static_cast<double>(middle - row)), static_cast<double>(scale)) << i;
    EXPECT_LE(std::fabs(static_cast<double>(middleU - u)), static_cast<double>(2 * scale)) << i;
  }
}

TEST(FlightPathTest, HomeShowsTheApexAtTheMiddleOfTheTop) {
  const TTriangleView home = HomeView(128, 592, 506);
  std::uint64_t n = 0, k = 0;
  ASSERT_TRUE(home.RowAt(0, n));
  EXPECT_EQ(n, 0U);
  EXPECT_TRUE(home.EntryAt(296, 0, k));
  EXPECT_FALSE(home.EntryAt(250, 0, k));
  ASSERT_TRUE(home.RowAt(505, n));
  EXPECT_EQ(n, 128U);  // 129 rows over 506 pixels: the last line shows row 128
}

}  // namespace
