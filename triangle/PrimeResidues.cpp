#include "triangle/PrimeResidues.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "triangle/NumberTheory.h"

TPrimeResidues::TPrimeResidues(std::uint32_t p) : p_(p) {
  if (p < 2 || p >= (1U << 16) || PrimeFactors(p) != std::vector<std::uint32_t>{p}) {
    throw std::invalid_argument(std::to_string(p) + " is not a prime below 2^16");
  }
  const std::uint32_t group = p - 1;
  for (std::uint32_t d = 1; d <= group; ++d) {
    if (group % d == 0) divisors_.push_back(d);
  }
  // g is a primitive root when g^((p-1)/q) != 1 for every prime q of p - 1
  // (its order divides p - 1 and no proper divisor of it).
  const auto power = [p](std::uint32_t b, std::uint32_t e) {
    std::uint64_t r = 1 % p, x = b % p;
    for (; e > 0; e >>= 1, x = x * x % p) {
      if (e & 1) r = r * x % p;
    }
    return static_cast<std::uint32_t>(r);
  };
  const std::vector<std::uint32_t> primes = group > 1 ? PrimeFactors(group) : std::vector<std::uint32_t>{};
  root_ = 1;
  for (std::uint32_t g = 1; g < p; ++g) {
    if (std::all_of(primes.begin(), primes.end(), [&](std::uint32_t q) { return power(g, group / q) != 1; })) {
      root_ = g;
      break;
    }
  }
  log_.assign(p, -1);
  rank_.assign(p, 0);
  std::uint64_t x = 1;
  for (std::uint32_t i = 0; i < group; ++i, x = x * root_ % p) {
    log_[x] = static_cast<std::int32_t>(i);
    // g^i has order (p - 1) / gcd(i, p - 1) (gcd(0, p - 1) = p - 1: order 1).
    const std::uint32_t order = group / std::gcd(i, group);
    rank_[x] = static_cast<std::uint16_t>(std::lower_bound(divisors_.begin(), divisors_.end(), order) - divisors_.begin());
  }
}

int TPrimeResidues::Log(std::uint32_t v) const { return log_[v % p_]; }

int TPrimeResidues::OrderRank(std::uint32_t v) const { return v % p_ == 0 ? -1 : rank_[v % p_]; }

std::uint32_t TPrimeResidues::Order(std::uint32_t v) const {
  const int rank = OrderRank(v);
  return rank < 0 ? 0 : divisors_[static_cast<std::size_t>(rank)];
}

int TPrimeResidues::Character(std::uint32_t v) const {
  const int i = Log(v);
  // g is not a square (its order p - 1 is even for odd p), so g^i is one exactly for even i.
  if (i < 0) return 0;
  return i % 2 == 0 ? 1 : -1;
}
