// --stats and --animate over regions of the triangle: counts against number
// theory written here (the self-similar blocks of Lucas' theorem, Glaisher's
// and Fine's row sums) and the plain loop over the cells the manual defines;
// animations read back frame by frame against single renders of each frame's
// region; the combinations refused.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "TemporaryDirectory.h"
#include "fuzz/PlainRows.h"
#include "picture/PngEncoder.h"
#include "picture/RegionRender.h"
#include "render/CellStats.h"
#include "render/RenderPalette.h"
#include "render/Run.h"
#include "triangle/Workers.h"

namespace fs = std::filesystem;

namespace {

struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

TRun Render(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  TRun run;
  run.Code = RunRender(args, out, err, false);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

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
  EXPECT_EQ(csv.at("all").second, "every cell");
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
  EXPECT_EQ(splitCsv.at("not zero"), (std::pair<std::string, std::string>{CountText(nonZero), "every cell"}));
  if (nonZero != 0) {
    EXPECT_EQ(splitCsv.at("1").second, "pixel cells");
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
  EXPECT_EQ(parity.at("all").second, "every cell");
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
  EXPECT_EQ(csv.at("all").second, "every cell");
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
  // A region whose every cell is larger than a pixel: the pixels show every cell once.
  const TTriangleView view = TTriangleView::OfRegion(4000, 4030, 2000, 2040, 400, 310);
  const TRowRule rule{2, 3, 1, 10};
  TRegionCountLimits none;
  none.RowByRowCells = 0;
  const TCellStats pixels = CountRegionCells(view, rule, false, nullptr, {}, none);
  const TCellStats every = CountRegionCells(view, rule, false, nullptr);
  EXPECT_EQ(pixels.Counted, TCountedCells::Pixels);
  EXPECT_EQ(every.Method, "every cell, row by row");
  EXPECT_EQ(pixels.Counts, every.Counts);
  EXPECT_EQ(Csv(StatsCsv(pixels)).at("all").second, "pixel cells");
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
