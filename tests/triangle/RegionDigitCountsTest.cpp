// The digit programme's counts of regions of rows and positions, held
// against every cell counted one by one (the exponent by Legendre's formula,
// not by carries), against (p(p+1)/2)^j at depth, and deep down against the
// self-similarity of the triangle under p: block (a, b) of p^j rows is
// C(a, b) times the top p^j rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "triangle/RegionDigitCounts.h"

namespace {

// The exponent of p in x!, by Legendre: the sum of floor(x / p^i).
int FactorialExponent(std::uint64_t x, std::uint64_t p) {
  int e = 0;
  for (std::uint64_t q = x / p; q > 0; q /= p) e += static_cast<int>(q);
  return e;
}

// Every cell (n, k) with n in [n0, n1), 2k - n in [u0, u1), by min(exponent, cap).
std::vector<TCellCount> CountOneByOne(std::uint64_t p, int cap, std::uint64_t n0, std::uint64_t n1, std::int64_t u0,
                                      std::int64_t u1) {
  std::vector<TCellCount> counts(static_cast<std::size_t>(cap) + 1, 0);
  for (std::uint64_t n = n0; n < n1; ++n) {
    for (std::uint64_t k = 0; k <= n; ++k) {
      const std::int64_t u = 2 * static_cast<std::int64_t>(k) - static_cast<std::int64_t>(n);
      if (u < u0 || u >= u1) continue;
      const int e = FactorialExponent(n, p) - FactorialExponent(k, p) - FactorialExponent(n - k, p);
      ++counts[static_cast<std::size_t>(std::min(e, cap))];
    }
  }
  return counts;
}

std::vector<TCellCount> CountByDigits(const TRegionDigitCounts& counter, std::uint64_t n0, std::uint64_t n1,
                                      std::int64_t u0, std::int64_t u1) {
  std::vector<TCellCount> counts(static_cast<std::size_t>(counter.Classes()));
  counter.Region(n0, n1, u0, u1, counts);
  return counts;
}

struct TSmallCase {
  const char* Name;
  std::uint32_t P;
  int Cap;
};

class RegionDigitCountsSmall : public testing::TestWithParam<TSmallCase> {};

// Rectangles of every shape in the first 130 rows, inside, across and past
// the triangle's sides, the empty ones too.
TEST_P(RegionDigitCountsSmall, EqualsEveryCellCounted) {
  const TSmallCase c = GetParam();
  const TRegionDigitCounts counter(c.P, c.Cap, 129);
  std::mt19937_64 random(c.P * 100 + static_cast<std::uint64_t>(c.Cap));
  for (int i = 0; i < 150; ++i) {
    std::uint64_t n0 = random() % 131;
    std::uint64_t n1 = random() % 131;
    if (n0 > n1) std::swap(n0, n1);
    std::int64_t u0 = static_cast<std::int64_t>(random() % 300) - 150;
    std::int64_t u1 = static_cast<std::int64_t>(random() % 300) - 150;
    if (u0 > u1) std::swap(u0, u1);
    EXPECT_EQ(CountByDigits(counter, n0, n1, u0, u1), CountOneByOne(c.P, c.Cap, n0, n1, u0, u1))
        << "rows " << n0 << " ... " << n1 << ", u " << u0 << " ... " << u1;
  }
  // The whole of the rows, and single cells at the edges.
  EXPECT_EQ(CountByDigits(counter, 0, 130, -200, 200), CountOneByOne(c.P, c.Cap, 0, 130, -200, 200));
  EXPECT_EQ(CountByDigits(counter, 129, 130, -129, -128), CountOneByOne(c.P, c.Cap, 129, 130, -129, -128));
  EXPECT_EQ(CountByDigits(counter, 129, 130, 129, 130), CountOneByOne(c.P, c.Cap, 129, 130, 129, 130));
}

INSTANTIATE_TEST_SUITE_P(, RegionDigitCountsSmall,
                         testing::Values(TSmallCase{"DivisibleBy2", 2, 1}, TSmallCase{"By8", 2, 3},
                                         TSmallCase{"ExponentsOf2", 2, 8}, TSmallCase{"By3", 3, 1},
                                         TSmallCase{"By27", 3, 3}, TSmallCase{"By25", 5, 2},
                                         TSmallCase{"By7", 7, 1}, TSmallCase{"By49", 7, 2}),
                         [](const testing::TestParamInfo<TSmallCase>& info) { return info.param.Name; });

// The first p^j rows hold (p(p+1)/2)^j cells not divisible by p, however deep.
TEST(RegionDigitCounts, WholeTopTrianglesHoldTheirClosedFormCount) {
  struct TCase {
    std::uint32_t p;
    int j;
  };
  for (const TCase c : {TCase{2, 59}, TCase{3, 37}, TCase{5, 25}, TCase{7, 21}}) {
    std::uint64_t rows = 1;
    TCellCount expected = 1;
    for (int i = 0; i < c.j; ++i) {
      rows *= c.p;
      expected *= c.p * (c.p + 1) / 2;
    }
    const TRegionDigitCounts counter(c.p, 1, rows - 1);
    const std::int64_t side = static_cast<std::int64_t>(rows);
    const std::vector<TCellCount> counts = CountByDigits(counter, 0, rows, -side, side + 1);
    EXPECT_TRUE(counts[0] == expected) << "p = " << c.p << ", j = " << c.j;
    const TCellCount all = static_cast<TCellCount>(rows) * (rows + 1) / 2;
    EXPECT_TRUE(counts[0] + counts[1] == all) << "p = " << c.p;
  }
}

// Deep down, a rectangle of block row a of the first p^(j+1) rows holds the
// non-zero cells of the top p^j rows' copies C(a, b) != 0 mod p puts there,
// block (a, b) lying a p^j rows down and (2b - a) p^j positions across.
TEST(RegionDigitCounts, DeepRectanglesFollowTheBlocksOfTheTopTriangle) {
  for (const std::uint32_t p : {2U, 3U, 5U, 7U}) {
    const int j = p == 2 ? 50 : p == 3 ? 32 : p == 5 ? 22 : 19;
    std::uint64_t block = 1;
    for (int i = 0; i < j; ++i) block *= p;
    const TRegionDigitCounts counter(p, 1, block * p - 1);
    std::mt19937_64 random(p);
    for (int i = 0; i < 40; ++i) {
      const std::uint64_t a = random() % p;
      std::uint64_t n0 = random() % block;
      std::uint64_t n1 = random() % (block + 1);
      if (n0 > n1) std::swap(n0, n1);
      const auto width = static_cast<std::int64_t>(2 * block * p + 2);
      std::int64_t u0 = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(width)) - width / 2;
      std::int64_t u1 = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(width)) - width / 2;
      if (u0 > u1) std::swap(u0, u1);
      TCellCount expected = 0;
      for (std::uint64_t b = 0; b <= a; ++b) {
        if (LucasBinomial(a, b, p) == 0) continue;
        const std::int64_t shift = (2 * static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a)) *
                                   static_cast<std::int64_t>(block);
        expected += CountByDigits(counter, n0, n1, u0 - shift, u1 - shift)[0];
      }
      const std::vector<TCellCount> deep = CountByDigits(counter, a * block + n0, a * block + n1, u0, u1);
      EXPECT_TRUE(deep[0] == expected) << "p = " << p << ", block row " << a << ", rows " << n0 << " ... " << n1;
    }
  }
}

