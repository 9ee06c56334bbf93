#pragma once

#include <cstdint>
#include <vector>

// The arithmetic of residues and binomials worked out the plain way, apart
// from the engine: brute force for primitive roots, logarithms and orders,
// Euler's criterion for the character, exact binomials in 128 bits for
// small rows and Anton's digit formula for the last non-zero digit deep down.

namespace oracle {

__extension__ typedef unsigned __int128 TUint128;

inline std::uint64_t PowerMod(std::uint64_t b, std::uint64_t e, std::uint64_t m) {
  std::uint64_t r = 1 % m;
  for (b %= m; e > 0; e >>= 1, b = b * b % m) {
    if ((e & 1) != 0) r = r * b % m;
  }
  return r;
}

// The least d >= 1 with v^d = 1 mod p, by trying every d in turn; 0 for v = 0 mod p.
inline std::uint64_t BruteOrder(std::uint64_t v, std::uint64_t p) {
  if (v % p == 0) return 0;
  std::uint64_t x = v % p;
  for (std::uint64_t d = 1;; ++d, x = x * v % p) {
    if (x == 1) return d;
  }
}

// The least g whose order is p - 1, by brute force.
inline std::uint64_t BrutePrimitiveRoot(std::uint64_t p) {
  for (std::uint64_t g = 1; g < p; ++g) {
    if (BruteOrder(g, p) == p - 1) return g;
  }
  return 0;
}

// i with g^i = v mod p, 0 <= i < p - 1, by walking the powers of g; -1 for v = 0 mod p or none.
inline int BruteLog(std::uint64_t v, std::uint64_t g, std::uint64_t p) {
  if (v % p == 0) return -1;
  std::uint64_t x = 1 % p;
  for (std::uint64_t i = 0; i + 1 < p || i == 0; ++i, x = x * g % p) {
    if (x == v % p) return static_cast<int>(i);
  }
  return -1;
}

// Euler's criterion: v^((p-1)/2) mod p is 1 for a square, p - 1 for a non-square (odd p).
inline int EulerCharacter(std::uint64_t v, std::uint64_t p) {
  if (v % p == 0) return 0;
  if (p == 2) return 1;
  return PowerMod(v, (p - 1) / 2, p) == 1 ? 1 : -1;
}

// Rows 0 ... rows-1 of Pascal's triangle, exact below row 129.
inline std::vector<std::vector<TUint128>> ExactRows(int rows) {
  std::vector<std::vector<TUint128>> exact(static_cast<std::size_t>(rows));
  for (std::size_t n = 0; n < exact.size(); ++n) {
    exact[n].assign(n + 1, 1);
    for (std::size_t k = 1; k < n; ++k) exact[n][k] = exact[n - 1][k - 1] + exact[n - 1][k];
  }
  return exact;
}

// c / p^v mod modulus, p^v the largest power of p dividing c > 0.
inline std::uint64_t UnitOf(TUint128 c, std::uint64_t p, std::uint64_t modulus) {
  while (c % p == 0) c /= p;
  return static_cast<std::uint64_t>(c % modulus);
}

// The last non-zero base-p digit of C(n, k) (Anton 1869): with r = n - k and
// e the carries of k + r in base p, C(n, k) / p^e = (-1)^e prod_j n_j! / (k_j! r_j!)
// (mod p) over the base-p digits; factorials by the plain product, inverses by Fermat.
inline std::uint64_t AntonDigit(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  std::uint64_t a = k;
  std::uint64_t b = n - k;
  std::uint64_t c = n;
  std::uint64_t carry = 0;
  int carries = 0;
  std::uint64_t num = 1 % p;
  std::uint64_t den = 1 % p;
  const auto factorial = [p](std::uint64_t x) {
    std::uint64_t f = 1 % p;
    for (std::uint64_t i = 2; i <= x; ++i) f = f * i % p;
    return f;
  };
  while (a > 0 || b > 0 || c > 0) {
    carry = a % p + b % p + carry >= p ? 1 : 0;
    carries += static_cast<int>(carry);
    num = num * factorial(c % p) % p;
    den = den * factorial(a % p) % p * factorial(b % p) % p;
    a /= p;
    b /= p;
    c /= p;
  }
  std::uint64_t digit = num * PowerMod(den, p - 2, p) % p;
  if (carries % 2 != 0) digit = (p - digit) % p;
  return digit;
}

}  // namespace oracle
