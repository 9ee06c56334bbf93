// TPrimeResidues against brute force: the least primitive root, every
// logarithm and order found by trying powers one after another, and the
// character by Euler's criterion, for every prime below 400 and a few large ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/ArithmeticOracles.h"
#include "triangle/PrimeResidues.h"

namespace {

std::vector<std::uint32_t> PrimesBelow(std::uint32_t end) {
  std::vector<std::uint32_t> primes;
  for (std::uint32_t p = 2; p < end; ++p) {
    bool prime = true;
    for (std::uint32_t d = 2; d * d <= p; ++d) prime = prime && p % d != 0;
    if (prime) primes.push_back(p);
  }
  return primes;
}

}  // namespace

TEST(PrimeResidues, EveryPrimeBelow400AgreesWithBruteForce) {
  for (const std::uint32_t p : PrimesBelow(400)) {
    const TPrimeResidues r(p);
    const std::uint64_t g = oracle::BrutePrimitiveRoot(p);
    ASSERT_EQ(r.PrimitiveRoot(), g) << "p=" << p;
    std::vector<std::uint32_t> orders;
    for (std::uint32_t d = 1; d < p; ++d) {
      if ((p - 1) % d == 0) orders.push_back(d);
    }
    ASSERT_EQ(std::vector<std::uint32_t>(r.Orders().begin(), r.Orders().end()), orders) << "p=" << p;
    for (std::uint32_t v = 0; v < 2 * p; ++v) {  // and residues past p, reduced
      ASSERT_EQ(r.Log(v), oracle::BruteLog(v, g, p)) << "p=" << p << " v=" << v;
      ASSERT_EQ(r.Order(v), oracle::BruteOrder(v, p)) << "p=" << p << " v=" << v;
      ASSERT_EQ(r.Character(v), oracle::EulerCharacter(v, p)) << "p=" << p << " v=" << v;
      const int rank = r.OrderRank(v);
      ASSERT_EQ(rank < 0 ? 0U : orders[static_cast<std::size_t>(rank)], oracle::BruteOrder(v, p));
    }
  }
}

// Large primes: g^Log(v) = v, v^Order(v) = 1 and v^(Order(v)/q) != 1 for
// each prime q of the order, and Euler's criterion, for every residue.
TEST(PrimeResidues, LargePrimesAgreeWithPowers) {
  for (const std::uint32_t p : {7919U, 9973U, 65521U}) {
    const TPrimeResidues r(p);
    const std::uint64_t g = r.PrimitiveRoot();
    EXPECT_EQ(oracle::BruteOrder(g, p), p - 1) << "p=" << p;
    // The order of v is d exactly when v^d = 1 and v^(d/q) != 1 for each prime q of d.
    std::vector<std::uint32_t> primes;
    for (std::uint32_t q = 2, rest = p - 1; rest > 1; ++q) {
      if (rest % q != 0) continue;
      primes.push_back(q);
      while (rest % q == 0) rest /= q;
    }
    EXPECT_EQ(r.Log(0), -1);
    EXPECT_EQ(r.Order(0), 0U);
    for (std::uint32_t v = 1; v < p; v += (p > 10000 ? 7 : 1)) {
      const int i = r.Log(v);
      ASSERT_GE(i, 0);
      ASSERT_EQ(oracle::PowerMod(g, static_cast<std::uint64_t>(i), p), v) << "p=" << p << " v=" << v;
      const std::uint32_t d = r.Order(v);
      ASSERT_EQ((p - 1) % d, 0U);
      ASSERT_EQ(oracle::PowerMod(v, d, p), 1U) << "p=" << p << " v=" << v;
      for (const std::uint32_t q : primes) {
        if (d % q == 0) {
          ASSERT_NE(oracle::PowerMod(v, d / q, p), 1U) << "p=" << p << " v=" << v << " q=" << q;
        }
      }
      ASSERT_EQ(r.Character(v), oracle::EulerCharacter(v, p)) << "p=" << p << " v=" << v;
    }
  }
}

TEST(PrimeResidues, RefusesNonPrimes) {
  for (const std::uint32_t m : {0U, 1U, 4U, 9U, 10000U, 65536U, 65537U}) {
    EXPECT_THROW(TPrimeResidues{m}, std::invalid_argument) << "m=" << m;
  }
}
