// corvana-render's text and animations: --print against number theory written
// here (Lucas, Kummer, symmetry, Pascal's rule deep down) and the plain loop;
// --stats against Fine's product, (p(p+1)/2)^k and plain counts; animations
// read back with giflib and libwebp's demuxer, frame by frame against single
// renders; every bad command line with its message, exit code 2 and nothing written.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/PngChunks.h"
#include "tests/support/DecodedAnimation.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/NumberTheoryOracles.h"
#include "fuzz/PlainRows.h"
#include "picture/PngEncoder.h"
#include "render/Animation.h"
#include "picture/RegionCounts.h"
#include "render/StatsReport.h"
#include "render/FramePattern.h"
#include "palette/RenderPalette.h"
#include "render/UsageError.h"
#include "tests/support/RenderRun.h"
#include "render/Run.h"
#include "picture/SampledRender.h"

namespace fs = std::filesystem;

namespace {

TRun Render(const std::vector<std::string>& args) { return RenderWith(args); }

// "k value" lines as a map.
std::map<std::uint64_t, std::int64_t> Entries(const std::string& text) {
  // Reading stops at the first text that is not a pair of numbers, so an empty or failed output
  // gives an empty map. A repeated k overwrites the earlier value and leaves the map one short,
  // which the count in Print then shows.
  std::map<std::uint64_t, std::int64_t> entries;
  std::istringstream in(text);
  std::uint64_t k = 0;
  std::int64_t v = 0;
  while (in >> k >> v) entries[k] = v;
  return entries;
}

// Adds --print=n:first:last to the rule's own arguments, runs the program and hands back entry
// number to value. The arguments come by value, so the caller's list stays as it was. The checks
// here are EXPECTs because gtest's ASSERTs need a void function; after a failed run the callers'
// at() throws on the missing key, which gtest also reports as a failure.
std::map<std::uint64_t, std::int64_t> Print(std::uint64_t n, std::uint64_t first, std::uint64_t last,
                                            std::vector<std::string> more = {}) {
  more.push_back("--print=" + std::to_string(n) + ":" + std::to_string(first) + ":" + std::to_string(last));
  const TRun run = Render(more);
  EXPECT_EQ(run.Code, kExitOk) << run.Err;
  const auto entries = Entries(run.Out);
  // Both ends are included: 1000 to 1999 must give 1000 different keys. Loops over the returned
  // map rely on this, since an empty map would pass them without comparing anything.
  EXPECT_EQ(entries.size(), last - first + 1);
  return entries;
}


// 10^18, the deepest row --print accepts; the table of bad command lines below has 10^18 + 1
// refused.
constexpr std::uint64_t kDeep = 1000000000000000000;

}  // namespace

// Each printed entry is held against LucasBinomial, which works under a prime only; prime powers
// get the carry test that follows.
TEST(RenderPrint, DeepEntriesUnderAPrimeAreLucasProducts) {
  for (const std::uint64_t n : {kDeep, kDeep - 1, std::uint64_t{999999999999999989}}) {
    // The primes give digit strings of very different length: 10^18 has 60 digits in base 2, 22 in
    // base 7 and 5 in base 9973.
    for (const std::uint64_t p : {2ULL, 7ULL, 9973ULL}) {
      // A third of the way into the row, well away from the edge where entries are simply 1, n and
      // so on. The 201 entries stay inside the row because n / 3 + 200 is far below n.
      const auto start = n / 3;
      const auto entries = Print(n, start, start + 200, {"-m", std::to_string(p)});
      for (const auto& [k, v] : entries) {
        ASSERT_EQ(v, static_cast<std::int64_t>(LucasBinomial(n, k, p))) << "n " << n << " k " << k << " p " << p;
      }
    }
  }
}

