/*
 * Checks the named palettes at three levels: the colours of each map, the full table made from a
 * name, and that table turned for an animation frame. The map colours are compared with rows read
 * from a data file, one parameterised test per map, and with hex values written out here. Both
 * kinds of expected value go through Rgb, since the sources give red first while TColor keeps red
 * in the lowest byte. The cycling cases use small made-up tables instead, so they depend on no
 * palette.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "palette/ColorTable.h"
#include "palette/NamedPalettes.h"
#include "palette/PaletteTable.h"

namespace {

// RRGGBB as the program's 0x00BBGGRR.
TColor Rgb(const std::string& hex) {
  const auto rgb = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
  // Red moves down 16 bits, green stays and blue moves up: E69F00 becomes 0x009FE6.
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// One sample: asking map Name for Count colours must give Color at Index, counted from 0.
struct TOracleRow {
  std::string Name;
  std::size_t Count = 0;
  std::size_t Index = 0;
  TColor Color = 0;
};

// data/named-palettes.txt: the colours matplotlib gives (make-named-palettes.py beside it).
std::vector<TOracleRow> OracleRows() {
  // The macro is a string literal that the compiler joins to the file name. A file that cannot be
  // opened gives no rows and no error here; the row count check in the test catches it.
  std::ifstream in(CORVANA_PALETTE_DATA "/named-palettes.txt");
  std::vector<TOracleRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    TOracleRow r;
    std::string hex;
    // The colour is read as text because Rgb parses it in base 16. A line with too few fields
    // leaves hex empty, and std::stoul then throws.
    fields >> r.Name >> r.Count >> r.Index >> hex;
    r.Color = Rgb(hex);
    rows.push_back(r);
  }
  return rows;
}

class PublishedTables : public testing::TestWithParam<std::string> {};

// Endpoints and interior samples of every map, at counts from 1 to 10000,
// against matplotlib's published tables and its own even spread.
TEST_P(PublishedTables, EqualMatplotlibsAtTheSamplePoints) {
  int checked = 0;
  for (const TOracleRow& r : OracleRows()) {
    if (r.Name != GetParam()) continue;
    const std::vector<TColor> colors = NamedPaletteColors(r.Name, r.Count);
    // Stops the test before the indexing below if the palette came back empty or short.
    ASSERT_EQ(colors.size(), r.Count);
    EXPECT_EQ(colors[r.Index], r.Color) << r.Name << " colour " << r.Index << " of " << r.Count;
    ++checked;
  }
  // Without this minimum, a misspelt map name or an unread data file would pass with nothing
  // compared.
  EXPECT_GE(checked, 8) << "the oracle file holds too few rows of " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Maps, PublishedTables,
                         testing::Values("viridis", "cividis", "magma", "inferno", "plasma", "turbo", "greys",
                                         "dark2", "set2"),
                         [](const auto& info) { return info.param; });

TEST(NamedPalettes, SequentialMapsRunFromTheirFirstToTheirLastEntry) {
  // The published endpoints, typed from the maps' papers and pages.
  EXPECT_EQ(NamedPaletteColors("viridis", 5).front(), Rgb("440154"));
  EXPECT_EQ(NamedPaletteColors("viridis", 5).back(), Rgb("FDE725"));
  EXPECT_EQ(NamedPaletteColors("magma", 2).back(), Rgb("FCFDBF"));
  EXPECT_EQ(NamedPaletteColors("turbo", 9).front(), Rgb("30123B"));
}

TEST(NamedPalettes, CategoricalSetsStartAgainAfterTheirLastColour) {
  // Eighteen colours from a set of eight take two full rounds and two more, so entry 17 must equal
  // published entry 1.
  const std::vector<TColor> okabeIto = NamedPaletteColors("okabe-ito", 18);
  const std::vector<std::string> published = {"000000", "E69F00", "56B4E9", "009E73",
                                              "F0E442", "0072B2", "D55E00", "CC79A7"};
  for (std::size_t i = 0; i < okabeIto.size(); ++i) EXPECT_EQ(okabeIto[i], Rgb(published[i % 8])) << i;
  const std::vector<TColor> dark2 = NamedPaletteColors("dark2", 10);
  EXPECT_EQ(dark2[8], dark2[0]);
  EXPECT_EQ(dark2[9], dark2[1]);
}

TEST(NamedPalettes, EveryNameIsFoundAndRandomIsNotMadeHere) {
  std::set<std::string_view> names;
  for (const TNamedPalette& p : NamedPalettes()) {
    // Addresses are compared, so the lookup must return the very entry of the list; a second entry
    // of the same name would fail here.
    EXPECT_EQ(FindNamedPalette(p.Name), &p);
    EXPECT_TRUE(names.insert(p.Name).second) << p.Name;
    EXPECT_NE(NamedPaletteList().find(p.Name), std::string::npos);
    // The random palette has no fixed colours to give, so its list is empty; all others must give
    // some.
    EXPECT_EQ(NamedPaletteColors(p.Name, 3).empty(), p.Kind == TPaletteKind::Random) << p.Name;
  }
  EXPECT_EQ(NamedPalettes().front().Name, kRandomPalette);
  // Names are matched with their case, and an unknown name gives no colours rather than an error.
  EXPECT_EQ(FindNamedPalette("Viridis"), nullptr);
  EXPECT_TRUE(NamedPaletteColors("jet", 3).empty());
}

TEST(PaletteTable, RandomIsTheDrawingsTableAndNamedOnesSpreadOverTheSpan) {
  // An empty name means the same as "random": both give the drawing's own table.
  EXPECT_EQ(PaletteTable("", 7, 7, 3, true), ColorTableOfDrawing(7, 3, true));
  EXPECT_EQ(PaletteTable("random", 7, 7, 3, false), ColorTableOfDrawing(7, 3, false));
  const std::vector<TColor> table = PaletteTable("viridis", 7, 7, 1, false);
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kSwatchCount));
  const std::vector<TColor> seven = NamedPaletteColors("viridis", 7);
  EXPECT_TRUE(std::equal(seven.begin(), seven.end(), table.begin()));
  // The table has its full length whatever the span; entries past the seven spread colours are
  // black.
  for (std::size_t i = 7; i < table.size(); ++i) EXPECT_EQ(table[i], clBlack) << i;
  EXPECT_EQ(PaletteTable("viridis", 7, 7, 1, true)[0], clBlack);
  // Black takes the place of entry 0 without shifting the rest, so entry 1 is still the palette's
  // second colour.
  EXPECT_EQ(PaletteTable("viridis", 7, 7, 1, true)[1], seven[1]);
  EXPECT_TRUE(PaletteTable("jet", 7, 7, 1, true).empty());
}

struct TCycleCase {
  const char* Name;
  bool BlackZero;
  std::int64_t Frame, Frames;
  std::vector<TColor> Expected;  // of the table 10, 11, 12, 13, 14, 99 with span 5
};

class PaletteCycling : public testing::TestWithParam<TCycleCase> {};

// Worked out by hand: the span's colours turn floor(frame * n / frames) places.
TEST_P(PaletteCycling, TurnsTheSpansColoursAndKeepsTheRest) {
  const TCycleCase& c = GetParam();
  // With a span of 5, the 99 at the end lies outside it and must never move.
  const std::vector<TColor> table = {10, 11, 12, 13, 14, 99};
  EXPECT_EQ(CycledTable(table, 5, c.BlackZero, c.Frame, c.Frames), c.Expected);
}

// The n of the formula is 5, or 4 when entry 0 stays black and out of the turn. Frame 3 of 4 gives
// 3 * 5 / 4 = 3 places, so entry 0 shows 13. Frame 8 of 4 with black zero gives 8 places, two
// whole rounds of four. Frame 1 of 10 gives 0, so neighbouring frames can look alike.
INSTANTIATE_TEST_SUITE_P(
    Table, PaletteCycling,
    testing::Values(TCycleCase{"FrameZeroIsTheTable", false, 0, 4, {10, 11, 12, 13, 14, 99}},
                    TCycleCase{"OneStep", false, 1, 5, {11, 12, 13, 14, 10, 99}},
                    TCycleCase{"StepsRoundedDown", false, 3, 4, {13, 14, 10, 11, 12, 99}},
                    TCycleCase{"FrameFramesLoopsToFrameZero", false, 4, 4, {10, 11, 12, 13, 14, 99}},
                    TCycleCase{"BlackZeroStaysPut", true, 1, 4, {10, 12, 13, 14, 11, 99}},
                    TCycleCase{"BlackZeroLoops", true, 8, 4, {10, 11, 12, 13, 14, 99}},
                    TCycleCase{"MoreFramesThanColoursRepeat", false, 1, 10, {10, 11, 12, 13, 14, 99}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
