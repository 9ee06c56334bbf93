/*
 * Checks reading and writing of palette files: GIMP palettes in both directions, Fractint maps by
 * parsing alone. Most format checks pass text straight to the parsers, with a file name that
 * serves only for the error message; the fixture's folder is used where a real file must be
 * written or found missing. Bad input must end in a TPaletteFileError whose whole text is
 * compared, so a change of wording has to be made here too. The last tests load palettes made by
 * GIMP itself, from copies beside the tests and from an installed folder if there is one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "palette/PaletteFile.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the test's temporary directory, removed after.
class PaletteFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart when they run at the same time.
    dir_ = fs::temp_directory_path() / ("corvana-palette-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that was cut short may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path At(const std::string& name) const { return dir_ / name; }
  fs::path dir_;
};

TEST_F(PaletteFiles, WriteThenReadGivesTheSameColours) {
  for (const std::size_t count : {1U, 7U, 64U, 1000U}) {
    std::vector<TColor> colors;
    // The multiplier spreads the values over all three channels, starting with black for i = 0.
    // The mask keeps 24 bits, because a colour line has only red, green and blue and a higher byte
    // would not come back.
    for (std::size_t i = 0; i < count; ++i) colors.push_back(static_cast<TColor>((i * 0x9E3779U) & 0xFFFFFFU));
    const fs::path file = At("p" + std::to_string(count) + ".gpl");
    WritePaletteFile(file, colors);
    EXPECT_EQ(ReadPaletteFile(file), colors) << count;
    // ReadPaletteFile returns only the colours, so the name is checked by a round trip through
    // text.
    const TGimpPalette read = ParseGimpPalette(FormatGimpPalette(colors, "Mine"), "x");
    EXPECT_EQ(read.Name, "Mine");
    EXPECT_EQ(read.Colors, colors);
  }
}

TEST(GimpPalette, ReadsTheFormatsParts) {
  // The text mixes CRLF line ends, blanks after the name, a comment, an empty line, and tabs and
  // leading spaces between numbers. None of these may reach the name or the colours.
  const TGimpPalette p = ParseGimpPalette(
      "GIMP Palette\r\nName: Two  \r\nColumns: 4\r\n# a comment\r\n\r\n255 0 0 Red\r\n  0\t128   255\r\n", "two.gpl");
  EXPECT_EQ(p.Name, "Two");
  EXPECT_EQ(p.Columns, 4);
  // 0x00BBGGRR: red in the lowest byte.
  EXPECT_EQ(p.Colors, (std::vector<TColor>{0x0000FF, 0xFF8000}));
}

TEST(FractintMap, ReadsColourLinesAndSkipsComments) {
  // The word after the numbers is ignored. 10 20 30 is 0A 14 1E in hex, stored with blue highest
  // as 0x1E140A.
  EXPECT_EQ(ParseFractintMap("; made by hand\n0 0 0 black\n\n10 20 30\n", "a.map"),
            (std::vector<TColor>{0x000000, 0x1E140A}));
}

struct TBadFile {
  const char* Name;
  const char* Text;
  const char* Message;  // what the error says, whole
};

class BadGimpPalettes : public testing::TestWithParam<TBadFile> {};

TEST_P(BadGimpPalettes, NameTheFileTheLineAndTheFault) {
  try {
    ParseGimpPalette(GetParam().Text, "bad.gpl");
    // Reached only if the parser took the bad text; without it such a case would pass silently.
    FAIL() << "accepted";
  } catch (const TPaletteFileError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadGimpPalettes,
    testing::Values(
        TBadFile{"NoHeader", "255 0 0\n", "bad.gpl:1: not a GIMP palette: the first line must be \"GIMP Palette\""},
        TBadFile{"Empty", "", "bad.gpl:1: not a GIMP palette: the first line must be \"GIMP Palette\""},
        TBadFile{"ChannelAbove255", "GIMP Palette\n1 2 3\n1 2 256\n",
                 "bad.gpl:3: the blue value '256' is not a whole number from 0 to 255"},
        TBadFile{"NegativeChannel", "GIMP Palette\n-1 2 3\n",
                 "bad.gpl:2: the red value '-1' is not a whole number from 0 to 255"},
        TBadFile{"MissingChannel", "GIMP Palette\n# c\n1 2\n",
                 "bad.gpl:3: the blue value is missing: a colour line is \"R G B [name]\""},
        TBadFile{"WordForNumber", "GIMP Palette\nName: x\nred 0 0\n",
                 "bad.gpl:3: the red value 'red' is not a whole number from 0 to 255"},
        TBadFile{"BadColumns", "GIMP Palette\nColumns: many\n1 2 3\n",
                 "bad.gpl:2: the column count 'many' is not a whole number from 0 to 256"},
        TBadFile{"TwoNames", "GIMP Palette\nName: a\nName: b\n1 2 3\n", "bad.gpl:3: a second \"Name:\" line"},
        TBadFile{"NoColours", "GIMP Palette\nName: none\n# nothing\n", "bad.gpl:3: the palette holds no colours"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PaletteFiles, AMissingFileIsNamedWithTheReason) {
  try {
    ReadPaletteFile(At("none.gpl"));
    FAIL() << "read";
  } catch (const TPaletteFileError& e) {
    // The message gives the path and the system's reason but no line number, since nothing was
    // read.
    EXPECT_EQ(std::string(e.what()), "cannot read palette file " + At("none.gpl").string() + ": No such file or directory");
  }
}

TEST(PaletteFileNames, GplAndMapInAnyCase) {
  EXPECT_TRUE(IsPaletteFileName("a.gpl"));
  EXPECT_TRUE(IsPaletteFileName("dir/B.GPL"));
  EXPECT_TRUE(IsPaletteFileName("c.Map"));
  EXPECT_FALSE(IsPaletteFileName("viridis"));
  // The ending counts only after a dot, so a bare "gpl" is not a file name of this kind.
  EXPECT_FALSE(IsPaletteFileName("gpl"));
}

// GIMP's own palettes: the copies kept beside the tests always, and the whole
// folder Debian's gimp-data installs where it is.
TEST(GimpsOwnPalettes, CopiesKeptWithTheTestsLoad) {
  // Expected values are blue first: 0x0909C4 is the file's red 196, green 9, blue 9.
  EXPECT_EQ(ReadPaletteFile(CORVANA_PALETTE_DATA "/Warm_Colors.gpl"),
            (std::vector<TColor>{0x0909C4, 0x08D5D8, 0x006EED, 0x3200E8, 0x0B0B8C, 0x04AAE4, 0x000075}));
  EXPECT_EQ(ReadPaletteFile(CORVANA_PALETTE_DATA "/Cool_Colors.gpl").size(), 8U);
  const std::vector<TColor> paintjet = ReadPaletteFile(CORVANA_PALETTE_DATA "/Paintjet.gpl");
  // Must hold before entry 8 is read below.
  ASSERT_EQ(paintjet.size(), 16U);
  EXPECT_EQ(paintjet[8], paintjet[0]);  // "the PaintJet's 8 primary colors repeated twice"
}

TEST(GimpsOwnPalettes, EveryFileOfGimpsFolderLoads) {
  const fs::path folder = "/usr/share/gimp/2.0/palettes";
  if (!fs::is_directory(folder)) GTEST_SKIP() << folder << " is absent (Debian's gimp-data installs it)";
  int files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".gpl") continue;
    // The inner check is for an empty palette, the outer one for an exception. Neither ends the
    // loop, so one run reports every file that fails, by its path.
    EXPECT_NO_THROW(EXPECT_FALSE(ReadPaletteFile(e.path()).empty())) << e.path();
    ++files;
  }
  // A folder that exists but holds no .gpl file would otherwise pass with nothing loaded.
  EXPECT_GT(files, 0);
}

}  // namespace
