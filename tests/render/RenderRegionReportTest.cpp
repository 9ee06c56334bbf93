// --stats and --animate over regions of the triangle: counts against number
// theory written here (the self-similar blocks of Lucas' theorem, Glaisher's
// and Fine's row sums) and the plain loop over the cells the manual defines;
// animations read back frame by frame against single renders of each frame's
// region; the combinations refused.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/DecodedAnimation.h"
#include "tests/support/PngChunks.h"
#include "tests/support/TemporaryDirectory.h"
#include "fuzz/PlainRows.h"
#include "picture/PngEncoder.h"
#include "picture/RegionRender.h"
#include "picture/RegionCounts.h"
#include "render/StatsReport.h"
#include "palette/RenderPalette.h"
#include "tests/support/RenderRun.h"
#include "render/Run.h"
#include "triangle/Workers.h"

namespace fs = std::filesystem;

namespace {

TRun Render(const std::vector<std::string>& args) { return RenderWith(args); }

// value -> {cells, counted} from --stats=csv.
std::map<std::string, std::pair<std::string, std::string>> Csv(const std::string& text) {
  std::map<std::string, std::pair<std::string, std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "value,cells,share,counted");
  while (std::getline(in, line)) {
    const std::size_t a = line.find(',');
    const std::size_t b = line.find(',', a + 1);
    const std::size_t c = line.find(',', b + 1);
    rows[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(c + 1)};
  }
  return rows;
}

// C(n, k) mod p by Lucas' theorem, each digit's binomial as a product.
std::uint64_t Lucas(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  std::uint64_t result = 1;
  for (; n > 0 || k > 0; n /= p, k /= p) {
    const std::uint64_t a = n % p;
    const std::uint64_t b = k % p;
    if (b > a) return 0;
    for (std::uint64_t i = 0; i < b; ++i) {
      result = result * ((a - i) % p) % p;
      // times the inverse of i + 1 (p prime, by Fermat)
      std::uint64_t inverse = 1;
      for (std::uint64_t e = p - 2, x = (i + 1) % p; e > 0; e >>= 1, x = x * x % p) {
        if ((e & 1) != 0) inverse = inverse * x % p;
      }
      result = result * inverse % p;
    }
  }
  return result;
}

// The cells the manual defines for --rows=F:L --entries=a:b: of each row n,
// the entries k whose cell [2k-n, 2k-n+2) overlaps [2a-L, 2b-L+2), by trying each.
bool Covered(std::int64_t n, std::int64_t k, std::int64_t a, std::int64_t b, std::int64_t L) {
  return 2 * k - n + 2 > 2 * a - L && 2 * k - n < 2 * b - L + 2;
}

TCellCount Power(TCellCount base, int e) {
  TCellCount r = 1;
  while (e-- > 0) r *= base;
  return r;
}

}  // namespace

struct TBlock {
  const char* Name;
  std::uint64_t P;
  int K;
  std::uint64_t A, B;  // rows A p^K ..., entries B p^K ...
};
void PrintTo(const TBlock& c, std::ostream* os) { *os << c.Name; }
class DeepBlocks : public testing::TestWithParam<TBlock> {};

