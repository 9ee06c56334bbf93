// TBinomialModulo::UnitPart, C(n, k) / p^v mod p^q, against exact 128-bit
// binomials on rows 0 ... 128, and deep down against Anton's digit formula
// (q = 1, written out apart from the engine), exact C(n, 1) and C(n, 2),
// symmetry, the engine's own residue (unit times p^v where v < q) and the
// unit parts of smaller powers of the same prime.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "tests/support/ArithmeticOracles.h"
#include "tests/support/NumberTheoryOracles.h"
#include "triangle/BinomialModulo.h"

namespace {

struct TPower {
  std::uint64_t P;
  int Q;
  std::uint64_t Value() const {
    std::uint64_t v = 1;
    for (int i = 0; i < Q; ++i) v *= P;
    return v;
  }
};

const std::vector<TPower> kPowers = {{2, 1},  {2, 2},  {2, 3}, {2, 4},  {2, 10}, {2, 13}, {3, 1}, {3, 2},
                                     {3, 3},  {3, 6},  {3, 8}, {5, 1},  {5, 2},  {5, 4},  {7, 1}, {7, 2},
                                     {7, 3},  {11, 2}, {13, 1}, {13, 2}, {97, 1}, {101, 2}, {9973, 1}};

TBinomialModulo Built(std::uint64_t m) {
  TBinomialModulo b;
  b.Build(static_cast<std::int32_t>(m));
  return b;
}

}  // namespace

TEST(UnitPart, MatchesExactBinomialsOnRowsUpTo128) {
  const auto exact = oracle::ExactRows(129);
  for (const TPower& power : kPowers) {
    const std::uint64_t m = power.Value();
    const TBinomialModulo b = Built(m);
    for (std::uint64_t n = 0; n < exact.size(); ++n) {
      for (std::uint64_t k = 0; k <= n; ++k) {
        ASSERT_EQ(b.UnitPart(n, k), oracle::UnitOf(exact[n][k], power.P, m)) << "m=" << m << " n=" << n << " k=" << k;
      }
    }
  }
}

// Anton: the last non-zero base-p digit deep down, for cells with many carries too.
TEST(UnitPart, PrimeModulusIsAntonsDigitDeepDown) {
  std::mt19937_64 rng(21);
  for (const std::uint64_t p : {2ULL, 3ULL, 5ULL, 7ULL, 13ULL, 97ULL, 9973ULL}) {
    const TBinomialModulo b = Built(p);
    // Anton's factorials cost p products a digit: fewer cells for the large primes.
    const int cells = p < 50 ? 3000 : 200;
    for (int i = 0; i < cells; ++i) {
      const std::uint64_t n = rng() % 1000000000000000001ULL;
      const std::uint64_t k = n == 0 ? 0 : rng() % (n + 1);
      ASSERT_EQ(b.UnitPart(n, k), oracle::AntonDigit(n, k, p)) << "p=" << p << " n=" << n << " k=" << k;
    }
  }
}

TEST(UnitPart, DeepCellsAgreeWithExactProductsAndTheResidue) {
  std::mt19937_64 rng(5);
  for (const TPower& power : kPowers) {
    const std::uint64_t m = power.Value();
    const TBinomialModulo b = Built(m);
    const TBinomialModulo prime = Built(power.P);
    const TBinomialModulo lower = Built(m / power.P);
    for (int i = 0; i < 400; ++i) {
      // Rows with long runs of p - 1 digits and of zeros come from powers of p.
      std::uint64_t n = rng() >> 4;
      if (i % 4 == 1) n = (n / power.P + 1) * power.P - 1;
      if (i % 4 == 2) n -= n % (power.P * power.P);
      if (n < 3) n = 3;
      const std::uint64_t k = rng() % (n + 1);
      const std::uint64_t unit = b.UnitPart(n, k);
      ASSERT_EQ(unit % power.P == 0, m == 1) << "a unit: m=" << m << " n=" << n << " k=" << k;
      ASSERT_EQ(b.UnitPart(n, n - k), unit) << "symmetry: m=" << m << " n=" << n << " k=" << k;
      ASSERT_EQ(unit % power.P, prime.UnitPart(n, k)) << "mod p: m=" << m << " n=" << n << " k=" << k;
      if (power.Q > 1) {
        ASSERT_EQ(unit % (m / power.P), lower.UnitPart(n, k)) << "m=" << m << " n=" << n << " k=" << k;
      }
      const int carries = KummerCarries(n, k, power.P);
      if (carries < power.Q) {
        std::uint64_t shifted = unit;
        for (int c = 0; c < carries; ++c) shifted = shifted * power.P % m;
        ASSERT_EQ(shifted, static_cast<std::uint64_t>(b.Value(n, k))) << "m=" << m << " n=" << n << " k=" << k;
      }
      // C(n, 1) = n and C(n, 2) = n (n - 1) / 2, exact in 128 bits.
      ASSERT_EQ(b.UnitPart(n, 1), oracle::UnitOf(n, power.P, m)) << "m=" << m << " n=" << n;
      const oracle::TUint128 c2 = static_cast<oracle::TUint128>(n) * (n - 1) / 2;
      ASSERT_EQ(b.UnitPart(n, 2), oracle::UnitOf(c2, power.P, m)) << "m=" << m << " n=" << n;
      ASSERT_EQ(b.UnitPart(n, n - 2), oracle::UnitOf(c2, power.P, m)) << "m=" << m << " n=" << n;
    }
  }
}

TEST(UnitPart, RefusesModuliOfTwoPrimesAndEntriesPastTheRow) {
  EXPECT_THROW(Built(12).UnitPart(5, 2), std::invalid_argument);
  EXPECT_THROW(Built(1).UnitPart(5, 2), std::invalid_argument);
  EXPECT_THROW(Built(9).UnitPart(5, 6), std::invalid_argument);
}
