#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "triangle/CellCounts.h"

class TTriangleView;

// How many binomials C(n, k) of a set of cells have each p-adic valuation,
// for each prime p of the modulus (--stats=valuation). Exact at any depth, by
// Kummer's theorem digit by digit (FullValuationHistogram): whole rows as one
// box, part of each row row by row.
struct TValuationStats {
  std::string Cells;  // which cells: "rows 0 to 7, every entry"
  TCellCount AllCells = 0;
  struct TPrime {
    std::uint32_t P = 0;
    std::vector<TCellCount> Cells;  // entry j: the cells whose C(n, k) has exponent j of p
  };
  std::vector<TPrime> Primes;  // each prime of the modulus, increasing
  std::string Method;
};

// Rows 0 ... rows-1 (rows >= 1), every entry.
TValuationStats CountValuationsInRows(std::uint64_t rows, std::int32_t modulus);

// Rows of a region whose parts are counted by valuation one by one, at most:
// about 60 us a row and prime deep down, some seconds in all.
inline constexpr std::uint64_t kMaxValuationRows = 200'000;

// The cells of a region as CountRegionCells takes them. More than maxRows rows
// not every entry of which is covered throw std::invalid_argument, saying so.
TValuationStats CountValuationsInView(const TTriangleView& view, std::int32_t modulus, std::uint64_t maxRows);
