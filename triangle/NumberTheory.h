#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Facts about one cell of the binomial triangle that hold at any depth, for
// the explorer's status line and its colouring by valuation.

// The prime factors of m (m >= 1), each once, in increasing order.
std::vector<std::uint32_t> PrimeFactors(std::uint32_t m);

// The number of carries when k and n - k are added in base p (0 <= k <= n,
// p prime): by Kummer's theorem the exponent of p in C(n, k).
int KummerCarries(std::uint64_t n, std::uint64_t k, std::uint32_t p);

// The exponent of p in v (v > 0); 0 for v = 0 is not defined: returns -1.
int Valuation(std::uint64_t v, std::uint32_t p);

// Fine's theorem: the number of entries of row n not divisible by p, the
// product of (digit + 1) over the base-p digits of n. At most n + 1.
std::uint64_t FineCount(std::uint64_t n, std::uint32_t p);

// n in base p, most significant digit first; digits above 9 as decimal
// numbers in brackets ("[12]") so that every base reads alike.
std::string BaseDigits(std::uint64_t n, std::uint32_t p);
