// corvana-render's regions end to end: the files --rows, --entries and
// --location write, the pictures they must equal, and what they refuse.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PngChunks.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"
#include "picture/BmpEncoder.h"
#include "picture/PngEncoder.h"
#include "picture/RegionRender.h"
#include "picture/ViewLocation.h"
#include "picture/ViewPainter.h"
#include "palette/RenderPalette.h"
#include "render/Run.h"

namespace fs = std::filesystem;

namespace {

struct TSameCase {
  const char* Name;
  std::vector<std::string> Settings;
  int Range;
};

class RowsFromTheTop : public testing::TestWithParam<TSameCase> {};

// --rows=0:R-1 is the picture -r R gives, byte for byte.
TEST_P(RowsFromTheTop, EqualTheRangeByteForByte) {
  TTemporaryDirectory temp;
  const fs::path a = temp.Path() / "range.bmp";
  const fs::path b = temp.Path() / "rows.bmp";
  std::vector<std::string> range = GetParam().Settings;
  range.insert(range.end(), {"-r", std::to_string(GetParam().Range), a.string()});
  std::vector<std::string> rows = GetParam().Settings;
  rows.insert(rows.end(), {"--rows=0:" + std::to_string(GetParam().Range - 1), b.string()});
  ASSERT_EQ(RenderCode(range), kExitOk);
  ASSERT_EQ(RenderCode(rows), kExitOk);
  EXPECT_EQ(ContentOf(a), ContentOf(b));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RowsFromTheTop,
    testing::Values(TSameCase{"Two", {}, 2}, TSameCase{"Default", {"-m", "5", "--mode=remainder"}, 128},
                    TSameCase{"OnePixelColumns", {"-m", "3", "--lock-ones"}, 591},
                    TSameCase{"RowByRow", {"-K", "2", "-L", "3", "-M", "1", "-m", "7", "--mode=remainder"}, 1000},
                    TSameCase{"Shaded", {"-m", "4", "--shade", "--size=101x77"}, 3000},
                    TSameCase{"Longest", {"-m", "10000", "--mode=remainder"}, 500000}),
    [](const testing::TestParamInfo<TSameCase>& info) { return std::string(info.param.Name); });

TEST(RenderRegion, WritesTheRegionPictureAndTheLocationGivesTheSame) {
  TTemporaryDirectory temp;
  const fs::path rows = temp.Path() / "rows.png";
  const fs::path location = temp.Path() / "location.png";
  ASSERT_EQ(RenderCode({"-m", "10000", "--mode=remainder", "--rows=1000000000000000:1000000000000505",
                    "--entries=499999999999000:500000000001000", "--shade", "--samples=4", rows.string()}),
            kExitOk);
  ASSERT_EQ(RenderCode({"--location=corvana:m=10000;mode=remainder;rows=1000000000000000:1000000000000505;"
                    "entries=499999999999000:500000000001000;size=592x506",
                    "--shade", "--samples=4", location.string()}),
            kExitOk);
  EXPECT_EQ(ContentOf(rows), ContentOf(location));
  // The same view with its scales written out: a row and 2001/296 half cells
  // a pixel, from U = 2 * 499999999999000 - 1000000000000505.
  const fs::path scales = temp.Path() / "scales.png";
  ASSERT_EQ(RenderCode({"--location=corvana:m=10000;mode=remainder;top=1000000000000000;left=-2505;"
                    "rows-per-pixel=1/1;u-per-pixel=2001/296;size=592x506",
                    "--shade", "--samples=4", scales.string()}),
            kExitOk);
  EXPECT_EQ(ContentOf(rows), ContentOf(scales));

  TRegionJob job;
  job.Recipe.Rule = {1, 1, 0, 10000};
  job.Recipe.Coloring = TColoring::Residue;
  job.Recipe.Colors = RenderColors(10000, 1, true, {});
  job.Samples = 4;
  const TTriangleView view = TTriangleView::OfRegion(1000000000000000ULL, 1000000000000505ULL, 499999999999000ULL,
                                                     500000000001000ULL, 592, 506);
  // With the region's location (the same from --rows and --location) in a text chunk.
  const std::vector<std::uint8_t> png = EncodePng(
      RenderRegion(view, job),
      LocationTexts("corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
                    "rows=1000000000000000:1000000000000505;entries=499999999999000:500000000001000;size=592x506"));
  EXPECT_EQ(ContentOf(rows), std::string(png.begin(), png.end()));
}

// --shade over rows 1 ... 729 of the binomials under 9 (3 rows a pixel): every pixel in exact
// density (held against every cell counted in the picture tests), not the
// mean of its samples; --samples=1 keeps one point a pixel.
TEST(RenderRegion, ShadesTheBinomialsUnderPowersOfSmallPrimesInExactDensity) {
  TTemporaryDirectory temp;
  const fs::path shaded = temp.Path() / "shaded.bmp";
  const fs::path one = temp.Path() / "one.bmp";
  ASSERT_EQ(RenderCode({"-m", "9", "--rows=1:729", "--size=243x200", "--shade", shaded.string()}),
            kExitOk);
  ASSERT_EQ(RenderCode({"-m", "9", "--rows=1:729", "--size=243x200", "--shade", "--samples=1", one.string()}),
            kExitOk);
  TRegionJob job;
  job.Recipe.Rule = {1, 1, 0, 9};
  job.Recipe.Colors = RenderColors(9, 1, true, {});
  job.Samples = 16;
  const TTriangleView view = TTriangleView::OfRows(1, 729, 243, 200);
  const auto bmp = [](const TBitmap& b) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(b);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string sampled = bmp(RenderRegion(view, job));
  job.Density = true;
  const std::string exact = bmp(RenderRegion(view, job));
  EXPECT_TRUE(exact != sampled);
  EXPECT_TRUE(ContentOf(shaded) == exact);
  job.Samples = 1;
  EXPECT_TRUE(ContentOf(one) == bmp(RenderRegion(view, job)));
}

TEST(RenderRegion, RefusesRowByRowRulesPastTheLimitAndWritesNothing) {
  TTemporaryDirectory temp;
  const fs::path out = temp.Path() / "deep.png";
  std::string err;
  EXPECT_EQ(RenderCode({"-K", "2", "-L", "3", "-M", "1", "--rows=5000000:5000100", out.string()}, &err), kExitUsage);
  EXPECT_NE(err.find("row 5000100 is too deep for this rule (K=2, L=3, M=1, modulus 2)"), std::string::npos) << err;
  EXPECT_NE(err.find("goes to row 2097151"), std::string::npos) << err;
  EXPECT_NE(err.find("reach any row to 10^18"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(temp.Path()));
  // The same rows of a rule with a closed form are drawn.
  EXPECT_EQ(RenderCode({"-K", "2", "-L", "3", "--rows=5000000:5000100", out.string()}), kExitOk);
}

}  // namespace

// A location's hidden residues are drawn as the background, the whole
// triangle's rows (which otherwise take the window's drawing) too, and the
// picture's own location keeps them.
TEST(RenderRegion, LocationsHiddenResiduesAreTheBackground) {
  for (const char* view : {"rows=0:99;entries=0:99;size=100x100", "rows=1000:1199;entries=400:599;size=200x200"}) {
    SCOPED_TRACE(view);
    const std::string location =
        std::string("corvana:m=5;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;hide=0,3;") + view;
    TTemporaryDirectory temp;
    const fs::path out = temp.Path() / "hidden.png";
    ASSERT_EQ(RenderCode({"--location=" + location, out.string()}), kExitOk);
    const TViewLocation l = ParseLocation(location);
    TRegionJob job;
    job.Recipe = l.Recipe;
    job.Recipe.Colors = RenderColors(5, 1, true, {});
    TViewSettings settings;
    settings.Recipe = job.Recipe;
    TViewImage image;
    ASSERT_TRUE(TViewPainter(settings).Paint(l.View, 1, image, nullptr));
    // The painter's hidden cells are white (HiddenColorsTest); the file is that picture.
    const std::vector<std::uint8_t> png = EncodePng(RenderRegion(l.View, job), LocationTexts(location));
    EXPECT_EQ(ContentOf(out), std::string(png.begin(), png.end()));
    int white = 0;
    for (std::size_t i = 0; i < image.Values.size(); ++i) {
      if (image.Values[i] == 0 || image.Values[i] == 3) {
        ++white;
        EXPECT_EQ(image.Pixels[i], PixelOf(TViewPainter::kBackground));
      }
    }
    EXPECT_GT(white, 0);
  }
}
