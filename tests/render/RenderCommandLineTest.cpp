// corvana-render's command line: what each option sets, and the messages and
// exit codes of lines that make no sense.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "render/CommandLine.h"
#include "render/Run.h"
#include "render/UsageError.h"

namespace {

// Makes strings of the literals; the program's own name is not among the words, as the parser
// expects only what follows it.
std::vector<std::string> Words(std::initializer_list<const char*> words) { return {words.begin(), words.end()}; }

TCommandLine Parse(std::initializer_list<const char*> words) {
  const std::vector<std::string> args = Words(words);
  return ParseCommandLine(args);
}

}  // namespace

// The output file is the one word given, since a line without it is refused; the values checked
// are the defaults, and the comparison with the window relies on several of them by leaving
// options out.
TEST(RenderCommandLine, DefaultsAreTheWindowsStartValues) {
  const TRenderOptions o = Parse({"out.bmp"}).Options;
  EXPECT_EQ(o.Settings.Modulus, 2);
  EXPECT_EQ(o.Settings.Range, 128);
  EXPECT_EQ(o.Settings.K, 1);
  EXPECT_EQ(o.Settings.L, 1);
  EXPECT_EQ(o.Settings.M, 0);
  EXPECT_EQ(o.Mode, TColorMode::DivisibleOnly);
  EXPECT_FALSE(o.LockOnes);
  EXPECT_TRUE(o.BlackZero);
  EXPECT_EQ(o.Drawing, 1);
  EXPECT_TRUE(o.ColorFile.empty());
  EXPECT_EQ(o.Width, 592);
  EXPECT_EQ(o.Height, 506);
  EXPECT_FALSE(o.Shade);
  EXPECT_FALSE(o.Quiet);
  EXPECT_FALSE(o.Force);
  EXPECT_EQ(o.Threads, 0);  // one per processor
  EXPECT_EQ(o.Output, "out.bmp");
  // No option names the format; it follows from the ending of the file name.
  EXPECT_EQ(o.Format, TOutputFormat::Bmp);
}

// Values are given both after '=' and as the next word, and several sit on the limits the parser
// accepts: range 500000, both ends of 32 bits for K and L, drawing 1000000000 and 1024 threads.
TEST(RenderCommandLine, EveryOptionInLongForm) {
  const TRenderOptions o = Parse({"--modulus=7", "--range", "500000", "--k=-2147483648", "--l=2147483647", "--m=-5",
                                  "--mode=remainder", "--lock-ones", "--no-black-zero", "--drawing=1000000000",
                                  "--colors=c.txt", "--size=16384x1", "--shade", "--quiet", "--force", "--threads=1024",
                                  "Out.PNG"})
                              .Options;
  EXPECT_EQ(o.Settings.Modulus, 7);
  EXPECT_EQ(o.Settings.Range, 500000);
  // The sign has to be read together with the digits: 2147483648 without it does not fit in 32
  // bits.
  EXPECT_EQ(o.Settings.K, INT32_MIN);
  EXPECT_EQ(o.Settings.L, INT32_MAX);
  EXPECT_EQ(o.Settings.M, -5);
  EXPECT_EQ(o.Mode, TColorMode::Remainder);
  EXPECT_TRUE(o.LockOnes);
  EXPECT_FALSE(o.BlackZero);
  EXPECT_EQ(o.Drawing, 1000000000);
  EXPECT_EQ(o.ColorFile, "c.txt");
  // Width is the number before the x; 16384x1 here and 1x16384 in the next test would show the two
  // swapped.
  EXPECT_EQ(o.Width, 16384);
  EXPECT_EQ(o.Height, 1);
  EXPECT_TRUE(o.Shade);
  EXPECT_TRUE(o.Quiet);
  EXPECT_TRUE(o.Force);
  EXPECT_EQ(o.Threads, 1024);
  // The ending is matched without regard to case: Out.PNG is a PNG.
  EXPECT_EQ(o.Format, TOutputFormat::Png);
}

