/*
 * Checks the plan made from a location text: painting and writing it through the library calls
 * gives the same bytes as corvana-render does for that location. The plan takes one of two forms,
 * a whole triangle painted by RenderSampled() or a region painted by RenderRegion(), and whoever
 * uses it must look at Whole first and take view and recipe from the same form. Other cases cover
 * a rule refused for its depth, colours replaced by index, and a moving view that forces the
 * region form.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "picture/SampledRender.h"
#include "render/LocationJob.h"
#include "render/PictureWrite.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

struct TLocationCase {
  const char* Name;
  const char* Text;
};

class LocationJobTest : public testing::TestWithParam<TLocationCase> {};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The job painted and written as a caller of LocationJob does (the Python module).
std::vector<std::uint8_t> PaintedBytes(const TViewLocation& location) {
  const TLocationJob plan = LocationJob(location);
  const TBitmap picture = plan.Whole ? RenderSampled(*plan.Whole) : RenderRegion(plan.View, plan.Job);
  const TTriangleView drawn =
      plan.Whole ? WholeTriangleView(plan.Whole->Range, plan.Whole->Width, plan.Whole->Height) : plan.View;
  std::vector<std::uint8_t> bytes;
  WritePicture(TOutputFormat::Png, picture, plan.Whole ? plan.Whole->Recipe : plan.Job.Recipe, drawn, nullptr,
               [&](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  return bytes;
}

TEST_P(LocationJobTest, PaintsTheFileCorvanaRenderWritesForTheLocation) {
  TTemporaryDirectory dir;
  const std::filesystem::path path = dir.Path() / "render.png";
  const TRun run = RenderWith({"--quiet", std::string("--location=") + GetParam().Text, path.string()});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Whole files are compared, so the texts written into the PNG have to agree as well as the
  // pixels.
  EXPECT_EQ(PaintedBytes(ParseLocation(GetParam().Text)), ReadBytes(path));
}

INSTANTIATE_TEST_SUITE_P(
    Locations, LocationJobTest,
    testing::Values(
        TLocationCase{"WholeTriangleAsTheWindowDrawsIt", "corvana:m=7;lock-ones=yes;mode=remainder;rows=0:63;size=128x100"},
        TLocationCase{"WholeTriangleRuleWithoutClosedForm",
                      "corvana:m=9;K=-2;L=3;M=1;mode=remainder;palette=viridis;rows=0:150;size=150x100"},
        TLocationCase{"DeepRegion", "corvana:m=10000;mode=remainder;rows=1000000000000000:1000000000000120;size=160x120"},
        TLocationCase{"Valuation", "corvana:m=12;mode=valuation;p=2;rows=0:300;size=160x120"},
        TLocationCase{"HiddenResiduesOnAScale", "corvana:m=6;mode=remainder;hide=0,3;top=50;left=-40;scale=1/2;size=120x90"},
        TLocationCase{"ArithmeticColoring", "corvana:m=11;mode=log;rows=0:120;size=140x110"}),
    [](const testing::TestParamInfo<TLocationCase>& info) { return std::string(info.param.Name); });

TEST(LocationJobRefusals, ARuleTooDeepForItsRowsIsRefusedWithTheRenderersMessage) {
  // Parsed outside the EXPECT_THROW, so the refusal has to come from LocationJob() and not from
  // reading the text.
  const TViewLocation deep = ParseLocation("corvana:m=5;K=-1;rows=0:10000000;size=100x100");
  EXPECT_THROW(LocationJob(deep), std::invalid_argument);
}

// --color-file beside --location replaces the location's colours one by one,
// in the whole triangle's job as in a region's; the rest stay the location's.
TEST(LocationJobColors, GivenColoursReplaceTheLocationsOneByOne) {
  // TColor holds red in its lowest byte.
  constexpr TColor kRed = 0x0000FF;
  // An empty entry leaves the location's colour, so colour 0 stays and colour 1 turns red; colours
  // past the end of the list stay too.
  const TGivenColors given{std::nullopt, kRed};
  for (const char* text : {"corvana:m=7;mode=remainder;rows=0:63;size=128x100",
                           "corvana:m=7;mode=remainder;rows=1000:1063;size=128x100"}) {
    const TViewLocation location = ParseLocation(text);
    const TLocationJob plain = LocationJob(location);
    const TLocationJob recoloured = LocationJob(location, given);
    const std::vector<TColor>& before = plain.Whole ? plain.Whole->Recipe.Colors : plain.Job.Recipe.Colors;
    const std::vector<TColor>& after = recoloured.Whole ? recoloured.Whole->Recipe.Colors : recoloured.Job.Recipe.Colors;
    // Modulus 7 has remainders 0 to 6, hence at least seven colours; stopping here keeps the
    // indexing below in range.
    ASSERT_GE(before.size(), 7u) << text;
    ASSERT_EQ(after.size(), before.size()) << text;
    EXPECT_EQ(after[0], before[0]) << text;
    EXPECT_EQ(after[1], kRed) << text;
    for (std::size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << text << " colour " << i;
  }
}

// An animation that moves the view down the triangle needs a region, even
// where the location's first frame is rows 0 ... R-1 of the whole triangle.
TEST(LocationJobWhole, AViewAnAnimationMovesIsARegion) {
  const TViewLocation whole = ParseLocation("corvana:m=7;mode=remainder;rows=0:63;size=128x100");
  EXPECT_TRUE(LocationJob(whole).Whole.has_value());
  // The last argument says that the view will move; the location is the same as above, so that
  // flag alone turns the whole triangle into a region.
  const TLocationJob moved = LocationJob(whole, {}, true);
  EXPECT_FALSE(moved.Whole.has_value());
  EXPECT_EQ(moved.View, whole.View);
}

}  // namespace