TEST(RenderPrint, DeepEntriesUnderPrimePowersHaveKummersValuation) {
  // m = p^q: the entry is 0 exactly when there are q carries or more, and
  // otherwise divisible by p^carries and no higher power.
  for (const auto& [p, q] : {std::pair{2, 3}, std::pair{3, 4}, std::pair{7, 2}, std::pair{5, 5}}) {
    // The moduli come to 8, 81, 49 and 3125, all within the 1 to 10000 the program takes.
    std::int64_t m = 1;
    for (int i = 0; i < q; ++i) m *= p;
    // Taking p off 10^18 keeps the row in range and changes its digits above the lowest. In base
    // 5, for instance, 10^18 - 5 ends in a 0 with seventeen 4s above it.
    const std::uint64_t n = kDeep - static_cast<std::uint64_t>(p);
    const auto entries = Print(n, 12345, 12345 + 400, {"-m", std::to_string(m)});
    for (const auto& [k, v] : entries) {
      // Kummer's theorem: the power of p in n over k is the number of carries when k and n - k are
      // added in base p. Under m = 8, no carry gives an odd entry, one carry 2 or 6, two carries
      // 4, and three or more 0.
      const int e = KummerCarries(n, k, static_cast<std::uint64_t>(p));
      if (e >= q) {
        ASSERT_EQ(v, 0) << k;
      } else {
        // Here e < q, so p^(e+1) still divides m and taking the entry modulo m has not changed
        // whether it is divisible by it. With e = 0 the first check holds trivially and the second
        // says that p does not divide the entry.
        std::int64_t pe = 1;
        for (int i = 0; i < e; ++i) pe *= p;
        ASSERT_EQ(v % pe, 0) << k;
        ASSERT_NE(v % (pe * p), 0) << k;
      }
    }
  }
}

// Needs no outside oracle: the printed entries are held against each other, which also works for
// 10000, neither a prime nor a prime power.
TEST(RenderPrint, DeepRowsAreSymmetricAndFollowPascalsRule) {
  // One short of the deepest row, so that row n + 1, needed for Pascal's rule, can still be
  // printed.
  const std::uint64_t n = kDeep - 1;
  const auto left = Print(n, 1000, 1999, {"-m", "10000"});
  // The mirror of entries 1000 to 1999: k = 1000 meets n - 1000, the last one printed here, and k
  // = 1999 meets n - 1999, the first.
  const auto right = Print(n, n - 1999, n - 1000, {"-m", "10000"});
  for (std::uint64_t k = 1000; k <= 1999; ++k) ASSERT_EQ(left.at(k), right.at(n - k)) << k;
  // Starts at 1001, not 1000, because entry k needs k - 1 from the row above, and left begins at
  // 1000.
  const auto below = Print(n + 1, 1001, 1999, {"-m", "10000"});
  for (std::uint64_t k = 1001; k <= 1999; ++k) ASSERT_EQ(below.at(k), (left.at(k - 1) + left.at(k)) % 10000) << k;
}

// One rule stated twice: Args for the program, the numbers for the plain loop. The two must agree,
// and what Args leaves out must be the program's default, as with K = L = 1 and M = 0 in
// binomials_mod_12.
struct TPrintRule {
  const char* Name;
  std::vector<std::string> Args;
  std::int32_t K, L, M, Modulus;
  bool Lock;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the type's namespace. The
// table is instantiated without a name generator, so tests are numbered and this is where a case's
// name shows up.
void PrintTo(const TPrintRule& r, std::ostream* os) { *os << r.Name; }
class RenderPrintRules : public testing::TestWithParam<TPrintRule> {};

// Whole rows, closed form or row by row, as the plain loop computes them.
TEST_P(RenderPrintRules, GiveThePlainLoopsRows) {
  const TPrintRule& r = GetParam();
  const int rows = 700;
  TPlainRows plain;
  plain.Start(rows);
  // The plain loop builds each row from the one before, so it must advance through all of them in
  // order, including those that are not compared.
  for (int n = 1; n < rows; ++n) {
    plain.Advance(n, r.K, r.L, r.M, r.Modulus, r.Lock);
    // Each comparison is a full run of the program, so only rows 1, 233, 466 and 699 are printed.
    if (n % 233 != 0 && n != 1 && n != rows - 1) continue;
    const auto entries = Print(static_cast<std::uint64_t>(n), 0, static_cast<std::uint64_t>(n), r.Args);
    for (int k = 0; k <= n; ++k) ASSERT_EQ(entries.at(static_cast<std::uint64_t>(k)), plain.Row()[static_cast<std::size_t>(k)]) << n << " " << k;
  }
  // Row 0 is where the plain loop starts, so it is checked apart: a single entry, 1 under each of
  // the table's moduli.
  EXPECT_EQ(Print(0, 0, 0, r.Args).at(0), 1);
}

// The first three rules have a closed form, the last two do not: one has negative K and M, the
// other locks ones with L mod m = 12345 mod 10000 = 2345, not 1. Changing these numbers can move a
// case from one way of computing to the other, by the conditions spelled out in
// print_too_deep_without_a_closed_form.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderPrintRules,
    testing::Values(TPrintRule{"binomials_mod_12", {"-m", "12"}, 1, 1, 0, 12, false},
                    TPrintRule{"weighted", {"-m", "97", "-K", "3", "-L", "5"}, 3, 5, 0, 97, false},
                    TPrintRule{"injected", {"-m", "10", "-M", "4"}, 1, 1, 4, 10, false},
                    TPrintRule{"row_by_row_negative", {"-m", "9", "-K", "-2", "-L", "7", "-M", "-3"}, -2, 7, -3, 9, false},
                    TPrintRule{"row_by_row_locked", {"-m", "10000", "-K", "99999", "-L", "12345", "--lock-ones"}, 99999,
                               12345, 0, 10000, true}));

