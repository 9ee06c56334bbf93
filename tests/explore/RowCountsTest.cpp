// The explorer's row counts: against Pascal's rule mod m and Legendre's
// valuations on small rows, and at depth against Glaisher's 2^popcount(n) and
// the count of odd entries over the rows above.

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "explore/RowCounts.h"
#include "triangle/CellCounts.h"

namespace {

// Rebuilds by brute force the facts that RowCountsText puts into words, then looks for them as
// substrings of its text. PlainParts builds row n by additions mod m for the non-zero count, and
// takes each prime's histogram from the factorial valuations here, which sum x/p + x/p² + ... by
// repeated division. Its work grows with n², so the parameterized cases stay at rows of a few
// thousand. The depth test instead uses a bit count and NonZeroInRows, which need no row built.
int FactorialValuation(std::uint64_t x, std::uint64_t p) {
  int v = 0;
  for (x /= p; x > 0; x /= p) v += static_cast<int>(x);
  return v;
}

// The text's parts as the plain ways give them: the non-zero count and each
// prime power's histogram.
std::vector<std::string> PlainParts(std::uint64_t n, std::uint32_t m) {
  std::vector<std::uint32_t> row{1 % m};
  for (std::uint64_t r = 1; r <= n; ++r) {
    row.push_back(0);
    // Going from right to left keeps row[k - 1] at the previous row's value until it is used; the
    // appended 0 turns into the closing 1.
    for (std::size_t k = row.size() - 1; k > 0; --k) row[k] = (row[k] + row[k - 1]) % m;
  }
  std::uint64_t nonZero = 0;
  for (const std::uint32_t v : row) nonZero += v != 0 ? 1 : 0;
  std::vector<std::string> parts{"the row has " + std::to_string(nonZero) + " non-zero entries"};
  std::uint32_t rest = m;
  // Dividing each p out of rest means that only primes are ever found: 12 gives 2 with e = 2, then
  // 3 with e = 1.
  for (std::uint32_t p = 2; p <= rest; ++p) {
    int e = 0;
    for (; rest % p == 0; rest /= p) ++e;
    if (e == 0) continue;
    std::vector<std::uint64_t> histogram(static_cast<std::size_t>(e) + 1, 0);
    for (std::uint64_t k = 0; k <= n; ++k) {
      const int v = FactorialValuation(n, p) - FactorialValuation(k, p) - FactorialValuation(n - k, p);
      // Valuations of e or more share the last bucket, as those entries are all 0 mod p^e. Row 4
      // (1 4 6 4 1) with m = 4 gives 2, 1, 2, and the text lists only the first two.
      ++histogram[static_cast<std::size_t>(std::min(v, e))];
    }
    std::string part = "v" + std::to_string(p) + ":";
    for (int j = 0; j < e; ++j) {
      part += (j == 0 ? " " : ", ") + std::to_string(j) + ":" + std::to_string(histogram[static_cast<std::size_t>(j)]);
    }
    // For a prime m the sole bucket listed would equal the non-zero count, so no histogram is
    // expected.
    if (p != m) parts.push_back(part);
  }
  return parts;
}

}  // namespace

struct TRowCase {
  const char* Name;
  std::uint64_t Row;
  std::uint32_t Modulus;
};
void PrintTo(const TRowCase& c, std::ostream* os) { *os << c.Name; }
class RowCounts : public testing::TestWithParam<TRowCase> {};

TEST_P(RowCounts, AgreeWithPascalsRuleAndLegendre) {
  const TRowCase c = GetParam();
  const std::string text = RowCountsText(c.Row, c.Modulus);
  for (const std::string& part : PlainParts(c.Row, c.Modulus)) EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowCounts,
    testing::Values(TRowCase{"ParityOfRow100", 100, 2}, TRowCase{"PrimeThreeRow2000", 2000, 3},
                    TRowCase{"FourRow777", 777, 4}, TRowCase{"NineRow1000", 1000, 9},
                    TRowCase{"ThreeTwoFiveRow3000", 3000, 125}, TRowCase{"TwoPrimesSixRow500", 500, 6},
                    TRowCase{"TenThousandRow2500", 2500, 10000}, TRowCase{"PrimeNineSevenSevenThree", 1500, 9973},
                    TRowCase{"TwelveRowZero", 0, 12}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RowCountsAtDepth, NameGouldsSequenceAndTheRowsAbove) {
  const std::uint64_t n = 999'999'999'999'999'999;
  const std::string text = RowCountsText(n, 2);
  // Each one bit of n doubles the odd entries: row 5 is 101 in binary and has 4 of them (1, 5, 5,
  // 1).
  const std::string odd = std::to_string(std::uint64_t{1} << std::popcount(n));
  EXPECT_NE(text.find("the row has " + odd + " non-zero entries (Fine), Gould's sequence A001316"), std::string::npos)
      << text;
  EXPECT_NE(text.find("rows above: " + CountText(NonZeroInRows(2, n)) + ", A006046"),
            std::string::npos)
      << text;
  EXPECT_NE(RowCountsText(20, 3).find("A006047"), std::string::npos);
  EXPECT_NE(RowCountsText(20, 5).find("A194459"), std::string::npos);
  // Two primes past the rows counted one by one: the histograms alone, no count guessed.
  EXPECT_EQ(RowCountsText(n, 6).find("the row has"), std::string::npos);
  // rfind from position 0 can match only at the start, so the histogram must open the text.
  EXPECT_EQ(RowCountsText(n, 6).rfind("v2: 0:", 0), 0u) << RowCountsText(n, 6);
}
