// Painting only what stays visible (TTriangleDrawing::Step, NextRow, Reveal)
// against painting every row over the ones above it (PaintRow): after every
// step, once the waiting row is revealed, the two pictures are the same, with
// Lock Ones, the colour mode and the colours changing along the way, and with
// rows read straight from n and k or computed row by row.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestPicture.h"
#include "picture/TriangleDrawing.h"
#include "triangle/Workers.h"

namespace {

struct TLazyCase {
  std::string name;
  TDrawingArea area;
  TDrawingSettings settings;
  TRowSource source;
  double lockChance;    // Lock Ones is drawn afresh at every step
  double changeChance;  // the colour mode or the colours change between steps
  int colorCount = 0;   // colours in the table; 0: enough for every value
  int threads = 1;      // the drawing's threads
};

class LazyPainting : public ::testing::TestWithParam<TLazyCase> {};

TEST_P(LazyPainting, RevealedPictureEqualsEveryRowPainted) {
  const TLazyCase& c = GetParam();
  const TDrawingSettings& s = c.settings;
  std::mt19937 rng(11);
  std::bernoulli_distribution lock(c.lockChance);
  std::bernoulli_distribution change(c.changeChance);
  std::bernoulli_distribution look(0.05);
  unsigned seed = 0;
  std::vector<TColor> colors = TestPalette(s.Modulus, c.colorCount, seed);
  TColorMode mode = TColorMode::DivisibleOnly;

  TPicture lazy;
  TPicture eager;
  TWorkers workers(c.threads);
  TTriangleDrawing stepped(c.area, s, c.source);
  stepped.UseWorkers(&workers);
  TTriangleDrawing painted(c.area, s, TRowSource::RowByRow);
  stepped.PaintApex(lazy.View(), colors);
  painted.PaintApex(eager.View(), colors);
  int eagerRow = 0;
  bool lastLockOnes = false;
  TColorMode lastMode = mode;
  int steps = 0;
  for (int n = 1; n < s.Range; n = stepped.NextRow(n)) {
    const bool lockOnes = lock(rng);
    stepped.Step(lazy.View(), n, lockOnes, mode, colors);
    // The rows passed over take the Lock Ones and the mode of the step before.
    while (eagerRow < n - 1) {
      ++eagerRow;
      painted.PaintRow(eager.View(), eagerRow, lastLockOnes, lastMode, colors);
    }
    painted.PaintRow(eager.View(), ++eagerRow, lockOnes, mode, colors);
    lastLockOnes = lockOnes;
    lastMode = mode;
    ++steps;
    const bool last = stepped.NextRow(n) >= s.Range;
    // A new colour table is preceded by a Reveal, as the window does; the mode
    // changes without one.
    const bool newMode = change(rng);
    const bool newColors = change(rng);
    if (newColors || look(rng) || last) {
      stepped.Reveal(lazy.View(), colors);
      for (std::size_t p = 0; p < lazy.pixels.size(); ++p) {
        ASSERT_EQ(lazy.pixels[p], eager.pixels[p]) << "after row " << n << " at x=" << p % TPicture::kWidth
                                                   << " y=" << p / TPicture::kWidth;
      }
    }
    if (newColors) colors = TestPalette(s.Modulus, c.colorCount, ++seed);
    if (newMode) mode = mode == TColorMode::Remainder ? TColorMode::DivisibleOnly : TColorMode::Remainder;
  }
  EXPECT_EQ(eagerRow, s.Range - 1);
  if (c.name.find("PassesOver") != std::string::npos) {
    EXPECT_LT(steps, s.Range / 4) << "rows that later rows cover were not passed over";
  }
}

constexpr TDrawingArea kWindowArea{160, 752, 10, 516};
constexpr TDrawingArea kNarrowArea{300, 340, 20, 420};

INSTANTIATE_TEST_SUITE_P(
    Pictures, LazyPainting,
    ::testing::Values(
        // Cells, rows that do not overlap, rows 2 pixels tall advancing by less.
        TLazyCase{"CellsBinomialMod3", kWindowArea, {1, 1, 0, 3, 120}, TRowSource::Best, 0.2, 0.05},
        TLazyCase{"OverlappingCellsMod5", kWindowArea, {1, 1, 0, 5, 300}, TRowSource::Best, 0.2, 0.05},
        TLazyCase{"WidthOneMod7", kWindowArea, {1, 1, 0, 7, 591}, TRowSource::Best, 0.0, 0.05},
        TLazyCase{"ColumnsMod2PassesOver", kWindowArea, {1, 1, 0, 2, 20000}, TRowSource::Best, 0.3, 0.01},
        TLazyCase{"ColumnsMod9973PassesOver", kWindowArea, {1, 1, 0, 9973, 20000}, TRowSource::Best, 0.3, 0.01},
        TLazyCase{"ColumnsMod10000", kWindowArea, {1, 1, 0, 10000, 5000}, TRowSource::Best, 0.3, 0.01},
        TLazyCase{"ColumnsGeneralRule", kWindowArea, {3, 5, 1, 97, 5000}, TRowSource::Best, 0.3, 0.01},
        // Lock Ones ends the closed form: the rows go on row by row from the row reached.
        TLazyCase{"ColumnsWeightedUntilLocked", kWindowArea, {2, 3, 0, 1000, 20000}, TRowSource::Best, 0.01, 0.01},
        TLazyCase{"ColumnsWeightedUntilLockedThreads", kWindowArea, {2, 3, 0, 1000, 20000}, TRowSource::Best, 0.01,
                  0.01, 0, 3},
        TLazyCase{"ColumnsGeneralRuleThreads", kWindowArea, {3, 5, 1, 97, 5000}, TRowSource::Best, 0.3, 0.01, 0, 4},
        TLazyCase{"ColumnsRowByRowMod2", kWindowArea, {1, 1, 0, 2, 5000}, TRowSource::RowByRow, 0.3, 0.01},
        // Unpainted cells let earlier rows show through: nothing may wait.
        TLazyCase{"ColumnsNegativeK", kWindowArea, {-1, 1, 0, 5, 3000}, TRowSource::Best, 0.3, 0.01},
        TLazyCase{"ColumnsModulus1Locked", kWindowArea, {1, 1, 0, 1, 3000}, TRowSource::Best, 0.5, 0.01},
        TLazyCase{"ColumnsWrappingSums", kWindowArea, {2147483647, 1, 3, 10, 3000}, TRowSource::Best, 0.2, 0.01},
        // Remainder colours that stop short of the modulus leave cells unpainted.
        TLazyCase{"ColumnsFewerColoursThanValues", kWindowArea, {1, 1, 0, 200, 3000}, TRowSource::Best, 0.0, 0.05, 50},
        TLazyCase{"NarrowMod3PassesOver", kNarrowArea, {1, 1, 0, 3, 6000}, TRowSource::Best, 0.3, 0.01}),
    [](const auto& info) { return info.param.name; });

}  // namespace