// A short option takes its value from the rest of the word, as in -m10000, or from the next word,
// as in -r 2. Flags without a value can share a dash, so -qf is -q and -f.
TEST(RenderCommandLine, ShortFormsGroupedFlagsAndTheEndOfOptions) {
  const TRenderOptions o =
      Parse({"-m10000", "-r", "2", "-K", "-3", "-L+4", "-M", "0", "-qf", "-d", "2", "-cc.txt", "-s1x16384", "--",
             "-x.bmp"})
          .Options;
  EXPECT_EQ(o.Settings.Modulus, 10000);
  EXPECT_EQ(o.Settings.Range, 2);
  EXPECT_EQ(o.Settings.K, -3);  // a value may look like an option
  // A leading plus sign is accepted; two signs are refused, as the table below shows with '+-1'.
  EXPECT_EQ(o.Settings.L, 4);
  EXPECT_EQ(o.Settings.M, 0);
  EXPECT_TRUE(o.Quiet);
  EXPECT_TRUE(o.Force);
  EXPECT_EQ(o.Drawing, 2);
  EXPECT_EQ(o.ColorFile, "c.txt");
  EXPECT_EQ(o.Width, 1);
  EXPECT_EQ(o.Height, 16384);
  // After -- the words are operands, so a name that starts with a dash is a file and not the
  // option -x.
  EXPECT_EQ(o.Output, "-x.bmp");
}

// The last word wins between a flag and its opposite, and between the short and long spelling of
// one option: -m 3 and then --modulus=4 leaves 4.
TEST(RenderCommandLine, LaterOptionsWin) {
  const TRenderOptions o = Parse({"--no-black-zero", "--black-zero", "-m", "3", "--modulus=4", "a.bmp"}).Options;
  EXPECT_TRUE(o.BlackZero);
  EXPECT_EQ(o.Settings.Modulus, 4);
}

TEST(RenderCommandLine, HelpAndVersionNeedNoFile) {
  EXPECT_EQ(Parse({"--help"}).Action, TCommandAction::Help);
  EXPECT_EQ(Parse({"--version"}).Action, TCommandAction::Version);
  // Parsing stops at --help, so the unknown option after it is not reported; an error in front of
  // --help still is, as the last row of the table shows.
  EXPECT_EQ(Parse({"-m", "5", "--help", "--no-such-option"}).Action, TCommandAction::Help);
}

// Message holds only the middle of what is printed; the test adds the program's name before it and
// the hint after it.
struct TBadLine {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
};
// The names contain spaces, which test names may not, so the tests are numbered and a failure
// shows the name through this function.
void PrintTo(const TBadLine& c, std::ostream* os) { *os << c.Name; }

class RenderBadCommandLine : public testing::TestWithParam<TBadLine> {};

// The whole of what the user sees, and exit code 2; nothing on standard output.
TEST_P(RenderBadCommandLine, SaysWhatIsWrongAndExitsWithTwo) {
  std::ostringstream out;
  std::ostringstream err;
  // RunRender() takes the streams as arguments, so the test reads what the user would see without
  // starting a process.
  EXPECT_EQ(RunRender(GetParam().Args, out, err, false), kExitUsage);
  EXPECT_EQ(err.str(), std::string("corvana-render: ") + GetParam().Message +
                           "\nTry 'corvana-render --help' for more information.\n");
  EXPECT_EQ(out.str(), "");
}

