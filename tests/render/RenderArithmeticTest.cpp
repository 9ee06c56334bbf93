// corvana-render's colourings by arithmetic (--mode=log, order, character,
// digit, unit): the picture is the one painter's region picture of rows
// 0 ... R-1 with the location it carries, --rows and --location give the same
// bytes, and a modulus or rule a colouring cannot take is refused with exit
// code 2 and a message naming it, no file written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "palette/RenderPalette.h"
#include "picture/ArithmeticColoring.h"
#include "picture/PngEncoder.h"
#include "picture/RegionRender.h"
#include "render/HelpText.h"
#include "render/Run.h"
#include "tests/support/PngChunks.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

struct TModeCase {
  const char* Name;
  const char* Mode;
  TColoring Coloring;
  std::int32_t Modulus;
};
// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the bytes of the struct.
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.Name; }

class RenderArithmetic : public testing::TestWithParam<TModeCase> {};

// Three command lines for the same 200 rows must give the very bytes of a picture built here from
// the painter and the encoder.
TEST_P(RenderArithmetic, DrawsThePaintersRegionOfTheRows) {
  const TModeCase& c = GetParam();
  TTemporaryDirectory temp;
  const fs::path range = temp.Path() / "range.png";
  const fs::path rows = temp.Path() / "rows.png";
  const fs::path located = temp.Path() / "location.png";
  const std::string m = std::to_string(c.Modulus);
  // -r 200 counts rows from the apex, so it is rows 0 to 199, the same as --rows=0:199 below.
  ASSERT_EQ(RenderCode({"-m", m, std::string("--mode=") + c.Mode, "-r", "200", "--size=300x180", range.string()}), kExitOk);
  ASSERT_EQ(RenderCode({"-m", m, std::string("--mode=") + c.Mode, "--rows=0:199", "--size=300x180", rows.string()}), kExitOk);
  // This text is also stored in the expected picture, so its fields, their order and the
  // written-out defaults have to be just what the renderer stores; the same pixels with another
  // spelling would fail.
  const std::string location = "corvana:m=" + m + ";K=1;L=1;M=0;lock-ones=no;mode=" + c.Mode +
                               ";drawing=1;black-zero=yes;rows=0:199;entries=0:199;size=300x180";
  ASSERT_EQ(RenderCode({"--location=" + location, located.string()}), kExitOk);

  TRegionJob job;
  // K, L, M and the modulus, in that order: the binomial rule, as the location above spells it.
  job.Recipe.Rule = {1, 1, 0, c.Modulus};
  job.Recipe.Coloring = c.Coloring;
  // The 1 and true match drawing=1 and black-zero=yes in the location; they have to change
  // together with it.
  job.Recipe.Colors = RenderColors(c.Modulus, 1, true, {});
  const std::vector<std::uint8_t> png =
      EncodePng(RenderRegion(TTriangleView::OfRows(0, 199, 300, 180), job), LocationTexts(location));
  const std::string expected(png.begin(), png.end());
  EXPECT_EQ(ContentOf(range), expected);
  EXPECT_EQ(ContentOf(rows), expected);
  EXPECT_EQ(ContentOf(located), expected);
}

// 13, 31 and 11 are primes, 27 is 3^3 and 25 is 5^2: the first three colourings need a prime
// modulus, while the digit colouring takes a prime power.
INSTANTIATE_TEST_SUITE_P(Modes, RenderArithmetic,
                         testing::Values(TModeCase{"Log", "log", TColoring::DiscreteLog, 13},
                                         TModeCase{"Order", "order", TColoring::Order, 31},
                                         TModeCase{"Character", "character", TColoring::Character, 11},
                                         TModeCase{"Digit", "digit", TColoring::LastDigit, 27},
                                         TModeCase{"Unit", "unit", TColoring::UnitPart, 25}),
                         [](const testing::TestParamInfo<TModeCase>& info) { return std::string(info.param.Name); });

struct TRefusedCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
};
void PrintTo(const TRefusedCase& c, std::ostream* os) { *os << c.Name; }

class RenderArithmeticRefusals : public testing::TestWithParam<TRefusedCase> {};

TEST_P(RenderArithmeticRefusals, ExitWithTwoNamingTheModulusAndWriteNothing) {
  TTemporaryDirectory temp;
  const fs::path out = temp.Path() / "out.gif";
  std::vector<std::string> args = GetParam().Args;
  args.push_back(out.string());
  std::string err;
  EXPECT_EQ(RenderCode(args, &err), kExitUsage);
  // A part of the message is enough, as standard error also carries the program's name and a hint.
  EXPECT_NE(err.find(GetParam().Message), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out));
}

// In the last row the moduli 7 to 9 make three frames; 7 is prime and 8 is not, so the refusal
// names frame 2, and it has to come before the file is begun.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderArithmeticRefusals,
    testing::Values(
        TRefusedCase{"LogUnderAComposite", {"--mode=log", "-m", "12"},
                     "the discrete-logarithm colouring needs a prime modulus; modulus 12 is not prime"},
        TRefusedCase{"OrderUnderAPrimePower", {"--mode=order", "-m", "9"}, "modulus 9 is not prime"},
        TRefusedCase{"CharacterUnderOne", {"--mode=character", "-m", "1"}, "modulus 1 is not prime"},
        TRefusedCase{"DigitUnderTwoPrimes", {"--mode=digit", "-m", "10", "--rows=5:50"},
                     "needs a prime power modulus p^e; modulus 10 is not one"},
        TRefusedCase{"UnitOfAnotherRule", {"--mode=unit", "-m", "9", "-K", "2"}, "needs the binomial rule"},
        TRefusedCase{"LogInALocation", {"--location=corvana:m=15;mode=log;rows=0:9;size=5x5"},
                     "modulus 15 is not prime"},
        TRefusedCase{"GrowingTriangleOfAnAnimation", {"--mode=log", "-m", "7", "--animate=rows:10:100:5"},
                     "--animate=rows grows the triangle of --range, which --mode=log does not draw"},
        TRefusedCase{"LogOverModuliOfAnAnimation",
                     {"--location=corvana:m=7;mode=log;rows=0:99;size=50x40", "--animate=modulus:7:9"},
                     "modulus 8 is not prime (frame 2 of --animate)"}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return std::string(info.param.Name); });

// Each mode has its entry, with its reason, in the manual page's --mode and a word in --help.
TEST(RenderArithmetic, TheManualAndHelpListEveryMode) {
  const std::string manual = ContentOf(CORVANA_RENDER_MANUAL);
  // An empty text would otherwise show up as five missing entries.
  ASSERT_FALSE(manual.empty());
  const std::string help = HelpText();
  // A colouring added to the enumeration has to be added here by hand to be covered.
  for (const TColoring c : {TColoring::DiscreteLog, TColoring::Order, TColoring::Character, TColoring::LastDigit,
                            TColoring::UnitPart}) {
    const std::string name(ArithmeticColoringName(c));
    ASSERT_FALSE(name.empty());
    // In the page's source a tagged paragraph starts with .TP, has the name in bold on the next
    // line and the reason in parentheses on the one after.
    EXPECT_NE(manual.find(".TP\n.B " + name + "\n("), std::string::npos) << name;
    EXPECT_NE(help.find("'" + name + "'"), std::string::npos) << name;
  }
}

}  // namespace
