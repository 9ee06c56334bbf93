#pragma once

#include <cstdint>
#include <vector>

#include "triangle/CellCounts.h"

// ---- How many binomials C(n, k) have each p-adic valuation, by digits ----
// By Kummer's theorem the exponent of p in C(n, k) is the number of borrows
// when k is taken from n in base p (the carries of k + (n - k)). A programme
// over the base-p digits, lowest first, counts the pairs (n, k) of a box by
// that number without visiting them: O(digits * (cap + 1)) states, each digit's
// choices grouped into ranges that behave alike, so the cost does not grow
// with p.

// The cells (n, k) with NFirst <= n <= NLast, KFirst <= k <= KLast and k <= n:
// a row (NFirst = NLast), part of a row, or the entries KFirst ... KLast of
// many rows. Rows up to 2^64 - 2.
struct TCellBox {
  std::uint64_t NFirst = 0;
  std::uint64_t NLast = 0;
  std::uint64_t KFirst = 0;
  std::uint64_t KLast = ~std::uint64_t{0};
};

// Entry j < cap: the cells of the box whose C(n, k) has exponent j of p;
// entry cap: those with exponent cap or more. p: a prime below 2^16; cap >= 0.
std::vector<TCellCount> ValuationHistogram(std::uint32_t p, int cap, const TCellBox& box);

// The whole histogram: one entry for each exponent up to the largest any cell
// of the box can have (the base-p digits of NLast), none lumped together.
std::vector<TCellCount> FullValuationHistogram(std::uint32_t p, const TCellBox& box);

// Cells of the box with C(n, k) not divisible by p^e (exponent below e).
TCellCount NonZeroUnderPrimePower(std::uint32_t p, int e, const TCellBox& box);

// m = p^e with p prime and e >= 1: true, with p and e; false otherwise (m < 2,
// or two or more different primes).
bool PrimePowerOf(std::uint32_t m, std::uint32_t& p, int& e);
