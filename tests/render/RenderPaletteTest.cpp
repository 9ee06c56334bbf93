// corvana-render's palettes: pictures without a palette choice as main drew
// them before palettes existed, named palettes and palette files against the
// colour file that gives the same colours, palettes in locations, and palette
// cycling.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "palette/NamedPalettes.h"
#include "palette/PaletteFile.h"
#include "palette/PaletteTable.h"
#include "picture/PictureLocation.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"
#include "render/Run.h"

namespace fs = std::filesystem;

namespace {

// A colour file (--colors) of the colours, "#RRGGBB" a line.
std::string ColorFileOf(const std::vector<TColor>& colors) {
  std::string text;
  for (const TColor c : colors) {
    char line[16];
    // TColor has red in its lowest byte, so the bytes are printed from the lowest up: 0x2040FF
    // becomes #FF4020. A line takes eight characters and the terminator, well within the buffer.
    std::snprintf(line, sizeof line, "#%02X%02X%02X\n", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    text += line;
  }
  return text;
}

class RenderPalettes : public testing::Test {
 protected:
  std::string At(const std::string& name) const { return (temp.Path() / name).string(); }
  // Renders, expecting success, over an earlier file of the name.
  void Render(std::vector<std::string> args, const std::string& file) {
    // With -f a test can render to the same name again and again, as the loops below do. The file
    // name goes last, after all options.
    args.push_back("-q");
    args.push_back("-f");
    args.push_back(At(file));
    const TRun run = RenderWith(args);
    // A failed ASSERT leaves only this function; the test that called it goes on to its own
    // comparison.
    ASSERT_EQ(run.Code, kExitOk) << run.Err;
  }
  TTemporaryDirectory temp;
};

// One stored picture and the options that must still produce it. The ending of File also decides
// the format of the new picture.
struct TMainPicture {
  const char* Name;
  std::vector<std::string> Args;
  const char* File;  // in data/, made by main's corvana-render with these options before palettes existed
};

class PicturesWithoutAPalette : public RenderPalettes, public testing::WithParamInterface<TMainPicture> {};

TEST_P(PicturesWithoutAPalette, AreByteForByteWhatMainDrew) {
  const TMainPicture& c = GetParam();
  // The output takes the stored file's ending, so main-moduli.gif is compared with a t.gif.
  const std::string ending = fs::path(c.File).extension().string();
  Render(c.Args, "t" + ending);
  // Whole files are compared, so a change in an encoder or in the PNG's location text fails here
  // too, even if the pixels stay the same.
  EXPECT_EQ(ContentOf(At("t" + ending)), ContentOf(fs::path(CORVANA_RENDER_DATA) / c.File));
}

// The function at the end names the tests after their cases. GoogleTest allows only letters,
// digits and underscores in such names, hence the names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, PicturesWithoutAPalette,
    testing::Values(
        TMainPicture{"RemainderPngWithItsLocation", {"-m", "7", "--mode=remainder", "-r", "60", "-s", "64x48"},
                     "main-m7-remainder.png"},
        TMainPicture{"RegionPng",
                     {"-m", "6", "--mode=remainder", "--rows=1000:1100", "--entries=400:480", "-s", "48x40"},
                     "main-m6-region.png"},
        TMainPicture{"ModulusAnimation",
                     {"-m", "5", "--mode=remainder", "--animate=modulus:3:5", "-r", "40", "-s", "40x30"},
                     "main-moduli.gif"},
        TMainPicture{"ShadedBmpOfALaterDrawing",
                     {"-m", "5", "-r", "100", "--shade", "-s", "40x30", "--drawing=3", "--no-black-zero"},
                     "main-m5-shaded.bmp"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Modulus 9 in remainder mode gives residues 0 to 8, so the palettes and colour files used with
// these options are mostly nine colours long.
const std::vector<std::string> kResidues = {"-m", "9", "--mode=remainder", "-r", "81", "-s", "90x70"};

// The first list is taken by value, so the additions go into a copy and kResidues stays as it is
// for the next render.
std::vector<std::string> Plus(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(RenderPalettes, ANamedPaletteIsTheColourFileOfItsColoursOverTheResidues) {
  for (const char* name : {"viridis", "turbo", "okabe-ito", "greys"}) {
    Render(Plus(kResidues, {std::string("--palette=") + name}), "named.bmp");
    // Nine colours are asked for, one for each residue of modulus 9, so both pictures should use
    // the same table.
    WriteText(At("colors.txt"), ColorFileOf(NamedPaletteColors(name, 9)));
    Render(Plus(kResidues, {"--colors", At("colors.txt")}), "file.bmp");
    EXPECT_EQ(ContentOf(At("named.bmp")), ContentOf(At("file.bmp"))) << name;
  }
}

// The mode is left at its default, where an entry is either divisible or not. So two colours are
// expected although the modulus is 4, and black for zero is off so that the palette's first end is
// seen.
TEST_F(RenderPalettes, DivisibilityTakesThePalettesTwoEnds) {
  Render({"-m", "4", "-r", "64", "-s", "64x48", "--no-black-zero", "--palette=magma"}, "named.bmp");
  WriteText(At("colors.txt"), ColorFileOf(NamedPaletteColors("magma", 2)));
  Render({"-m", "4", "-r", "64", "-s", "64x48", "--no-black-zero", "--colors", At("colors.txt")}, "file.bmp");
  EXPECT_EQ(ContentOf(At("named.bmp")), ContentOf(At("file.bmp")));
}

// The first colour is black itself, so the picture is the same whether or not residue zero is
// forced to black. The other eight differ from one another, which makes a wrong order visible.
TEST_F(RenderPalettes, APaletteFileGivesItsColoursInOrder) {
  const std::vector<TColor> colors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                      0xFFFF00, 0x808080, 0x404040};
  WritePaletteFile(At("mine.gpl"), colors);
  Render(Plus(kResidues, {"--palette=" + At("mine.gpl")}), "gpl.bmp");
  WriteText(At("colors.txt"), ColorFileOf(colors));
  Render(Plus(kResidues, {"--colors", At("colors.txt")}), "file.bmp");
  EXPECT_EQ(ContentOf(At("gpl.bmp")), ContentOf(At("file.bmp")));
  // The same colours as a Fractint map, by hand.
  WriteText(At("mine.MAP"), "0 0 0 black\n255 0 0\n0 255 0\n0 0 255\n255 255 0\n255 0 255\n0 255 255\n"
                            "128 128 128\n64 64 64 ; grey\n");
  // The map also has an upper-case ending and words after some of the numbers, none of which may
  // change the colours. It is compared with the same file.bmp as above.
  Render(Plus(kResidues, {"--palette=" + At("mine.MAP")}), "map.bmp");
  EXPECT_EQ(ContentOf(At("map.bmp")), ContentOf(At("file.bmp")));
}

TEST_F(RenderPalettes, ThePngsLocationRedrawsTheSamePicture) {
  // Four colours for nine residues, so the file alone does not cover the modulus.
  WritePaletteFile(At("mine.gpl"), std::vector<TColor>{0x000000, 0x2040FF, 0x10C010, 0xC01010});
  for (const std::string& palette : std::vector<std::string>{"--palette=cividis", "--palette=" + At("mine.gpl")}) {
    Render(Plus(kResidues, {palette}), "first.png");
    const std::string png = ContentOf(At("first.png"));
    // The span only points into `png`, which therefore has to be kept until the location has been
    // read.
    const TPictureLocation read = ReadPictureLocation(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(read.Ok) << read.Error;
    const std::string location = read.Text;
    ASSERT_FALSE(location.empty());
    // A named palette is kept by its name, but a file's colours are written out, red first, so
    // 0x2040FF appears as FF4020. The location then does not depend on the palette file.
    EXPECT_NE(location.find(palette == "--palette=cividis" ? ";palette=cividis;" : ";colors=000000,FF4020,10C010,"),
              std::string::npos)
        << location;
    // kResidues is left out on purpose: modulus, mode, rows and size must all come from the
    // location. As the PNG holds its location too, equal files also mean that the same text was
    // written again.
    Render({"--location=" + location}, "again.png");
    EXPECT_EQ(ContentOf(At("again.png")), ContentOf(At("first.png"))) << palette;
  }
}

// A bad value and an unknown name are wrong usage, while a file that is not there is a failure.
// The value 300 stands on the third line, hence the 3 in the message.
TEST_F(RenderPalettes, BadPaletteFilesSayWhereAndWriteNothing) {
  WriteText(At("bad.gpl"), "GIMP Palette\nName: bad\n10 20 300\n");
  const TRun bad = RenderWith(Plus(kResidues, {"--palette=" + At("bad.gpl"), At("t.bmp")}));
  EXPECT_EQ(bad.Code, kExitUsage);
  EXPECT_EQ(bad.Err, "corvana-render: " + At("bad.gpl") + ":3: the blue value '300' is not a whole number from 0 to 255\n");
  const TRun missing = RenderWith(Plus(kResidues, {"--palette=" + At("none.gpl"), At("t.bmp")}));
  EXPECT_EQ(missing.Code, kExitFailure);
  EXPECT_EQ(missing.Err, "corvana-render: cannot read palette file " + At("none.gpl") + ": No such file or directory\n");
  const TRun unknown = RenderWith(Plus(kResidues, {"--palette=jet", At("t.bmp")}));
  EXPECT_EQ(unknown.Code, kExitUsage);
  // Only the start of the list is compared, so palettes added after viridis do not break the test.
  EXPECT_NE(unknown.Err.find("invalid palette 'jet': must be one of random, viridis,"), std::string::npos) << unknown.Err;
  // All three runs were given this name, so one check at the end is enough.
  EXPECT_FALSE(fs::exists(At("t.bmp")));
}

TEST_F(RenderPalettes, CyclingTurnsTheColoursThroughTheResiduesAndLoops) {
  constexpr int kFrames = 4;
  const TRun run = RenderWith(Plus(kResidues, {"--palette=plasma", "--animate=palette:4", "--frames=" + At("f%d.bmp"), "-q", "-f"}));
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  // The unturned colours, from which the expected frames are worked out without the animation
  // code.
  const std::vector<TColor> table = PaletteTable("plasma", 9, 9, 1, true);
  for (int f = 0; f < kFrames; ++f) {
    // Frame f: colours 1 ... 8 turned f * 8 / 4 = 2f places, colour 0 black.
    std::vector<TColor> turned(table.begin(), table.begin() + 9);
    // In frame 1, residue 1 takes colour 3, since (0 + 2) % 8 = 2, and residue 7 wraps round to
    // colour 1, since (6 + 2) % 8 = 0. Taking the remainder before adding 1 keeps colour 0 out of
    // the turning.
    for (int i = 1; i < 9; ++i) turned[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(1 + (i - 1 + 2 * f) % 8)];
    WriteText(At("colors.txt"), ColorFileOf(turned));
    Render(Plus(kResidues, {"--colors", At("colors.txt")}), "still.bmp");
    EXPECT_EQ(ContentOf(At("f" + std::to_string(f) + ".bmp")), ContentOf(At("still.bmp"))) << "frame " << f;
  }
  // Frames count from 0, so four of them end at f3. A fifth would be turned 8 places, the same as
  // frame 0, and would make the loop pause.
  EXPECT_FALSE(fs::exists(At("f4.bmp")));
}

}  // namespace
