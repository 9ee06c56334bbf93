#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Coefficients and a modulus from mixed distributions, for tests that hold
// the engine against the plain loop on random rules: extreme and small
// coefficients, powers of two, the moduli named, any 32-bit modulus.
struct TRandomRule {
  std::int32_t K, L, M, m;
};

// With binomialOneIn > 0, one rule in that many is the binomial one
// (K = L = 1, M = 0) under the modulus drawn.
inline TRandomRule DrawRandomRule(std::mt19937& rng, const std::vector<std::int32_t>& namedModuli,
                                  int binomialOneIn = 0) {
  constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  const auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  const auto coefficient = [&] {
    switch (pick(0, 4)) {
      case 0: return pick(kIntMin, kIntMax);
      case 1: return std::vector<std::int32_t>{kIntMin, kIntMax, 0, 1, -1, 65536, -32768, 32767}[static_cast<std::size_t>(pick(0, 7))];
      case 2: return pick(-1000, 1000);
      default: return pick(-5, 5);
    }
  };
  std::int32_t m = 1;
  switch (pick(0, 4)) {
    case 0: m = pick(1, 10000); break;
    case 1: m = 1 << pick(0, 15); break;
    case 2: m = namedModuli[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(namedModuli.size()) - 1))]; break;
    case 3: m = pick(1, kIntMax); break;
    default: m = pick(2, 40); break;
  }
  if (binomialOneIn > 0 && pick(0, binomialOneIn - 1) == 0) return {1, 1, 0, m};
  return {coefficient(), coefficient(), pick(0, 2) == 0 ? 0 : coefficient(), m};
}
