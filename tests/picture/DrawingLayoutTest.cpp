/*
 * Checks where the pixels of a triangle drawing fall, first as numbers and then as painted
 * colours. The layout tests ask for the size of a row and a cell, the apex and the boundaries of a
 * row, and take the lines of rows from a tracker that is asked in rising row order. The painting
 * tests send a drawing over a white buffer, apex first and then row by row downwards, and read
 * single pixels back. Positions are real numbers cut to whole pixels, so a change of rounding
 * shows as a shift of one pixel.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "picture/DrawingLayout.h"
#include "picture/TriangleDrawing.h"

namespace {

const TDrawingArea kArea{};

// With N = 128 the area is shared into 129 parts: w = 592/129 = 4.589 and h = 506/129 = 3.922. The
// apex starts at trunc((912 - w)/2) = 453, and ends at trunc(453 + w) = 457 and trunc(10 + h) =
// 13.
TEST(DrawingLayout, DefaultsAsWorkedOutByHand) {
  const TDrawingLayout layout(kArea, 128);
  EXPECT_FLOAT_EQ(layout.RowHeight(), 506.0F / 129.0F);
  EXPECT_FLOAT_EQ(layout.CellWidth(), 592.0F / 129.0F);
  EXPECT_EQ(layout.ApexLeft(), 453);
  EXPECT_EQ(layout.ApexRect(), (TRect{453, 10, 457, 13}));
  EXPECT_EQ(layout.ClearRect(), (TRect{160, 10, 752, 518}));

  TRowTracker rows(kArea, layout);
  const TRowExtent row1 = rows.Next(1);
  EXPECT_EQ(row1.Top, 13);
  EXPECT_EQ(row1.Bottom, 17);
  std::array<int, 3> X{};
  ASSERT_EQ(layout.BoundaryCount(1), 3);
  // Two cells need three boundaries. They start from the already truncated 453: 453 - w/2 + i w =
  // 450.71, 455.29, 459.88.
  layout.Boundaries(1, X);
  EXPECT_EQ(X, (std::array<int, 3>{450, 455, 459}));
  EXPECT_EQ(layout.PaintedCount(1), 2);
}

// 592/592 is the border between the two ways of drawing: boundaries are still laid per cell, but
// painting already goes by columns, so the two flags must not be merged into one.
TEST(DrawingLayout, WidthExactlyOneTakesCellBoundariesAndColumnPainting) {
  const TDrawingLayout layout(kArea, 591);
  EXPECT_EQ(layout.CellWidth(), 1.0F);
  EXPECT_TRUE(layout.CellBoundaries());
  EXPECT_FALSE(layout.PaintsCells());
  // c = trunc((912 - 1) / 2) = 455; row 590 starts at 455 - 295 = 160.
  std::vector<int> X(static_cast<std::size_t>(layout.BoundaryCount(590)));
  layout.Boundaries(590, X);
  EXPECT_EQ(X.front(), 160);
  EXPECT_EQ(X.size(), 592U);
  // Columns j < 592*590/591, i.e. 0 ... 590; column j shows entry trunc(j*591/592).
  EXPECT_EQ(layout.PaintedCount(590), 591);
  EXPECT_EQ(layout.EntryOf(590), 589);
  EXPECT_EQ(layout.EntryOf(591), 590);
}

// A cell is about 0.0012 pixels wide here, so the boundaries count pixel columns: 595 of them, not
// one for each of 500000 entries.
TEST(DrawingLayout, ColumnLayoutAtFullRange) {
  const TDrawingLayout layout(kArea, 500000);
  EXPECT_FALSE(layout.CellBoundaries());
  EXPECT_EQ(layout.ApexLeft(), 455);
  const int n = 499999;
  EXPECT_EQ(layout.PaintedCount(n), 592);  // 592*499999/500000 = 591.9988
  std::vector<int> X(static_cast<std::size_t>(layout.BoundaryCount(n)));
  EXPECT_EQ(X.size(), 595U);
  layout.Boundaries(n, X);
  // 455 - 296*499999/500000 = 159.0006: the first column lands left of the area.
  EXPECT_EQ(X[0], 159);
  EXPECT_EQ(X[591], 750);
  EXPECT_EQ(layout.EntryOf(591), 499155);  // trunc(591*500000/592)
}

// 506/507 is just under a pixel: the apex would end at trunc(10.998) = 10, its own top, so it is
// empty. Row 1 still gets two lines.
TEST(DrawingLayout, ShortRowsHaveNoApexAndTwoPixelRows) {
  const TDrawingLayout layout(kArea, 506);
  EXPECT_LT(layout.RowHeight(), 1.0F);
  EXPECT_TRUE(layout.ApexRect().Empty());
  TRowTracker rows(kArea, layout);
  const TRowExtent row1 = rows.Next(1);
  EXPECT_EQ(row1.Bottom - row1.Top, 2);
}

// h = 506/301 = 1.681, so row 3 starts at trunc(15.04) and row 4 at trunc(16.72). Both are two
// lines tall and share y 16.
TEST(DrawingLayout, RowsOverlapOneLineWhenShorterThanTwoPixels) {
  const TDrawingLayout layout(kArea, 300);
  TRowTracker rows(kArea, layout);
  rows.Next(1);
  rows.Next(2);
  const TRowExtent row3 = rows.Next(3);
  const TRowExtent row4 = rows.Next(4);
  EXPECT_EQ(row3.Top, 15);
  EXPECT_EQ(row3.Bottom, 17);
  EXPECT_EQ(row4.Top, 16);
  EXPECT_EQ(row4.Bottom, 18);
}

TEST(DrawingLayout, TwoRows) {
  const TDrawingLayout layout(kArea, 2);
  EXPECT_FLOAT_EQ(layout.RowHeight(), 506.0F / 3.0F);
  // w = 197.33: c = trunc((912 - 197.33)/2) = 357; apex (357, 10) - (554, 178).
  EXPECT_EQ(layout.ApexRect(), (TRect{357, 10, 554, 178}));
}

// A drawing painted into a plain buffer of pixels.
class PaintedDrawing : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  // GoogleTest builds a new fixture for each test, so a pixel that is still white was not painted.
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, PixelOf(clWhite));
  TPixelView view{pixels, kWidth, kHeight, kWidth, 0, 0};
  std::vector<TColor> colors = std::vector<TColor>(100, 0);

  // Rows must go downwards from the apex, because a later row may cover a line of the one above.
  // Colours have to be set before the call.
  void Draw(const TDrawingSettings& settings, TColorMode mode, bool lockOnes = false) {
    TTriangleDrawing drawing(kArea, settings);
    drawing.PaintApex(view, colors);
    for (int n = 1; n < settings.Range; ++n) drawing.PaintRow(view, n, lockOnes, mode, colors);
  }
  TColor At(int x, int y) const { return view.ColorAt(x, y); }
};

// The right and bottom edges of a rectangle are outside it: x 456 belongs to the apex, x 457 does
// not.
TEST_F(PaintedDrawing, DefaultDrawingCellsAndApex) {
  colors[0] = 0x000000;
  colors[1] = 0x1C96D6;
  Draw({}, TColorMode::DivisibleOnly);
  EXPECT_EQ(At(453, 10), 0x1C96D6);
  EXPECT_EQ(At(456, 12), 0x1C96D6);
  EXPECT_EQ(At(457, 10), clWhite);
  EXPECT_EQ(At(452, 10), clWhite);
  // Row 1, both entries 1: (450,13)-(455,17) and (455,13)-(459,17).
  EXPECT_EQ(At(450, 13), 0x1C96D6);
  EXPECT_EQ(At(458, 16), 0x1C96D6);
  EXPECT_EQ(At(459, 13), clWhite);
  EXPECT_EQ(At(449, 16), clWhite);
  // Row 2 is [1 0 1]; its middle cell is black. Row 2 spans y 17 ... 20 and
  // its boundaries are trunc(453 - w + i w) = 448, 453, 457, 462.
  EXPECT_EQ(At(454, 18), clBlack);
  EXPECT_EQ(At(448, 18), 0x1C96D6);
  EXPECT_EQ(At(460, 18), 0x1C96D6);
}

TEST_F(PaintedDrawing, NegativeValuesStayUnpainted) {
  colors[0] = 0x111111;
  colors[1] = 0x222222;
  // Colour 2 is set so that a -1 folded to the residue 2 would show as 0x333333 instead of staying
  // white.
  colors[2] = 0x333333;
  // K = -1: row 1 is [1 -1]; cells (450,13)-(455,17) and (455,13)-(459,17).
  Draw({.K = -1, .L = 1, .M = 0, .Modulus = 3, .Range = 128}, TColorMode::Remainder);
  EXPECT_EQ(At(451, 14), 0x222222);
  EXPECT_EQ(At(456, 14), clWhite);
}

TEST_F(PaintedDrawing, Modulus1PaintsZerosInColourZeroAndLeavesALockedOneWhite) {
  colors[0] = 0x010203;
  colors[1] = 0x0A0B0C;
  Draw({.K = 1, .L = 1, .M = 0, .Modulus = 1, .Range = 128}, TColorMode::Remainder, true);
  EXPECT_EQ(At(454, 11), 0x0A0B0C);  // apex: colour 1
  EXPECT_EQ(At(451, 14), clWhite);   // locked left edge 1: no pass selects it
  EXPECT_EQ(At(456, 14), 0x010203);
}

TEST_F(PaintedDrawing, LaterRowCoversTheLowerLineOfTheRowAbove) {
  colors[0] = 0x0000AA;
  colors[1] = 0x00BB00;
  // Modulus 2, N = 300: row 3 is all ones, row 4 is [1 0 0 0 1]. Row 3 fills
  // y 15-16 and row 4 fills y 16-17, so at the middle y 16 shows row 4's 0.
  Draw({.K = 1, .L = 1, .M = 0, .Modulus = 2, .Range = 300}, TColorMode::DivisibleOnly);
  // Row 5 starts at trunc(18.4) = 18, so nothing after row 4 touches y 16.
  EXPECT_EQ(At(456, 15), 0x00BB00);
  EXPECT_EQ(At(456, 16), 0x0000AA);
}

}  // namespace