namespace {

// The CSV's rows: value (or "not zero", "all") -> cells, and the "counted" column of the last row.
struct TCsv {
  // Counts stay as text and are compared with std::to_string of the expected number, so stray
  // signs, spaces or separators fail too.
  std::map<std::string, std::string> Cells;
  std::string Counted;
};

// Checks the header, then cuts each line at its first three commas. The share, between the second
// and third, is skipped; what follows the third is the counted column.
TCsv Csv(const std::string& text) {
  TCsv csv;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "value,cells,share,counted");
  while (std::getline(in, line)) {
    const std::size_t a = line.find(',');
    const std::size_t b = line.find(',', a + 1);
    const std::size_t c = line.find(',', b + 1);
    csv.Cells[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
    csv.Counted = line.substr(c + 1);
  }
  return csv;
}

}  // namespace

// By Lucas' theorem each base p digit of the row contributes on its own, 1 + 2 + ... + p =
// p(p+1)/2 choices, so a triangle of p^k rows holds (p(p+1)/2)^k entries that are not 0. For p = 2
// and k = 3 that is 27 of the 36 cells in 8 rows.
TEST(RenderStats, WholeTrianglesUnderAPrimeHoldPTimesPPlusOneOverTwoToTheK) {
  for (const auto& [p, k] : {std::pair{2, 18}, std::pair{3, 11}, std::pair{7, 6}, std::pair{101, 2}}) {
    // The row count must be a full power of p, since the product formula holds for such triangles
    // only.
    std::int64_t rows = 1;
    for (int i = 0; i < k; ++i) rows *= p;
    std::int64_t nonZero = 1;
    // The division is exact because p(p+1) is even. The products need 64 bits: 3^18 is 387420489,
    // but the cells of 2^18 rows already number about 3.4 * 10^10.
    for (int i = 0; i < k; ++i) nonZero *= p * (p + 1) / 2;
    const TRun run = Render({"--stats=csv", "-m", std::to_string(p), "-r", std::to_string(rows)});
    ASSERT_EQ(run.Code, kExitOk) << run.Err;
    const TCsv csv = Csv(run.Out);
    EXPECT_EQ(csv.Cells.at("not zero"), std::to_string(nonZero)) << p;
    EXPECT_EQ(csv.Cells.at("all"), std::to_string(rows * (rows + 1) / 2));
    EXPECT_EQ(csv.Counted, "exact");
  }
}

// Row n has 2^(number of ones in n) odd entries: row 5, binary 101, is 1 5 10 10 5 1 with four of
// them. No -m is given, so this also relies on the default modulus being 2.
TEST(RenderStats, ParityCountsAreSumsOfGlaishersPowers) {
  const int rows = 1000;
  std::int64_t odd = 0;
  for (int n = 0; n < rows; ++n) odd += std::int64_t{1} << __builtin_popcount(static_cast<unsigned>(n));
  const TCsv csv = Csv(Render({"--stats=csv", "-r", std::to_string(rows)}).Out);
  EXPECT_EQ(csv.Cells.at("1"), std::to_string(odd));
  // Whatever is not odd of the 1000 * 1001 / 2 = 500500 cells.
  EXPECT_EQ(csv.Cells.at("0"), std::to_string(std::int64_t{rows} * (rows + 1) / 2 - odd));
}

