#pragma once

#include <cstdint>

// Number theory worked out the plain way, apart from the engine: the
// yardsticks for cells read straight from n and k at any depth.

// Kummer: the exponent of the prime p in C(n, k), k <= n, is the number of
// carries when k and n - k are added in base p.
inline int KummerCarries(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  std::uint64_t a = k;
  std::uint64_t b = n - k;
  std::uint64_t carry = 0;
  int carries = 0;
  while (a > 0 || b > 0 || carry > 0) {
    carry = a % p + b % p + carry >= p ? 1 : 0;
    carries += static_cast<int>(carry);
    a /= p;
    b /= p;
  }
  return carries;
}

// Lucas: C(n, k) mod the prime p (below 2^32) is the product of the binomials
// of the base-p digits, each by the product formula and a Fermat inverse.
inline std::uint64_t LucasBinomial(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  std::uint64_t result = 1 % p;
  for (; k > 0; n /= p, k /= p) {
    const std::uint64_t a = n % p;
    const std::uint64_t b = k % p;
    if (b > a) return 0;
    std::uint64_t num = 1;
    std::uint64_t den = 1;
    for (std::uint64_t i = 0; i < b; ++i) {
      num = num * (a - i) % p;
      den = den * (i + 1) % p;
    }
    std::uint64_t inverse = 1;  // den^(p-2)
    for (std::uint64_t e = p - 2, x = den; e > 0; e >>= 1, x = x * x % p) {
      if ((e & 1) != 0) inverse = inverse * x % p;
    }
    result = result * num % p * inverse % p;
  }
  return result;
}
