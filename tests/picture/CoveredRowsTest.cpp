// The rows a drawing steps to when rows are read straight from n and k: the
// shortcut that jumps from change to change of the layout against a plain walk
// of every row's extent (TRowTracker) and columns (Span), row by row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/CoveredRows.h"
#include "picture/DrawingLayout.h"
#include "picture/PictureLimits.h"
#include "picture/TriangleDrawing.h"

namespace {

struct TCoveredCase {
  std::string name;
  TDrawingArea area;
  int range;
};

// Every row r that row r+1 does not cover, from a plain walk.
std::vector<int> UncoveredRows(const TDrawingArea& area, int range) {
  const TDrawingLayout layout(area, range);
  std::vector<TRowExtent> extents(static_cast<std::size_t>(range) + 1);
  TRowTracker tracker(area, layout);
  for (int n = 1; n < range; ++n) extents[static_cast<std::size_t>(n)] = tracker.Next(n);
  std::vector<int> rows;
  for (int n = 1; n < range; ++n) {
    bool covered = false;
    if (n + 1 < range) {
      const TRowExtent a = extents[static_cast<std::size_t>(n)];
      const TRowExtent b = extents[static_cast<std::size_t>(n) + 1];
      const auto [left, right] = layout.Span(n);
      const auto [belowLeft, belowRight] = layout.Span(n + 1);
      covered = a.Top >= b.Top && a.Bottom <= b.Bottom && left >= belowLeft && right <= belowRight;
    }
    if (!covered) rows.push_back(n);
  }
  return rows;
}

class CoveredRows : public ::testing::TestWithParam<TCoveredCase> {};

TEST_P(CoveredRows, ShortcutFindsTheRowsThePlainWalkFinds) {
  const TCoveredCase& c = GetParam();
  const TDrawingLayout layout(c.area, c.range);
  const TCoveredRows covered(c.area, layout);
  ASSERT_TRUE(covered.Applies());
  std::vector<int> found;
  for (int n = covered.FirstUncovered(1); n < c.range; n = covered.FirstUncovered(n + 1)) found.push_back(n);
  const std::vector<int> expected = UncoveredRows(c.area, c.range);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i], expected[i]) << "item " << i;
}

// The drawing steps to the same rows: rows of a closed form mod 2 fill every cell.
TEST_P(CoveredRows, DrawingStepsToTheUncoveredRows) {
  const TCoveredCase& c = GetParam();
  const TDrawingSettings settings{1, 1, 0, 2, c.range};
  TTriangleDrawing drawing(c.area, settings, TRowSource::Best);
  const int width = static_cast<int>(c.area.Right);
  const int height = static_cast<int>(c.area.Bottom) + 2;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const TPixelView view{pixels, width, height, width, 0, 0};
  const std::vector<TColor> colors = {clBlack, clAqua};
  std::vector<int> stepped;
  for (int n = 1; n < c.range; n = drawing.NextRow(n)) {
    drawing.Step(view, n, false, TColorMode::DivisibleOnly, colors);
    stepped.push_back(n);
  }
  // Row 1 is always the first step.
  std::vector<int> expected = {1};
  for (const int n : UncoveredRows(c.area, c.range)) {
    if (n > 1) expected.push_back(n);
  }
  EXPECT_EQ(stepped, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CoveredRows,
    ::testing::Values(TCoveredCase{"WindowAreaFullRange", RenderArea(592, 506), 500000},
                      TCoveredCase{"WindowAreaJustUnderOnePixel", RenderArea(592, 506), 600},
                      TCoveredCase{"WideAndFlat", RenderArea(4000, 37), 20000},
                      TCoveredCase{"NarrowAndTall", RenderArea(13, 2000), 300000},
                      TCoveredCase{"RowsJustUnderAPixelApart", RenderArea(100, 999), 1000},
                      TCoveredCase{"OddOffsets", TDrawingArea{301.0F, 977.0F, 7.0F, 433.0F}, 123457}),
    [](const auto& info) { return info.param.name; });

}  // namespace
