#pragma once

#include <cstdint>
#include <string>

// The exact counts of row n of the binomials C(n, k) under m, for the
// explorer's status bar, parts joined by " | ":
//  - the entries not 0 mod m: under a prime by Fine's product, under a prime
//    power p^e by Kummer's theorem digit by digit (fewer than e carries),
//    each at any depth in microseconds; under two or more different primes
//    entry by entry up to row kMaxCountedRow; beyond, no digit count
//    applies and only the histograms below show (the manual says why);
//  - where the count is an OEIS sequence (CountSequences), its name, and for
//    A006046 and the like the count over the rows above, 0 ... n-1;
//  - for each prime power p^e of m but a prime m itself (whose histogram is
//    the count above) the valuation histogram, "v5: 0:1024, 1:512, 2:96": the
//    entries with exponent 0, 1, ..., e-1 of p.
std::string RowCountsText(std::uint64_t n, std::uint32_t modulus);

// Rows counted entry by entry under two or more primes: about 2 ms at most.
inline constexpr std::uint64_t kMaxCountedRow = 32767;