// The prefixes modulo 2^64 give a region's counts exactly when it holds
// fewer than 2^64 cells, however large the prefixes.
TEST(RegionDigitCounts, PrefixesModulo64BitsGiveSmallRegionsExactly) {
  const TRegionDigitCounts counter(3, 2, 999999999999);
  const std::uint64_t n0 = 999999000000;
  const std::uint64_t n1 = n0 + 4000;
  const std::int64_t u0 = 123456789;
  const std::int64_t u1 = u0 + 900000;
  std::vector<std::uint64_t> plus(3, 0);
  std::vector<std::uint64_t> minus(3, 0);
  counter.Prefix(n1, u1, plus);
  counter.Prefix(n0, u0, plus);
  counter.Prefix(n0, u1, minus);
  counter.Prefix(n1, u0, minus);
  const std::vector<TCellCount> exact = CountByDigits(counter, n0, n1, u0, u1);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_TRUE(TCellCount{plus[c] - minus[c]} == exact[c]) << "class " << c;
  // 4000 rows of 450000 cells each.
  EXPECT_TRUE(exact[0] + exact[1] + exact[2] == TCellCount{4000} * 450000);
}

// Many U at once (the high digits shared) count as one prefix each: U close
// together, spread over the row and past its ends, deep and near the top.
TEST(RegionDigitCounts, PrefixesOfManyPositionsEqualOnePrefixEach) {
  for (const std::uint32_t p : {2U, 3U, 5U, 7U}) {
    for (const int cap : {1, 3, 9}) {
      const TRegionDigitCounts counter(p, cap, 999999999999);
      const auto classes = static_cast<std::size_t>(counter.Classes());
      std::mt19937_64 random(p * 10 + static_cast<std::uint64_t>(cap));
      for (const std::uint64_t N : {1ULL, 2ULL, 77ULL, 999999937ULL, 1000000000000ULL}) {
        for (const std::int64_t spread : {std::int64_t{3}, std::int64_t{40000}, std::int64_t{3000000000000}}) {
          std::vector<std::int64_t> us;
          const std::int64_t middle = static_cast<std::int64_t>(random() % (2 * N + 1)) - static_cast<std::int64_t>(N);
          for (int i = 0; i < 17; ++i) {
            us.push_back(middle + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(spread)) - spread / 2);
          }
          std::vector<std::uint64_t> together(us.size() * classes, 0);
          counter.Prefixes(N, us, together);
          for (std::size_t i = 0; i < us.size(); ++i) {
            std::vector<std::uint64_t> alone(classes, 0);
            counter.Prefix(N, us[i], alone);
            EXPECT_EQ(std::vector<std::uint64_t>(together.begin() + static_cast<std::ptrdiff_t>(i * classes),
                                                 together.begin() + static_cast<std::ptrdiff_t>((i + 1) * classes)),
                      alone)
                << "p = " << p << ", cap " << cap << ", N = " << N << ", U = " << us[i];
          }
        }
      }
    }
  }
}

}  // namespace