TEST(RenderStats, CompositeModuliAndOtherRulesAreThePlainCounts) {
  const int rows = 900;
  TPlainRows plain;
  plain.Start(rows);
  // Begins with row 0's single 1, because the loop below adds rows from 1 on.
  std::map<std::int32_t, std::int64_t> counts{{1, 1}};
  for (int n = 1; n < rows; ++n) {
    // K, L, M, modulus and lock must match the arguments of the run below.
    plain.Advance(n, -3, 2, 5, 12, true);
    for (const std::int32_t v : plain.Row()) ++counts[v];
  }
  const TRun run = Render({"--stats=csv", "-m", "12", "-K", "-3", "-L", "2", "-M", "5", "--lock-ones", "-r",
                        std::to_string(rows)});
  const TCsv csv = Csv(run.Out);
  for (const auto& [v, c] : counts) EXPECT_EQ(csv.Cells.at(std::to_string(v)), std::to_string(c)) << v;
  // The two extra rows are "not zero" and "all". With the loop above this shows that the table
  // lists just the residues that occur.
  EXPECT_EQ(csv.Cells.size(), counts.size() + 2);
  EXPECT_EQ(csv.Counted, "exact");
}

// Over the pixels' cells (picture/'s tests count them), the table says so.
TEST(RenderStats, TableSaysWhenTheCellsAreTooManyToCount) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = 6;
  job.Range = 90;
  job.Recipe.Colors = RenderColors(6, 1, true, {});
  // Rows 0 to 89 hold 90 * 91 / 2 = 4095 cells, far above the 10 passed here, so the table has to
  // admit that it did not count in full.
  const TCellStats shown = CountCells(job, {}, 10);
  EXPECT_NE(StatsTable(shown).find("Too many to count: counted over the 4095 cells"), std::string::npos);
}

// Compares standard output as a whole, so column widths count and the picture run may add nothing
// to it. Eight rows have 3^3 = 27 odd cells and 36 - 27 = 9 even ones.
TEST(RenderStats, FollowThePictureAndItsTableNamesTheShares) {
  TTemporaryDirectory temp;
  const TRun run = Render({"--stats", "-r", "8", "-q", (temp.Path() / "t.png").string()});
  EXPECT_EQ(run.Code, kExitOk);
  EXPECT_TRUE(fs::exists(temp.Path() / "t.png"));
  EXPECT_EQ(run.Out,
            "Cells of rows 0 to 7, every entry: 36\n"
            "Counted: every cell, by Lucas' theorem digit by digit.\n"
            "    value  cells      share\n"
            "        0      9   25.0000%\n"
            "        1     27   75.0000%\n"
            " not zero     27   75.0000%\n"
            "      all     36  100.0000%\n");
}

// ---- Animations read back ----

namespace {

// The job of a single render equal to one animation frame. The colours are made for the same
// modulus as the rule, so a modulus animation needs a new job for each frame; other rule settings
// keep their defaults.
TRenderJob Job(int modulus, int range, int width, int height, TColorMode mode) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = modulus;
  job.Range = range;
  job.Width = width;
  job.Height = height;
  job.Recipe.SetMode(mode);
  job.Recipe.Colors = RenderColors(modulus, 1, true, {});
  return job;
}

}  // namespace

struct TAnimationCase {
  const char* Name;
  // The ending decides the format the program writes and also which decoder the test uses.
  const char* File;
  std::vector<std::string> Args;
  std::vector<TRenderJob> Frames;  // the single renders, frame by frame
  // Must equal the --delay in Args, or 100 where Args gives none.
  int DelayMs;
};
void PrintTo(const TAnimationCase& c, std::ostream* os) { *os << c.Name; }
class RenderAnimations : public testing::TestWithParam<TAnimationCase> {};