// Limits are tried one step outside: modulus 0 and 10001, range 1 and 500001, K 2147483648. Row
// 1000000000000000001 fits in 64 bits and is refused as past 10^18, while 18446744073709551616 is
// 2^64 and gets its own message. With the default range of 128 the last row is 127, so entry 128
// is outside. An option that needs a value takes the next word whatever it is: --threads followed
// by a.bmp complains about 'a.bmp' as a count, not about a missing value.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderBadCommandLine,
    testing::Values(
        TBadLine{"unknown long option", {"--colour=x", "a.bmp"}, "unrecognized option '--colour'"},
        TBadLine{"unknown short option", {"-x", "a.bmp"}, "invalid option -- 'x'"},
        TBadLine{"unknown letter in a group", {"-qz", "a.bmp"}, "invalid option -- 'z'"},
        TBadLine{"missing long value", {"a.bmp", "--modulus"}, "option '--modulus' requires an argument"},
        TBadLine{"missing short value", {"a.bmp", "-r"}, "option requires an argument -- 'r'"},
        TBadLine{"value given to a flag", {"--shade=yes", "a.bmp"}, "option '--shade' doesn't allow an argument"},
        TBadLine{"modulus below 1", {"-m", "0", "a.bmp"},
                 "invalid modulus '0': must be a whole number from 1 to 10000"},
        TBadLine{"modulus above 10000", {"--modulus=10001", "a.bmp"},
                 "invalid modulus '10001': must be a whole number from 1 to 10000"},
        TBadLine{"range below 2", {"--range=1", "a.bmp"}, "invalid range '1': must be a whole number from 2 to 500000"},
        TBadLine{"range above 500000", {"--range=500001", "a.bmp"},
                 "invalid range '500001': must be a whole number from 2 to 500000"},
        TBadLine{"range not a number", {"--range=12a", "a.bmp"},
                 "invalid range '12a': must be a whole number from 2 to 500000"},
        TBadLine{"empty range", {"--range=", "a.bmp"}, "invalid range '': must be a whole number from 2 to 500000"},
        TBadLine{"K beyond 32 bits", {"-K", "2147483648", "a.bmp"},
                 "invalid K '2147483648': must be a whole number from -2147483648 to 2147483647"},
        TBadLine{"M with two signs", {"--m=+-1", "a.bmp"},
                 "invalid M '+-1': must be a whole number from -2147483648 to 2147483647"},
        TBadLine{"unknown mode", {"--mode=odd", "a.bmp"}, "invalid mode 'odd': must be 'divisible', 'remainder', 'log', 'order', 'character', 'digit' or 'unit'"},
        TBadLine{"drawing 0", {"--drawing=0", "a.bmp"},
                 "invalid drawing '0': must be a whole number from 1 to 1000000000"},
        TBadLine{"size without height", {"--size=640", "a.bmp"},
                 "invalid size '640': must be WIDTHxHEIGHT, each from 1 to 65536"},
        TBadLine{"size too wide", {"--size=65537x10", "a.bmp"},
                 "invalid size '65537x10': must be WIDTHxHEIGHT, each from 1 to 65536"},
        TBadLine{"size of no height", {"-s", "10x0", "a.bmp"},
                 "invalid size '10x0': must be WIDTHxHEIGHT, each from 1 to 65536"},
        TBadLine{"no threads", {"--threads=0", "a.bmp"},
                 "invalid thread count '0': must be a whole number from 1 to 1024"},
        TBadLine{"threads without a number", {"--threads", "a.bmp", "b.bmp"},
                 "invalid thread count 'a.bmp': must be a whole number from 1 to 1024"},
        TBadLine{"empty colour file name", {"--colors=", "a.bmp"}, "invalid colour file '': the name is empty"},
        TBadLine{"rows without a colon", {"--rows=5", "a.bmp"}, "invalid rows '5': must be FIRST:LAST, as in 0:99"},
        TBadLine{"rows of letters", {"--rows=a:b", "a.bmp"},
                 "invalid first of the rows 'a': must be plain decimal digits"},
        TBadLine{"rows of a colon alone", {"--rows=:", "a.bmp"}, "the first of the rows is missing"},
        TBadLine{"rows reversed", {"--rows=10:5", "a.bmp"}, "invalid rows '10:5': the first, 10, comes after the last, 5"},
        TBadLine{"rows past 10^18", {"--rows=0:1000000000000000001", "a.bmp"},
                 "invalid last of the rows '1000000000000000001': past 10^18 (1000000000000000000), the deepest row "
                 "shown"},
        TBadLine{"rows past 64 bits", {"--rows=18446744073709551616:18446744073709551617", "a.bmp"},
                 "invalid first of the rows '18446744073709551616': the number does not fit in 64 bits; rows go to "
                 "10^18"},
        TBadLine{"entries outside the rows", {"--rows=0:10", "--entries=3:11", "a.bmp"},
                 "invalid entries 3:11: entry 11 lies outside the last row shown, row 10, whose entries are 0 to 10"},
        TBadLine{"entries outside the range", {"--entries=0:128", "a.bmp"},
                 "invalid entries 0:128: entry 128 lies outside the last row shown, row 127, whose entries are 0 to 127"},
        TBadLine{"entries reversed", {"--rows=0:10", "--entries=4:3", "a.bmp"},
                 "invalid entries '4:3': the first, 4, comes after the last, 3"},
        TBadLine{"rows and range", {"--rows=0:9", "-r", "10", "a.bmp"},
                 "--rows and --range both say which rows to draw; give one of them"},
        TBadLine{"samples without shade", {"--samples=4", "a.bmp"}, "--samples is for shaded pictures: add --shade"},
        TBadLine{"no samples", {"--shade", "--samples=0", "a.bmp"},
                 "invalid sample count '0': must be a whole number from 1 to 1024"},
        TBadLine{"location and modulus", {"--location=corvana:rows=0:9;size=5x5", "-m", "3", "a.bmp"},
                 "--location gives the rule, the colours and the view; it does not go with --modulus"},
        TBadLine{"location without its prefix", {"--location=rows=0:9", "a.bmp"},
                 "invalid location 'rows=0:9': it must start with 'corvana:'"},
        TBadLine{"location with an unknown field", {"--location=corvana:zoom=2;rows=0:9;size=5x5", "a.bmp"},
                 "invalid location: unknown field 'zoom'"},
        TBadLine{"no output file", {"-m", "3"}, "missing output file"},
        TBadLine{"two output files", {"a.bmp", "b.png"}, "extra operand 'b.png'"},
        TBadLine{"unknown format", {"a.jpg"}, "cannot tell the format of 'a.jpg': the name must end in .bmp, .png, .gif, .webp, .mp4, .webm or .mkv"},
        TBadLine{"no extension", {"bmp"}, "cannot tell the format of 'bmp': the name must end in .bmp, .png, .gif, .webp, .mp4, .webm or .mkv"},
        TBadLine{"an error before --help", {"--modulus=0", "--help"},
                 "invalid modulus '0': must be a whole number from 1 to 10000"}));