// Rows A p^k ... A p^k + p^k - 1 with entries B p^k ... B p^k + p^k - 1 of the
// last: by Lucas the block's triangle is C(A, B) times the top p^k rows, the
// cells beside it within the width are 0; so (p(p+1)/2)^k cells are not zero
// when C(A, B) is not divisible by p, none when it is; and each row of the other
// parity from the last covers one cell more, half of each edge cell.
TEST_P(DeepBlocks, HoldPTimesPPlusOneOverTwoToTheKOrNothing) {
  const TBlock& c = GetParam();
  std::uint64_t side = 1;
  for (int i = 0; i < c.K; ++i) side *= c.P;
  const std::uint64_t first = c.A * side;
  const std::uint64_t last = first + side - 1;
  const std::vector<std::string> args = {"--stats=csv", "-m", std::to_string(c.P),
                                         "--rows=" + std::to_string(first) + ":" + std::to_string(last),
                                         "--entries=" + std::to_string(c.B * side) + ":" +
                                             std::to_string(c.B * side + side - 1)};
  const TRun run = Render(args);
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const auto csv = Csv(run.Out);
  const TCellCount nonZero = Lucas(c.A, c.B, c.P) != 0 ? Power(c.P * (c.P + 1) / 2, c.K) : 0;
  EXPECT_EQ(csv.at("not zero").first, CountText(nonZero));
  EXPECT_EQ(csv.at("all").first, CountText(TCellCount{side} * side + side / 2));
  EXPECT_EQ(csv.at("all").second, "exact");
  // The same counted each way the bounds allow: Lucas row by row, each cell
  // from n and k, and, by pixels, zero and not zero still over every cell.
  const TTriangleView view = TTriangleView::OfRegion(first, last, c.B * side, c.B * side + side - 1, 592, 506);
  const TRowRule rule{1, 1, 0, static_cast<std::int32_t>(c.P)};
  TWorkers workers(3);
  const TCellStats lucas = CountRegionCells(view, rule, false, &workers);
  TRegionCountLimits noLucas;
  noLucas.LucasWork = 0;
  const TCellStats direct = CountRegionCells(view, rule, false, &workers, {}, noLucas);
  EXPECT_EQ(lucas.Method, "every cell, by Lucas' theorem digit by digit, row by row");
  EXPECT_EQ(direct.Method, "every cell, each read straight from n and k");
  EXPECT_EQ(lucas.Counts, direct.Counts);
  noLucas.DirectCells = 0;
  const TCellStats split = CountRegionCells(view, rule, false, &workers, {}, noLucas);
  EXPECT_EQ(split.Counted, TCountedCells::Split);
  EXPECT_EQ(split.ExactNonZero, nonZero);
  EXPECT_EQ(split.AllCells, lucas.AllCells);
  EXPECT_NE(StatsTable(split).find("zero and not zero over every cell, by Fine's theorem row by row"),
            std::string::npos);
  const auto splitCsv = Csv(StatsCsv(split));
  EXPECT_EQ(splitCsv.at("not zero"), (std::pair<std::string, std::string>{CountText(nonZero), "exact"}));
  if (nonZero != 0) {
    EXPECT_EQ(splitCsv.at("1").second, "sampled");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepBlocks,
    testing::Values(TBlock{"mod_3_at_2_3_to_the_30", 3, 6, 2 * 205891132094649ULL, 205891132094649ULL},
                    TBlock{"mod_3_divisible_block", 3, 6, 205891132094649ULL + 1, 2},
                    TBlock{"mod_2_deep", 2, 9, (1ULL << 49) + (1ULL << 20) + 3, (1ULL << 20) + 1},
                    TBlock{"mod_7", 7, 3, 123456789012ULL, 1234567ULL},
                    TBlock{"mod_101", 101, 2, 9876543210987ULL, 1234567ULL}),
    [](const testing::TestParamInfo<TBlock>& info) { return std::string(info.param.Name); });

// Whole rows deep down: Glaisher's 2^popcount(n) odd entries a row, Fine's
// prod (n_j + 1) under 5, summed here row by row.
TEST(RegionStats, WholeDeepRowsAreGlaisherAndFineSums) {
  const std::uint64_t first = 1000000000000000000ULL - 3000;
  const std::uint64_t last = first + 2999;
  TCellCount odd = 0;
  TCellCount fine = 0;
  for (std::uint64_t n = first; n <= last; ++n) {
    odd += TCellCount{1} << __builtin_popcountll(n);
    TCellCount product = 1;
    for (std::uint64_t x = n; x > 0; x /= 5) product *= x % 5 + 1;
    fine += product;
  }
  const std::string rows = "--rows=" + std::to_string(first) + ":" + std::to_string(last);
  const auto parity = Csv(Render({"--stats=csv", rows}).Out);
  EXPECT_EQ(parity.at("1").first, CountText(odd));
  const TCellCount all = (TCellCount{last} + 1) * (last + 2) / 2 - TCellCount{first} * (first + 1) / 2;
  EXPECT_EQ(parity.at("all").first, CountText(all));
  EXPECT_EQ(parity.at("all").second, "exact");
  EXPECT_EQ(Csv(Render({"--stats=csv", "-m", "5", rows}).Out).at("not zero").first, CountText(fine));
}

struct TPlainRegion {
  const char* Name;
  std::vector<std::string> Rule;
  std::int32_t K, L, M, Modulus;
  bool Lock;
  std::int64_t First, Last, A, B;
  const char* Method;
};
void PrintTo(const TPlainRegion& c, std::ostream* os) { *os << c.Name; }
class PlainRegions : public testing::TestWithParam<TPlainRegion> {};

// Small regions, each way of counting, against the plain loop over the cells
// the manual defines.
TEST_P(PlainRegions, CountWhatThePlainLoopCounts) {
  const TPlainRegion& c = GetParam();
  TPlainRows plain;
  plain.Start(static_cast<int>(c.Last) + 1);
  std::map<std::int32_t, TCellCount> expected;
  if (c.First == 0 && Covered(0, 0, c.A, c.B, c.Last)) expected[1] = 1;
  for (std::int64_t n = 1; n <= c.Last; ++n) {
    plain.Advance(static_cast<int>(n), c.K, c.L, c.M, c.Modulus, c.Lock);
    if (n < c.First) continue;
    for (std::int64_t k = 0; k <= n; ++k) {
      if (Covered(n, k, c.A, c.B, c.Last)) ++expected[plain.Row()[static_cast<std::size_t>(k)]];
    }
  }
  std::vector<std::string> args = c.Rule;
  args.insert(args.end(), {"--stats=csv", "--size=97x61", "--rows=" + std::to_string(c.First) + ":" + std::to_string(c.Last),
                           "--entries=" + std::to_string(c.A) + ":" + std::to_string(c.B)});
  const TRun run = Render(args);
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const auto csv = Csv(run.Out);
  TCellCount all = 0;
  for (const auto& [v, cells] : expected) {
    EXPECT_EQ(csv.at(std::to_string(v)).first, CountText(cells)) << "value " << v;
    all += cells;
  }
  EXPECT_EQ(csv.at("all").first, CountText(all));
  EXPECT_EQ(csv.at("all").second, "exact");
  args[args.size() - 4] = "--stats";
  EXPECT_NE(Render(args).Out.find(std::string("Counted: ") + c.Method + "."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainRegions,
    testing::Values(TPlainRegion{"lucas_mod_7", {"-m", "7"}, 1, 1, 0, 7, false, 300, 900, 100, 400,
                                 "every cell, by Lucas' theorem digit by digit, row by row"},
                    TPlainRegion{"direct_mod_12", {"-m", "12"}, 1, 1, 0, 12, false, 500, 1200, 0, 333,
                                 "every cell, each read straight from n and k"},
                    TPlainRegion{"direct_weighted", {"-m", "97", "-K", "3", "-L", "5"}, 3, 5, 0, 97, false, 0, 640, 600,
                                 640, "every cell, each read straight from n and k"},
                    TPlainRegion{"row_by_row_locked", {"-m", "12", "-K", "-3", "-L", "2", "-M", "5", "--lock-ones"}, -3, 2,
                                 5, 12, true, 700, 1500, 20, 1100, "every cell, row by row"},
                    TPlainRegion{"row_by_row_bits", {"-K", "3", "-L", "1", "-M", "1"}, 3, 1, 1, 2, false, 1, 2000, 1999,
                                 2000, "every cell, row by row"}),
    [](const testing::TestParamInfo<TPlainRegion>& info) { return std::string(info.param.Name); });

// Too many cells for any exact way: the cells the pixels show, as the picture
// shows them, and the output says so.
TEST(RegionStats, BeyondEveryBoundCountThePixelsCells) {
  const TRun run = Render({"--stats", "-m", "10000", "--mode=remainder", "--size=300x200",
                           "--rows=1000000000000000:1000000000000505"});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  EXPECT_NE(run.Out.find("Cells of rows 1000000000000000 to 1000000000000505, every entry: 506000000000128271\n"
                         "Too many to count: counted over the "),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find(" cells the 300x200 picture's pixels show, of 200 rows."), std::string::npos) << run.Out;
  // Over the pixels' cells of a region (picture/'s tests count them), the CSV says so.
  const TTriangleView view = TTriangleView::OfRegion(4000, 4030, 2000, 2040, 400, 310);
  TRegionCountLimits none;
  none.RowByRowCells = 0;
  const TCellStats pixels = CountRegionCells(view, {2, 3, 1, 10}, false, nullptr, {}, none);
  EXPECT_EQ(Csv(StatsCsv(pixels)).at("all").second, "sampled");
}

TEST(RegionStats, FollowTheRegionsPictureAndTakeTheLocationsView) {
  TTemporaryDirectory temp;
  const TRun rows = Render({"--stats=csv", "-m", "3", "--rows=729:1457", "--entries=0:728", "-q",
                            (temp.Path() / "r.png").string()});
  ASSERT_EQ(rows.Code, kExitOk) << rows.Err;
  EXPECT_TRUE(fs::exists(temp.Path() / "r.png"));
  const TRun location = Render({"--stats=csv", "--location=corvana:m=3;rows=729:1457;entries=0:728;size=592x506"});
  EXPECT_EQ(location.Out, rows.Out);
  // Block (1, 0) of 3^6: 6^6 cells not zero.
  EXPECT_EQ(Csv(rows.Out).at("not zero").first, "46656");
}

// A location coloured by valuation counts the values of its cells, as the same location coloured by residue.
TEST(RegionStats, OfAValuationLocationCountTheValues) {
  const std::string view = ";rows=1000000000000:1000000000505;size=592x506";
  const TRun valuation = Render({"--stats=csv", "--location=corvana:m=9;mode=valuation;p=3" + view});
  ASSERT_EQ(valuation.Code, kExitOk) << valuation.Err;
  const TRun residue = Render({"--stats=csv", "--location=corvana:m=9;mode=remainder" + view});
  EXPECT_EQ(valuation.Out, residue.Out);
  EXPECT_NE(Csv(valuation.Out).at("not zero").first, "0");
}

// ---- Animations over regions ----

namespace {

TRegionJob RegionJob(std::int32_t modulus, TColorMode mode) {
  TRegionJob job;
  job.Recipe.Rule = {1, 1, 0, modulus};
  job.Recipe.SetMode(mode);
  job.Recipe.Colors = RenderColors(modulus, 1, true, {});
  return job;
}

// Coloured by the exponent of p, as the explorer colours by valuation.
TRegionJob ValuationJob(std::int32_t modulus, std::uint32_t p) {
  TRegionJob job = RegionJob(modulus, TColorMode::DivisibleOnly);
  job.Recipe.Coloring = TColoring::Valuation;
  job.Recipe.Prime = p;
  return job;
}

}  // namespace

struct TRegionAnimation {
  const char* Name;
  const char* File;
  std::vector<std::string> Args;
  std::vector<std::pair<TTriangleView, TRegionJob>> Frames;  // each frame's region, as a single render draws it
};
void PrintTo(const TRegionAnimation& c, std::ostream* os) { *os << c.Name; }
class RegionAnimations : public testing::TestWithParam<TRegionAnimation> {};

TEST_P(RegionAnimations, ComeBackFrameByFrameAsEachFramesRegion) {
  const TRegionAnimation& c = GetParam();
  TTemporaryDirectory temp;
  std::vector<std::string> args = c.Args;
  args.push_back((temp.Path() / c.File).string());
  const TRun run = Render(args);
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const std::string bytes = ContentOf(temp.Path() / c.File);
  const auto frames = std::string(c.File).ends_with(".gif") ? DecodeGif(bytes) : DecodeWebp(bytes);
  ASSERT_EQ(frames.size(), c.Frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].first == PixelsOf(RenderRegion(c.Frames[i].first, c.Frames[i].second))) << "frame " << i;
  }
}

// Whole rows deep down moved up: the same width in half cells, wider than the rows above.
const TTriangleView kDeepRows =
    TTriangleView::OfRegion(1000000000001000ULL, 1000000000001099ULL, 0, 1000000000001099ULL, 100, 60);

// Frames moved down by an even number of rows keep their width in half
// cells, so the entries of their last rows move on by half as many.
INSTANTIATE_TEST_SUITE_P(
    Table, RegionAnimations,
    testing::Values(
        TRegionAnimation{"rows_moving_down_as_gif",
                         "d.gif",
                         {"-m", "5", "--mode=remainder", "--size=120x90", "--rows=1000:1099", "--entries=200:500",
                          "--animate=rows:1000:1400:5"},
                         {{TTriangleView::OfRegion(1000, 1099, 200, 500, 120, 90), RegionJob(5, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(1100, 1199, 250, 550, 120, 90), RegionJob(5, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(1200, 1299, 300, 600, 120, 90), RegionJob(5, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(1300, 1399, 350, 650, 120, 90), RegionJob(5, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(1400, 1499, 400, 700, 120, 90), RegionJob(5, TColorMode::Remainder)}}},
        TRegionAnimation{"deep_rows_moving_up_as_webp",
                         "u.webp",
                         {"-m", "10000", "--mode=remainder", "--size=100x60", "--rows=1000000000001000:1000000000001099",
                          "--animate=rows:1000000000001000:1000000000000000:3"},
                         {{kDeepRows, RegionJob(10000, TColorMode::Remainder)},
                          {kDeepRows.MovedTo(1000000000000500ULL), RegionJob(10000, TColorMode::Remainder)},
                          {kDeepRows.MovedTo(1000000000000000ULL), RegionJob(10000, TColorMode::Remainder)}}},
        TRegionAnimation{"moduli_over_a_location",
                         "m.webp",
                         {"--location=corvana:mode=remainder;rows=729:1457;entries=0:728;size=81x54",
                          "--animate=modulus:3:5"},
                         {{TTriangleView::OfRegion(729, 1457, 0, 728, 81, 54), RegionJob(3, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(729, 1457, 0, 728, 81, 54), RegionJob(4, TColorMode::Remainder)},
                          {TTriangleView::OfRegion(729, 1457, 0, 728, 81, 54), RegionJob(5, TColorMode::Remainder)}}},
        TRegionAnimation{"a_valuation_location_moving_down",
                         "v.gif",
                         {"--location=corvana:m=12;mode=valuation;p=2;rows=1000:1099;entries=200:500;size=120x90",
                          "--animate=rows:1000:1200:2"},
                         {{TTriangleView::OfRegion(1000, 1099, 200, 500, 120, 90), ValuationJob(12, 2)},
                          {TTriangleView::OfRegion(1200, 1299, 300, 600, 120, 90), ValuationJob(12, 2)}}}),
    [](const testing::TestParamInfo<TRegionAnimation>& info) { return std::string(info.param.Name); });

// A frame of a moved view is the picture of its region drawn alone.
TEST(RegionAnimation, NumberedFramesAreTheSingleRendersOfTheirRegions) {
  TTemporaryDirectory temp;
  const std::string pattern = (temp.Path() / "f%d.png").string();
  ASSERT_EQ(Render({"-m", "3", "--size=64x48", "--rows=81:161", "--animate=rows:81:241:2", "--frames=" + pattern}).Code,
            kExitOk);
  const fs::path single = temp.Path() / "single.png";
  // Moved down 160 rows: entries 80 ... 161 + 80 of row 241 + 80.
  ASSERT_EQ(Render({"-m", "3", "--size=64x48", "--rows=241:321", "--entries=80:241", single.string()}).Code, kExitOk);
  // Each frame carries its own location in a text chunk, as the single picture does.
  EXPECT_EQ(ContentOf(temp.Path() / "f1.png"), ContentOf(single));
}

struct TBadRegionLine {
  const char* Name;
  std::vector<std::string> Args;
  const char* Message;
  bool Hint;
};
void PrintTo(const TBadRegionLine& c, std::ostream* os) { *os << c.Name; }
class BadRegionReports : public testing::TestWithParam<TBadRegionLine> {};

TEST_P(BadRegionReports, SayWhatIsWrongExitWithTwoAndWriteNothing) {
  TTemporaryDirectory temp;
  std::vector<std::string> args = GetParam().Args;
  for (std::string& a : args) {
    if (a == "OUT") a = (temp.Path() / "a.gif").string();
  }
  const TRun run = Render(args);
  EXPECT_EQ(run.Code, kExitUsage);
  EXPECT_EQ(run.Err, "corvana-render: " + std::string(GetParam().Message) + "\n" +
                         (GetParam().Hint ? "Try 'corvana-render --help' for more information.\n" : ""));
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadRegionReports,
    testing::Values(
        TBadRegionLine{"print_with_rows", {"--print=10:0:3", "--rows=5:9"},
                       "--print names its own row and entries; it does not go with --rows, --entries or --location", true},
        TBadRegionLine{"print_with_a_location", {"--print=10:0:3", "--location=corvana:rows=0:9;size=5x5"},
                       "--print names its own row and entries; it does not go with --rows, --entries or --location", true},
        TBadRegionLine{"top_row_past_ten_to_the_18", {"--rows=5:9", "--animate=rows:0:1000000000000000001:3", "OUT"},
                       "invalid top row '1000000000000000001' in --animate: must be a whole number from 0 to 10^18", true},
        TBadRegionLine{"top_row_not_a_number", {"--rows=5:9", "--animate=rows:x:10:3", "OUT"},
                       "invalid top row 'x' in --animate: must be a whole number from 0 to 10^18", true},
        TBadRegionLine{"range_below_two_without_a_region", {"--animate=rows:1:10:3", "OUT"},
                       "invalid range '1' in --animate: must be a whole number from 2 to 500000", true},
        TBadRegionLine{"one_frame_two_top_rows", {"--rows=5:9", "--animate=rows:5:10:1", "OUT"},
                       "invalid --animate 'rows:5:10:1': one frame cannot go from 5 to 10 as the top row", true},
        TBadRegionLine{"frames_past_ten_to_the_18", {"--rows=0:99", "--animate=rows:0:1000000000000000000:5", "OUT"},
                       "invalid --animate 'rows:0:1000000000000000000:5': the frame with top row 1000000000000000000 "
                       "would show rows 1000000000000000000 to 1000000000000000099, past row 10^18",
                       false},
        TBadRegionLine{"frames_too_deep_for_the_rule", {"-K", "2", "-L", "3", "-M", "1", "--rows=0:99",
                                                        "--animate=rows:0:2097100:3", "OUT"},
                       "row 2097199 is too deep for this rule (K=2, L=3, M=1, modulus 2): it has no closed form, so its "
                       "rows are computed one after another from row 0, every entry of every row, and this rule goes to "
                       "row 2097151 (about 2 minutes on 15 threads; the time grows with the square of the depth). Rules "
                       "read straight from n and k reach any row to 10^18: K=L=1, M=0 (the binomials, with or without "
                       "--lock-ones); M=0 with K, L >= 0 and (K+L)(m-1) < 2^31 (without --lock-ones, or with L mod m = "
                       "1); K=L=1 with M > 0 and 2(m-1)+M < 2^31, without --lock-ones; and modulus 1",
                       false},
        TBadRegionLine{"valuation_under_a_modulus_without_its_prime",
                       {"--location=corvana:m=4;mode=valuation;p=2;rows=0:9;size=5x5", "--animate=modulus:4:5", "OUT"},
                       "the location is coloured by the exponent of 2, which modulus 5 of --animate does not hold: every "
                       "modulus of the animation must be a multiple of 2",
                       false}),
    [](const testing::TestParamInfo<TBadRegionLine>& info) { return std::string(info.param.Name); });