// Decodes the written file into pairs of pixels and delay and compares each with a fresh single
// render. Frames that are equal to their neighbour must still come back one by one, with their own
// delay, not merged into a longer one.
TEST_P(RenderAnimations, ComeBackFrameByFrameAsTheSingleRenders) {
  const TAnimationCase& c = GetParam();
  TTemporaryDirectory temp;
  std::vector<std::string> args = c.Args;
  args.push_back((temp.Path() / c.File).string());
  const TRun run = Render(args);
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  // No warning either: a GIF whose colours had to be reduced would be reported here, and its
  // pixels could not match.
  EXPECT_EQ(run.Err, "");
  const std::string bytes = ContentOf(temp.Path() / c.File);
  const auto frames = std::string(c.File).ends_with(".gif") ? DecodeGif(bytes) : DecodeWebp(bytes);
  // Fatal, because the loop indexes both lists with one counter.
  ASSERT_EQ(frames.size(), c.Frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].first == PixelsOf(RenderSampled(c.Frames[i]))) << "frame " << i;
    // GIF stores delays in hundredths of a second, so the GIF cases use multiples of 10 ms, which
    // come back exactly.
    EXPECT_EQ(frames[i].second, c.DelayMs) << "frame " << i;
  }
}

// Values run from FROM to TO with both ends included: modulus:2:5 is four frames, modulus:7:5
// counts down through three, and rows:10:40:4 steps by (40 - 10) / 3 = 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderAnimations,
    testing::Values(
        TAnimationCase{"moduli_as_webp", "m.webp", {"--animate=modulus:2:5", "--mode=remainder", "-r", "60", "--size=120x90"},
                       {Job(2, 60, 120, 90, TColorMode::Remainder), Job(3, 60, 120, 90, TColorMode::Remainder),
                        Job(4, 60, 120, 90, TColorMode::Remainder), Job(5, 60, 120, 90, TColorMode::Remainder)},
                       100},
        TAnimationCase{"moduli_downwards_as_gif", "m.gif", {"--animate=modulus:7:5", "--delay=250", "-r", "40", "--size=64x50"},
                       {Job(7, 40, 64, 50, TColorMode::DivisibleOnly), Job(6, 40, 64, 50, TColorMode::DivisibleOnly),
                        Job(5, 40, 64, 50, TColorMode::DivisibleOnly)},
                       250},
        TAnimationCase{"growing_rows_as_gif", "r.gif", {"--animate=rows:10:40:4", "-m", "3", "--size=80x60", "--delay=40"},
                       {Job(3, 10, 80, 60, TColorMode::DivisibleOnly), Job(3, 20, 80, 60, TColorMode::DivisibleOnly),
                        Job(3, 30, 80, 60, TColorMode::DivisibleOnly), Job(3, 40, 80, 60, TColorMode::DivisibleOnly)},
                       40},
        // Ranges rounded to whole rows repeat (5, 5, 6, 6): still one frame a value.
        TAnimationCase{"repeated_ranges_as_webp", "p.webp", {"--animate=rows:5:6:4", "--size=40x30", "--delay=70"},
                       {Job(2, 5, 40, 30, TColorMode::DivisibleOnly), Job(2, 5, 40, 30, TColorMode::DivisibleOnly),
                        Job(2, 6, 40, 30, TColorMode::DivisibleOnly), Job(2, 6, 40, 30, TColorMode::DivisibleOnly)},
                       70},
        TAnimationCase{"repeated_ranges_as_gif", "p.gif", {"--animate=rows:5:6:4", "--size=40x30", "--delay=70"},
                       {Job(2, 5, 40, 30, TColorMode::DivisibleOnly), Job(2, 5, 40, 30, TColorMode::DivisibleOnly),
                        Job(2, 6, 40, 30, TColorMode::DivisibleOnly), Job(2, 6, 40, 30, TColorMode::DivisibleOnly)},
                       70},
        // Every frame the same picture, which WebP would keep as one still picture.
        TAnimationCase{"one_picture_throughout_as_webp", "s.webp", {"--animate=rows:7:7:3", "--size=40x30"},
                       {Job(2, 7, 40, 30, TColorMode::DivisibleOnly), Job(2, 7, 40, 30, TColorMode::DivisibleOnly),
                        Job(2, 7, 40, 30, TColorMode::DivisibleOnly)},
                       100},
        TAnimationCase{"one_picture_throughout_as_gif", "s.gif", {"--animate=rows:7:7:3", "--size=40x30"},
                       {Job(2, 7, 40, 30, TColorMode::DivisibleOnly), Job(2, 7, 40, 30, TColorMode::DivisibleOnly),
                        Job(2, 7, 40, 30, TColorMode::DivisibleOnly)},
                       100}));

