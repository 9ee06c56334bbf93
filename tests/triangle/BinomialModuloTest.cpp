// TBinomialModulo against oracles that do not share its code: the plain row
// loop on short triangles for every modulus up to 10000 and on longer ones
// for moduli with repeated prime factors; exact 128-bit binomials; and, deep
// down to row 2^63 - 1, symmetry, Pascal's rule, Kummer's carry count,
// Lucas' theorem written out here, and C(pa, pb) = C(a, b) mod p^2 (p^3 for p >= 5).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "fuzz/PlainRows.h"
#include "triangle/BinomialModulo.h"

namespace {

__extension__ typedef unsigned __int128 TUint128;

constexpr std::uint64_t kDeep = 1000000000000000000ULL;  // 10^18
constexpr std::uint64_t kTop = TBinomialModulo::kMaxRow;

// The prime powers of m, by trial division.
std::vector<std::pair<std::uint64_t, int>> Factor(std::uint64_t m) {
  std::vector<std::pair<std::uint64_t, int>> parts;
  for (std::uint64_t p = 2; p * p <= m; ++p) {
    int q = 0;
    while (m % p == 0) {
      m /= p;
      ++q;
    }
    if (q > 0) parts.emplace_back(p, q);
  }
  if (m > 1) parts.emplace_back(m, 1);
  return parts;
}


TEST(BinomialModulo, EveryModulusUpTo10000MatchesThePlainRowsOn30Rows) {
  constexpr int kRows = 30;
  TBinomialModulo binomial;
  TPlainRows plain;
  std::vector<std::uint64_t> ks(kRows);
  for (int k = 0; k < kRows; ++k) ks[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(k);
  std::vector<std::int32_t> out(kRows);
  for (std::int32_t m = 1; m <= 10000; ++m) {
    binomial.Build(m);
    plain.Start(kRows);
    for (int n = 1; n < kRows; ++n) {
      plain.Advance(n, 1, 1, 0, m, false);
      const auto row = plain.Row();
      binomial.Row(static_cast<std::uint64_t>(n), ks, out);
      for (int k = 0; k < kRows; ++k) {
        const std::int32_t expected = k <= n ? row[static_cast<std::size_t>(k)] : 0;
        ASSERT_EQ(out[static_cast<std::size_t>(k)], expected) << "m=" << m << " n=" << n << " k=" << k;
      }
      ASSERT_EQ(binomial.Value(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(n / 2)), row[static_cast<std::size_t>(n / 2)]);
    }
    ASSERT_EQ(binomial.Value(0, 0), 1 % m) << "m=" << m;
  }
}

class BinomialModuloLongTriangle : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(BinomialModuloLongTriangle, MatchesThePlainRows) {
  const std::int32_t m = GetParam();
  constexpr int kRows = 400;
  TBinomialModulo binomial;
  binomial.Build(m);
  TPlainRows plain;
  plain.Start(kRows);
  std::vector<std::uint64_t> ks(kRows);
  for (int k = 0; k < kRows; ++k) ks[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(k);
  std::vector<std::int32_t> out(kRows);
  for (int n = 1; n < kRows; ++n) {
    plain.Advance(n, 1, 1, 0, m, false);
    const auto row = plain.Row();
    binomial.Row(static_cast<std::uint64_t>(n), {ks.data(), static_cast<std::size_t>(n) + 1}, out);
    for (int k = 0; k <= n; ++k) ASSERT_EQ(out[static_cast<std::size_t>(k)], row[static_cast<std::size_t>(k)]) << "n=" << n << " k=" << k;
  }
}

INSTANTIATE_TEST_SUITE_P(RepeatedPrimeFactors, BinomialModuloLongTriangle,
                         ::testing::Values(4, 8, 9, 16, 25, 27, 32, 81, 125, 625, 1024, 2401, 4096, 6561, 9604, 10000,
                                           // the largest moduli served
                                           8192, 16384, 32768, 15625, 59049, 65521, 65535, 30030, 60000));

// Every C(n, k) for n < 128 exactly in 128 bits (C(127, 63) < 2^127), reduced.
TEST(BinomialModulo, MatchesExact128BitBinomials) {
  constexpr int kRows = 128;
  std::vector<std::vector<TUint128>> exact(kRows);
  for (int n = 0; n < kRows; ++n) {
    exact[static_cast<std::size_t>(n)].assign(static_cast<std::size_t>(n) + 1, 1);
    for (int k = 1; k < n; ++k) {
      exact[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] =
          exact[static_cast<std::size_t>(n) - 1][static_cast<std::size_t>(k) - 1] + exact[static_cast<std::size_t>(n) - 1][static_cast<std::size_t>(k)];
    }
  }
  for (const std::int32_t m : {2, 3, 4, 8, 12, 16, 27, 64, 97, 128, 243, 625, 1000, 2048, 3125, 4096, 7776, 9973, 10000,
                               16807, 32768, 46656, 65535}) {
    TBinomialModulo binomial;
    binomial.Build(m);
    for (int n = 0; n < kRows; ++n) {
      for (int k = 0; k <= n; ++k) {
        const auto expected = static_cast<std::int32_t>(exact[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] % static_cast<unsigned>(m));
        ASSERT_EQ(binomial.Value(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k)), expected)
            << "m=" << m << " n=" << n << " k=" << k;
      }
      ASSERT_EQ(binomial.Value(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(n) + 1), 0);
    }
  }
}

// C(n, 1) = n, C(n, 2) = n (n - 1) / 2 (exact in 128 bits for n < 2^63) and their mirror images, deep down.
TEST(BinomialModulo, FirstEntriesOfDeepRowsMatchExactProducts) {
  std::mt19937_64 rng(11);
  for (const std::int32_t m : {2, 4, 6, 9, 30, 64, 625, 4096, 6561, 9973, 9999, 10000, 65535}) {
    TBinomialModulo binomial;
    binomial.Build(m);
    for (std::uint64_t n : {kDeep, kDeep + 1, kTop, kTop - 1, std::uint64_t{1} << 62, (std::uint64_t{1} << 62) - 1,
                            std::uint64_t{1162261467} * 1162261467 /* 3^38 */, rng() >> 1, rng() >> 1}) {
      const TUint128 c2 = static_cast<TUint128>(n) * (n - 1) / 2;
      const auto um = static_cast<unsigned>(m);
      EXPECT_EQ(binomial.Value(n, 0), 1 % m);
      EXPECT_EQ(binomial.Value(n, n), 1 % m);
      EXPECT_EQ(binomial.Value(n, 1), static_cast<std::int32_t>(n % um)) << "m=" << m << " n=" << n;
      EXPECT_EQ(binomial.Value(n, n - 1), static_cast<std::int32_t>(n % um)) << "m=" << m << " n=" << n;
      EXPECT_EQ(binomial.Value(n, 2), static_cast<std::int32_t>(c2 % um)) << "m=" << m << " n=" << n;
      EXPECT_EQ(binomial.Value(n, n - 2), static_cast<std::int32_t>(c2 % um)) << "m=" << m << " n=" << n;
      EXPECT_EQ(binomial.Value(n, n + 1), 0);
    }
  }
}

// Values worked out by hand from Kummer and from C(p^j, k) = 0 mod p for 0 < k < p^j.
TEST(BinomialModulo, HandWorkedDeepValues) {
  TBinomialModulo b;
  // 2^61 + 2^61 has one carry: C(2^62, 2^61) = 2 (mod 4) and = 0 (mod 2).
  b.Build(4);
  EXPECT_EQ(b.Value(std::uint64_t{1} << 62, std::uint64_t{1} << 61), 2);
  b.Build(2);
  EXPECT_EQ(b.Value(std::uint64_t{1} << 62, std::uint64_t{1} << 61), 0);
  // 2^63 - 1 is all ones: every C(2^63 - 1, k) is odd.
  EXPECT_EQ(b.Value(kTop, 123456789012345ULL), 1);
  // C(3^38, k) = 0 mod 3 for 0 < k < 3^38.
  const std::uint64_t p38 = std::uint64_t{1162261467} * 1162261467;
  b.Build(3);
  EXPECT_EQ(b.Value(p38, 5), 0);
  EXPECT_EQ(b.Value(p38, p38 / 3), 0);
  // C(3^38, 3^37) = C(3, 1) = 3 (mod 9), by C(3a, 3b) = C(a, b) (mod 9) 37 times.
  b.Build(9);
  EXPECT_EQ(b.Value(p38, p38 / 3), 3);
  // C(2n, n) for n = 10^17: 10^17 + 10^17 in base 2 carries popcount(10^17) times.
  b.Build(2);
  EXPECT_EQ(b.Value(2 * (kDeep / 10), kDeep / 10), 0);
  // The modulus 1: everything is 0.
  b.Build(1);
  EXPECT_EQ(b.Value(0, 0), 0);
  EXPECT_EQ(b.Value(kDeep, 3), 0);
}

std::vector<std::int32_t> DeepModuli() {
  return {2, 3, 4, 5, 8, 9, 12, 16, 25, 27, 30, 32, 49, 64, 81, 97, 121, 125, 128, 243, 343, 625, 729, 1024, 2048, 2401,
          3125, 4096, 6561, 8192, 9604, 9973, 9999, 10000, 16807, 30030, 32768, 59049, 65521, 65535};
}

// Random deep cells: most are 0 under composite moduli; cells with few
// carries are made by choosing k's digits at most n's in a base that matters.
std::uint64_t FewCarries(std::uint64_t n, std::uint64_t p, std::mt19937_64& rng) {
  std::uint64_t k = 0, place = 1;
  for (std::uint64_t x = n; x > 0; x /= p) {
    const std::uint64_t digit = x % p;
    std::uint64_t kd = rng() % (digit + 1);
    if (x / p > 0 && rng() % 8 == 0) kd = rng() % p;  // now and then a digit that borrows
    k += kd * place;
    if (x / p > 0) place *= p;
  }
  // The top digit is at most n's, so k < 2n does not overflow.
  return k <= n ? k : k % (n + 1);
}

TEST(BinomialModulo, DeepSymmetryAndPascalsRule) {
  std::mt19937_64 rng(3);
  for (const std::int32_t m : DeepModuli()) {
    TBinomialModulo b;
    b.Build(m);
    const auto parts = Factor(static_cast<std::uint64_t>(m));
    int nonZero = 0;
    for (int t = 0; t < 3000; ++t) {
      const std::uint64_t n = t % 3 == 0 ? kTop - 1 - rng() % 1000 : kDeep - 500 + rng() % 1000;
      const std::uint64_t p = parts[static_cast<std::size_t>(t) % parts.size()].first;
      const std::uint64_t k = t % 2 == 0 ? rng() % n : FewCarries(n - 1, p, rng);
      const std::int32_t v = b.Value(n, k);
      nonZero += v != 0;
      ASSERT_EQ(v, b.Value(n, n - k)) << "m=" << m << " n=" << n << " k=" << k;
      ASSERT_EQ(b.Value(n + 1, k + 1), (v + b.Value(n, k + 1)) % m) << "m=" << m << " n=" << n << " k=" << k;
    }
    EXPECT_GT(nonZero, 100) << "m=" << m;  // the checks saw values other than 0
  }
}

// For each part p^q of m: p^j divides C(n, k) exactly when there are at least j carries.
TEST(BinomialModulo, DeepPrimePowerPartsAgreeWithKummer) {
  std::mt19937_64 rng(5);
  for (const std::int32_t m : DeepModuli()) {
    TBinomialModulo b;
    b.Build(m);
    for (const auto& [p, q] : Factor(static_cast<std::uint64_t>(m))) {
      for (int t = 0; t < 2000; ++t) {
        const std::uint64_t n = t % 2 == 0 ? kDeep + rng() % kDeep : (rng() >> 1);
        const std::uint64_t k = FewCarries(n, p, rng);
        const auto v = static_cast<std::uint64_t>(b.Value(n, k));
        const int carries = KummerCarries(n, k, p);
        std::uint64_t power = 1;
        for (int j = 1; j <= q; ++j) {
          power *= p;
          ASSERT_EQ(v % power == 0, carries >= j) << "m=" << m << " p^j=" << power << " n=" << n << " k=" << k;
        }
      }
    }
  }
}

TEST(BinomialModulo, DeepPrimesAgreeWithLucas) {
  std::mt19937_64 rng(7);
  for (const std::int32_t p : {2, 3, 5, 7, 13, 97, 257, 9973, 65521}) {
    TBinomialModulo b;
    b.Build(p);
    for (int t = 0; t < 3000; ++t) {
      const std::uint64_t n = t % 2 == 0 ? kDeep - rng() % 1000000 : (rng() >> 1);
      const std::uint64_t k = t % 3 == 0 ? rng() % (n + 1) : FewCarries(n, static_cast<std::uint64_t>(p), rng);
      ASSERT_EQ(static_cast<std::uint64_t>(b.Value(n, k)), LucasBinomial(n, k, static_cast<std::uint64_t>(p)))
          << "p=" << p << " n=" << n << " k=" << k;
    }
  }
}

// C(pa, pb) = C(a, b) mod p^2 for every prime, mod p^3 for p >= 5 (Babbage, Jacobsthal).
TEST(BinomialModulo, DeepScalingByThePrime) {
  std::mt19937_64 rng(9);
  for (const auto& [p, modulus] : std::vector<std::pair<std::uint64_t, std::int32_t>>{
           {2, 4}, {2, 4096}, {3, 9}, {3, 6561}, {5, 125}, {5, 10000}, {7, 343}, {7, 2401}, {11, 1331}, {97, 9409}}) {
    TBinomialModulo b;
    b.Build(modulus);
    const std::uint64_t check = p >= 5 ? p * p * p : p * p;
    for (int t = 0; t < 2000; ++t) {
      const std::uint64_t a = (rng() >> 1) / p;
      const std::uint64_t bk = FewCarries(a, p, rng);
      ASSERT_EQ(static_cast<std::uint64_t>(b.Value(p * a, p * bk)) % check, static_cast<std::uint64_t>(b.Value(a, bk)) % check)
          << "m=" << modulus << " a=" << a << " b=" << bk;
    }
  }
}

// One built object read from many threads at once gives what one thread gets.
TEST(BinomialModulo, ConcurrentQueriesOnOneObject) {
  TBinomialModulo b;
  b.Build(10000);
  std::mt19937_64 rng(13);
  std::vector<std::uint64_t> ks(4000);
  for (auto& k : ks) k = FewCarries(kDeep, 5, rng);
  std::vector<std::int32_t> expected(ks.size());
  b.Row(kDeep, ks, expected);
  std::vector<std::vector<std::int32_t>> got(4, std::vector<std::int32_t>(ks.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        if (t % 2 == 0) {
          b.Row(kDeep, ks, got[t]);
        } else {
          for (std::size_t j = 0; j < ks.size(); ++j) got[t][j] = b.Value(kDeep, ks[j]);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& g : got) EXPECT_EQ(g, expected);
}

TEST(BinomialModulo, RefusesModuliOutsideItsRange) {
  TBinomialModulo b;
  EXPECT_THROW(b.Build(0), std::invalid_argument);
  EXPECT_THROW(b.Build(-5), std::invalid_argument);
  EXPECT_THROW(b.Build(TBinomialModulo::kMaxModulus + 1), std::invalid_argument);
  EXPECT_NO_THROW(b.Build(TBinomialModulo::kMaxModulus));
}

}  // namespace
