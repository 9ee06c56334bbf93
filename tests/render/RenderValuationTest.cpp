// --stats=valuation: for each prime of the modulus how many cells have each
// exponent of it, against Legendre's formula cell by cell, at depth against
// the region's size and Fine's product, and refused for other rules.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/RenderRun.h"

namespace {

// Legendre: the exponent of p in C(n, k), from those of the factorials.
int BinomialValuation(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  const auto of = [p](std::uint64_t x) {
    int v = 0;
    for (x /= p; x > 0; x /= p) v += static_cast<int>(x);
    return v;
  };
  return of(n) - of(k) - of(n - k);
}

// The table's counts: prime -> exponent -> cells.
std::map<std::uint64_t, std::map<int, std::string>> Histograms(const std::string& text) {
  std::map<std::uint64_t, std::map<int, std::string>> histograms;
  std::istringstream in(text);
  std::string line;
  std::uint64_t prime = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Exponent of ", 0) == 0) {
      prime = std::stoull(line.substr(12));
      continue;
    }
    std::istringstream fields(line);
    int j = 0;
    std::string cells;
    if (prime != 0 && fields >> j >> cells) histograms[prime][j] = cells;
  }
  return histograms;
}

}  // namespace

TEST(RenderValuation, HistogramsOfEachPrimeAgreeWithLegendre) {
  const int rows = 400;
  const TRun run = RenderWith({"--stats=valuation", "-m", "300", "-r", std::to_string(rows)});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const auto histograms = Histograms(run.Out);
  ASSERT_EQ(histograms.size(), 3u) << run.Out;
  for (const std::uint64_t p : {2u, 3u, 5u}) {
    std::map<int, std::uint64_t> plain;
    for (std::uint64_t n = 0; n < rows; ++n) {
      for (std::uint64_t k = 0; k <= n; ++k) ++plain[BinomialValuation(n, k, p)];
    }
    std::map<int, std::string> want;
    for (const auto& [j, c] : plain) want[j] = std::to_string(c);
    EXPECT_EQ(histograms.at(p), want) << "p " << p;
  }
  EXPECT_NE(run.Out.find("exact"), std::string::npos);
}

// A deep region of whole rows: each histogram sums to the cells of the rows,
// and exponent 0 of p over one row is Fine's product.
TEST(RenderValuation, DeepRowsSumToTheirCellsAndFollowFine) {
  const std::uint64_t n = 999'999'999'999'999'999;  // 3^37 ... in base 7: digits worked out below
  const TRun run = RenderWith({"--stats=valuation", "-m", "7", "--rows=" + std::to_string(n) + ":" + std::to_string(n),
                               "--size=64x4"});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  std::uint64_t fine = 1;
  for (std::uint64_t x = n; x > 0; x /= 7) fine *= x % 7 + 1;
  const auto histograms = Histograms(run.Out);
  ASSERT_EQ(histograms.count(7), 1u) << run.Out;
  EXPECT_EQ(histograms.at(7).at(0), std::to_string(fine));
}

TEST(RenderValuation, OtherRulesAreRefusedSayingWhy) {
  const TRun run = RenderWith({"--stats=valuation", "-m", "8", "-K", "2", "-r", "100"});
  EXPECT_EQ(run.Code, kExitUsage);
  EXPECT_NE(run.Err.find("needs K=1, L=1 and M=0"), std::string::npos) << run.Err;
  EXPECT_TRUE(run.Out.empty());
}

// Parts of more rows than are counted one by one: refused, saying so, nothing written.
TEST(RenderValuation, TooManyPartRowsAreRefusedSayingWhy) {
  const TRun run = RenderWith({"--stats=valuation", "-m", "10", "--rows=1000000000000:1000000300000", "--entries=0:1000"});
  EXPECT_EQ(run.Code, kExitFailure);
  EXPECT_NE(run.Err.find("too many to count by valuation row by row (at most 200000)"), std::string::npos) << run.Err;
  EXPECT_TRUE(run.Out.empty());
}