TEST(RenderAnimation, NumberedFramesAreTheSingleRendersAsPng) {
  TTemporaryDirectory temp;
  const std::string pattern = (temp.Path() / "frame-%03d.png").string();
  const TRun run = Render({"--animate=rows:5:9:3", "--size=40x30", "--frames=" + pattern});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  // The directory's whole listing, so numbering must start at 0, be padded to three digits, and
  // leave no other file behind.
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"frame-000.png", "frame-001.png", "frame-002.png"}));
  // Three frames from 5 to 9 rows, (9 - 5) / 2 = 2 rows apart.
  const int ranges[] = {5, 7, 9};
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::uint8_t> png = EncodePng(RenderSampled(Job(2, ranges[i], 40, 30, TColorMode::DivisibleOnly)));
    // The picture, and the location of the frame's whole triangle in a text chunk.
    const std::string frame = ContentOf(temp.Path() / FrameName("frame-%03d.png", i));
    // The reference is encoded without a location, so text chunks are removed before the bytes are
    // compared; the location is looked for separately in the untouched frame.
    EXPECT_EQ(WithoutTextChunks(frame), std::string(png.begin(), png.end())) << i;
    EXPECT_NE(frame.find("rows=0:" + std::to_string(ranges[i] - 1) + ";entries=0:" + std::to_string(ranges[i] - 1) +
                         ";size=40x30"),
              std::string::npos)
        << i;
  }
  // Again without --force: refused before a frame is drawn, the frames left as they were.
  const TRun again = Render({"--animate=rows:5:9:3", "--size=40x30", "--frames=" + pattern});
  // A failure, not a usage error: the command line is well formed, and it is the existing file
  // that stands in the way.
  EXPECT_EQ(again.Code, kExitFailure);
  EXPECT_NE(again.Err.find("frame-000.png"), std::string::npos);
}

// A GIF colour table holds at most 256 colours, while remainder mode under moduli around 256 needs
// more. The animation is still written and the run succeeds with a notice; the frame number in it
// is left open here.
TEST(RenderAnimation, GifFramesOfMoreThan256ColoursAreReportedFromTheFirst) {
  TTemporaryDirectory temp;
  const TRun reduced = Render({"--animate=modulus:255:258", "--mode=remainder", "-r", "400",
                            (temp.Path() / "a.gif").string()});
  EXPECT_EQ(reduced.Code, kExitOk);
  EXPECT_NE(reduced.Err.find("had more than 256 colours"), std::string::npos) << reduced.Err;
  EXPECT_NE(reduced.Err.find("the first: frame "), std::string::npos) << reduced.Err;
}

