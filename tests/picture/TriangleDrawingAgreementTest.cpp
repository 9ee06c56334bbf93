// Whole pictures from TTriangleDrawing (which asks the engine only for the
// entries it paints, and paints runs of pixels) against pictures painted the
// plain way: rows from NextEntry per cell, every item looked up by EntryOf and
// filled with its own rectangle, colour by colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/PlainRows.h"
#include "tests/support/TestPicture.h"
#include "picture/TriangleDrawing.h"

namespace {

struct TPictureCase {
  std::string name;
  TDrawingArea area;
  TDrawingSettings settings;
  double lockChance;  // Lock Ones is drawn afresh for every row
  bool switchModes;   // the colour mode changes now and then between rows
};

class TriangleDrawingAgreement : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(TriangleDrawingAgreement, SamePictureAsPaintingThePlainRows) {
  const TPictureCase& c = GetParam();
  const TDrawingSettings& s = c.settings;
  const std::vector<TColor> colors = TestPalette(s.Modulus);
  std::mt19937 rng(5);
  std::bernoulli_distribution lock(c.lockChance);
  std::bernoulli_distribution flip(0.1);

  TPicture fast;
  TPicture plain;
  TTriangleDrawing drawing(c.area, s);
  drawing.PaintApex(fast.View(), colors);
  plain.View().Fill(drawing.Layout().ApexRect(), colors[1]);

  const TDrawingLayout layout(c.area, s.Range);
  TRowTracker rows(c.area, layout);
  std::vector<int> X(static_cast<std::size_t>(layout.MaxBoundaryCount()) + 1);
  TPlainRows plainRows;
  plainRows.Start(s.Range);
  TColorMode mode = TColorMode::Remainder;
  for (int n = 1; n < s.Range; ++n) {
    const bool lockOnes = lock(rng);
    if (c.switchModes && flip(rng)) mode = mode == TColorMode::Remainder ? TColorMode::DivisibleOnly : TColorMode::Remainder;
    drawing.PaintRow(fast.View(), n, lockOnes, mode, colors);

    plainRows.Advance(n, s.K, s.L, s.M, s.Modulus, lockOnes);
    const auto row = plainRows.Row();
    const TRowExtent extent = rows.Next(n);
    layout.Boundaries(n, X);
    // The items never overlap, so painting each with the colour pass that
    // selects it gives what the passes one after another give.
    for (int j = 0; j < layout.PaintedCount(n); ++j) {
      const std::int32_t v = row[static_cast<std::size_t>(layout.EntryOf(j))];
      int pass = -1;
      if (mode == TColorMode::DivisibleOnly) {
        if (v == 0) pass = 0;
        if (v > 0 && s.Modulus > 1) pass = 1;
      } else if (v >= 0 && v < s.Modulus) {
        pass = v;
      }
      if (pass < 0) continue;
      plain.View().Fill({X[static_cast<std::size_t>(j)], extent.Top, X[static_cast<std::size_t>(j) + 1], extent.Bottom},
                        colors[static_cast<std::size_t>(pass)]);
    }
    if (n % 97 == 0 || n == s.Range - 1) {
      // Compared along the way too: the picture must be right after every row.
      for (std::size_t p = 0; p < fast.pixels.size(); ++p) {
        ASSERT_EQ(fast.pixels[p], plain.pixels[p]) << "after row " << n << " at x=" << p % TPicture::kWidth
                                                   << " y=" << p / TPicture::kWidth;
      }
    }
  }
  if (c.name.find("ReadDirectly") != std::string::npos) {
    EXPECT_EQ(drawing.Recurrence().Form(), TRowRecurrence::TForm::Binomial) << "the direct binomials were not used";
  }
}

// The window's area, and a narrow one whose few columns let binomial rows be
// read directly within a few thousand rows.
constexpr TDrawingArea kWindowArea{160, 752, 10, 516};
constexpr TDrawingArea kNarrowArea{300, 340, 20, 420};

INSTANTIATE_TEST_SUITE_P(
    Pictures, TriangleDrawingAgreement,
    ::testing::Values(
        TPictureCase{"CellsBinomialMod3", kWindowArea, {1, 1, 0, 3, 200}, 0.0, true},
        TPictureCase{"CellsNegativeK", kWindowArea, {-1, 1, 0, 5, 120}, 0.3, true},
        TPictureCase{"WidthOneBinomialMod7", kWindowArea, {1, 1, 0, 7, 591}, 0.0, true},
        TPictureCase{"ColumnsBinomialMod2", kWindowArea, {1, 1, 0, 2, 900}, 0.5, true},
        TPictureCase{"ColumnsGeneralWithLocks", kWindowArea, {3, -2, 5, 9973, 700}, 0.5, true},
        TPictureCase{"ColumnsModulus1", kWindowArea, {4, 4, 4, 1, 650}, 0.5, true},
        TPictureCase{"ColumnsHugeCoefficients", kWindowArea, {2147483647, -2147483647 - 1, 3, 10, 650}, 0.2, true},
        TPictureCase{"NarrowBinomialMod2ReadDirectly", kNarrowArea, {1, 1, 0, 2, 6000}, 0.3, true},
        TPictureCase{"NarrowBinomialMod3ReadDirectly", kNarrowArea, {1, 1, 0, 3, 4000}, 0.3, true},
        TPictureCase{"NarrowBinomialMod9973ReadDirectly", kNarrowArea, {1, 1, 0, 9973, 4000}, 0.3, true},
        TPictureCase{"NarrowBinomialMod10000", kNarrowArea, {1, 1, 0, 10000, 3000}, 0.3, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