TEST(RenderRun, HelpAndVersionGoToStandardOutput) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunRender(Words({"--help"}), out, err, true), kExitOk);
  // The first line is fixed; the rest of the help is free to change as long as the options listed
  // below are still named.
  EXPECT_TRUE(out.str().starts_with("Usage: corvana-render [OPTION]... FILE\n")) << out.str();
  // Every long option is described.
  for (const char* option : {"--modulus", "--range", "--k", "--l", "--m=", "--mode", "--lock-ones", "--black-zero",
                             "--no-black-zero", "--drawing", "--colors", "--size", "--shade", "--force", "--quiet",
                             "--threads", "--help", "--version"}) {
    // A plain text search, which is why --m= is listed with its equals sign: --m alone would be
    // found in --modulus.
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  }
  EXPECT_EQ(err.str(), "");

  // A second stream keeps the help text out of the comparison; err is shared, so it must still be
  // empty after both runs.
  std::ostringstream version;
  EXPECT_EQ(RunRender(Words({"--version"}), version, err, true), kExitOk);
  // Compared word for word, with the version number written out, so a new version has to be
  // entered here too.
  EXPECT_EQ(version.str(), "corvana-render (Corvana) 1.2\nWritten by the Corvana developers.\n");
  EXPECT_EQ(err.str(), "");
}