// Calls the check directly with a chosen amount of memory, so the result does not depend on the
// machine running the test.
TEST(RenderAnimation, RefusesWhatTheMachineCouldNotHoldSayingTheNumbers) {
  TRenderOptions o;
  o.Width = 592;
  o.Height = 506;
  o.Format = TOutputFormat::Webp;
  o.Animate.Kind = TAnimateKind::Modulus;
  o.Animate.Frames = 100;
  EXPECT_NO_THROW(CheckAnimationMemory(o, std::uint64_t{1} << 30));
  try {
    // 100 MiB is below the 318.3 MiB needed, which the message rounds up to 319; the 1 GiB above
    // is enough. The message is inspected as well, hence try and catch, and the line after this
    // one is reached only if nothing was thrown.
    CheckAnimationMemory(o, std::uint64_t{100} << 20);
    ADD_FAILURE() << "not refused";
  } catch (const TUsageError& e) {
    // 64 P + 1 MiB + 2 F (5 P + 64 KiB) for the encoder, 3 P for the bitmap, P = 592 * 506, F = 100:
    // 333777760 bytes, 318.3 MiB.
    EXPECT_NE(std::string(e.what()).find("may need up to 319 MiB"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("more than the 100 MiB"), std::string::npos) << e.what();
  }
  o.Animate.FramePattern = "f%d.png";  // numbered frames hold one bitmap at a time
  // One bitmap of 3 * 592 * 506 = 898656 bytes fits easily in the 100 MiB that the WebP animation
  // exceeded.
  o.Format = TOutputFormat::Png;
  EXPECT_NO_THROW(CheckAnimationMemory(o, std::uint64_t{100} << 20));
}

// ---- Bad command lines ----

struct TBadReport {
  const char* Name;
  std::vector<std::string> Args;  // "OUT" is replaced by a file in the test's directory
  // The complete message without the program's name in front and the hint behind, which the test
  // adds. OUT is replaced here too.
  const char* Message;
  // False where the arguments are well formed and help would not explain the refusal, as for a row
  // too deep for its rule.
  bool Hint = true;  // "Try --help" follows
};
void PrintTo(const TBadReport& c, std::ostream* os) { *os << c.Name; }
class RenderBadReports : public testing::TestWithParam<TBadReport> {};

// Standard error is compared in full, so any rewording in the program has to be repeated in the
// table, and a second message would fail as well.
TEST_P(RenderBadReports, SayWhatIsWrongExitWithTwoAndWriteNothing) {
  TTemporaryDirectory temp;
  const auto placed = [&](std::string text) {
    // "OUTa.png" becomes the temporary directory, a slash and "a.png". Arguments and message go
    // through the same replacement, so a path quoted in the message matches the one given.
    for (std::size_t at; (at = text.find("OUT")) != std::string::npos;) text.replace(at, 3, temp.Path().string() + "/");
    return text;
  };
  std::vector<std::string> args;
  for (const std::string& a : GetParam().Args) args.push_back(placed(a));
  const TRun run = Render(args);
  EXPECT_EQ(run.Code, kExitUsage);
  EXPECT_EQ(run.Err, "corvana-render: " + placed(GetParam().Message) + "\n" +
                         (GetParam().Hint ? "Try 'corvana-render --help' for more information.\n" : ""));
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(EntriesOf(temp.Path()).empty());
}

// Many cases sit just past a limit: row 10^18 + 1, entry 2^64 as the first number that does not
// fit in 64 bits, row 2097152 where 2097151 is the last allowed, 0 and 10001 frames for a range of
// 1 to 10000.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderBadReports,
    testing::Values(
        TBadReport{"print_malformed", {"--print=5:1"}, "invalid --print '5:1': must be ROW:FIRST:LAST, as in --print=1000:0:10"},
        TBadReport{"print_not_a_number", {"--print=5:x:3"}, "invalid entry 'x' in --print: must be a whole number from 0 to 10^18"},
        TBadReport{"print_negative", {"--print=-5:0:3"}, "invalid row '-5' in --print: must be a whole number from 0 to 10^18"},
        TBadReport{"print_past_ten_to_the_18", {"--print=1000000000000000001:0:0"},
                   "invalid row '1000000000000000001' in --print: past 10^18, the deepest row"},
        TBadReport{"print_past_64_bits", {"--print=5:0:18446744073709551616"},
                   "invalid entry '18446744073709551616' in --print: does not fit in 64 bits (the deepest row is 10^18)"},
        TBadReport{"print_entries_outside_the_row", {"--print=10:3:11"}, "invalid --print '10:3:11': row 10 has entries 0 to 10 only"},
        TBadReport{"print_first_after_last", {"--print=10:7:3"}, "invalid --print '10:7:3': the first entry is after the last"},
        TBadReport{"print_with_a_file", {"--print=10:0:3", "OUTa.png"},
                   "--print writes entries to standard output and draws no picture: give no FILE ('OUTa.png')"},
        TBadReport{"print_with_stats", {"--print=10:0:3", "--stats"}, "--print and --stats cannot be given together"},
        TBadReport{"print_too_deep_without_a_closed_form", {"-K", "2", "-L", "-1", "--print=2097152:0:3"},
                   "row 2097152 is too deep for this rule (K=2, L=-1, M=0, modulus 2): it has no closed form, so its "
                   "rows are computed one after another from row 0, every entry of every row, and this rule goes to "
                   "row 2097151 (about 2 minutes on 15 threads; the time grows with the square of the depth). Rules "
                   "read straight from n and k reach any row to 10^18: K=L=1, M=0 (the binomials, with or without "
                   "--lock-ones); M=0 with K, L >= 0 and (K+L)(m-1) < 2^31 (without --lock-ones, or with L mod m = "
                   "1); K=L=1 with M > 0 and 2(m-1)+M < 2^31, without --lock-ones; and modulus 1",
                   false},
        TBadReport{"stats_unknown_format", {"--stats=xml"}, "invalid --stats 'xml': must be 'table', 'csv' or 'valuation'"},
        TBadReport{"stats_with_animate", {"--stats", "--animate=modulus:2:3", "OUTa.gif"}, "--stats and --animate cannot be given together"},
        TBadReport{"animate_zero_frames", {"--animate=rows:2:10:0", "OUTa.gif"},
                   "invalid frame count '0' in --animate: must be a whole number from 1 to 10000"},
        TBadReport{"animate_too_many_frames", {"--animate=rows:2:10:10001", "OUTa.gif"},
                   "invalid frame count '10001' in --animate: must be a whole number from 1 to 10000"},
        TBadReport{"animate_one_frame_for_two_ranges", {"--animate=rows:2:10:1", "OUTa.gif"},
                   "invalid --animate 'rows:2:10:1': one frame cannot go from 2 to 10 rows"},
        TBadReport{"animate_modulus_out_of_range", {"--animate=modulus:0:5", "OUTa.gif"},
                   "invalid modulus '0' in --animate: must be a whole number from 1 to 10000"},
        TBadReport{"animate_malformed", {"--animate=colours:1:2", "OUTa.gif"},
                   "invalid --animate 'colours:1:2': must be modulus:FROM:TO, rows:FROM:TO:FRAMES, palette:FRAMES or "
                   "zoom:FROM:TO:FRAMES, as in --animate=modulus:2:30"},
        TBadReport{"animate_a_still_format", {"--animate=modulus:2:3", "OUTa.png"},
                   "cannot animate 'OUTa.png': PNG holds one picture; name a .gif, .webp, .mp4, .webm or .mkv file, or give --frames=PATTERN"},
        TBadReport{"animate_without_a_file", {"--animate=modulus:2:3"}, "missing output file"},
        TBadReport{"frames_without_animate", {"--frames=OUTf%d.png", "OUTa.png"}, "--frames needs --animate"},
        TBadReport{"frames_without_a_number", {"--animate=modulus:2:3", "--frames=OUTf.png"},
                   "invalid --frames 'OUTf.png': must hold one %d or %0Nd for the frame number, as in frame-%04d.png"},
        TBadReport{"frames_two_numbers", {"--animate=modulus:2:3", "--frames=OUT%d-%d.png"},
                   "invalid --frames 'OUT%d-%d.png': must hold one %d or %0Nd for the frame number, as in frame-%04d.png"},
        TBadReport{"frames_as_gif", {"--animate=modulus:2:3", "--frames=OUTf%d.gif"}, "invalid --frames 'OUTf%d.gif': must end in .png or .bmp"},
        TBadReport{"frames_and_a_file", {"--animate=modulus:2:3", "--frames=OUTf%d.png", "OUTa.gif"},
                   "--frames writes numbered pictures: give no FILE ('OUTa.gif')"},
        TBadReport{"delay_out_of_range", {"--animate=modulus:2:3", "--delay=0", "OUTa.gif"},
                   "invalid delay '0': must be a whole number from 1 to 60000"},
        TBadReport{"delay_without_animate", {"--delay=50", "OUTa.gif"}, "--delay needs --animate"}));

// Goes through the whole program with the machine's real memory, unlike the direct check above.
// Each frame adds one row, from 2 to 10001.
TEST(RenderAnimation, BeyondThePhysicalMemoryIsRefusedBeforeAnythingIsWritten) {
  TTemporaryDirectory temp;
  // The bound for 10000 WebP frames of 16384 x 16384 is about 25 TiB.
  const TRun run = Render({"--animate=rows:2:10001:10000", "--size=16384x16384", (temp.Path() / "a.webp").string()});
  EXPECT_EQ(run.Code, kExitUsage);
  // Only the fixed parts of the message are compared, since the memory it reports differs between
  // machines.
  EXPECT_TRUE(run.Err.starts_with("corvana-render: an animation of 10000 frames of 16384x16384 pixels may need up to "))
      << run.Err;
  EXPECT_NE(run.Err.find(" of memory this machine has"), std::string::npos) << run.Err;
  EXPECT_TRUE(EntriesOf(temp.Path()).empty());
}
