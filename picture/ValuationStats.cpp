/*
 * Counts, for each prime of the modulus, how many binomials in a set of cells have each exponent
 * of that prime. Both functions get their histograms from FullValuationHistogram and cut off the
 * zero tail with Trim. A view whose width covers its last row in full is counted as one box; one
 * that cuts rows is counted row by row, AddInto summing the parts, and is refused when it has more
 * than maxRows rows.
 */
#include "picture/ValuationStats.h"

#include <stdexcept>

#include "picture/TriangleView.h"
#include "triangle/NumberTheory.h"
#include "triangle/ValuationCounts.h"

namespace {

// The longest exponent differs from row to row, so sum grows with zeros before adding: {3, 1} plus
// {2, 0, 4} gives {5, 1, 4}.
void AddInto(std::vector<TCellCount>& sum, const std::vector<TCellCount>& part) {
  if (sum.size() < part.size()) sum.resize(part.size(), 0);
  for (std::size_t j = 0; j < part.size(); ++j) sum[j] += part[j];
}

// Drops the exponents past the largest any cell has.
void Trim(std::vector<TCellCount>& cells) {
  while (cells.size() > 1 && cells.back() == 0) cells.pop_back();
}

}  // namespace

TValuationStats CountValuationsInRows(std::uint64_t rows, std::int32_t modulus) {
  if (rows < 1) throw std::invalid_argument("Rows to count: at least 1");
  TValuationStats stats;
  stats.Cells = "rows 0 to " + std::to_string(rows - 1) + ", every entry";
  // Widened before the product, which can pass 64 bits; 8 rows give 8 * 9 / 2 = 36 cells.
  stats.AllCells = static_cast<TCellCount>(rows) * (static_cast<TCellCount>(rows) + 1) / 2;
  for (const std::uint32_t p : PrimeFactors(static_cast<std::uint32_t>(modulus))) {
    TValuationStats::TPrime prime{p, FullValuationHistogram(p, {0, rows - 1, 0, rows - 1})};
    Trim(prime.Cells);
    stats.Primes.push_back(std::move(prime));
  }
  stats.Method = "every cell, by Kummer's theorem digit by digit";
  return stats;
}

TValuationStats CountValuationsInView(const TTriangleView& view, std::int32_t modulus, std::uint64_t maxRows) {
  const std::uint64_t first = view.TopRow();
  const std::uint64_t last = view.LastCoveredRow();
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  // The last row is the widest and every shorter row lies inside its span, so testing it alone
  // settles all rows.
  const bool wholeRows = view.CoveredEntries(last, a, b) && a == 0 && b == last;
  if (!wholeRows && last - first >= maxRows) {
    throw std::invalid_argument("the region's " + CountText(static_cast<TCellCount>(last - first) + 1) +
                                " rows are too many to count by valuation row by row (at most " +
                                std::to_string(maxRows) + ")");
  }
  TValuationStats stats;
  stats.Cells = "rows " + std::to_string(first) + " to " + std::to_string(last) +
                (wholeRows ? ", every entry" : ", the entries the picture's width covers");
  stats.Method = wholeRows ? "every cell, by Kummer's theorem digit by digit"
                           : "every cell, by Kummer's theorem digit by digit, row by row";
  const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(modulus));
  for (const std::uint32_t p : primes) stats.Primes.push_back({p, {}});
  for (std::uint64_t n = first;; ++n) {
    std::uint64_t s = 0;
    std::uint64_t t = 0;
    if (wholeRows) {
      // Cells of rows 0 to last, less those above first: rows 2 to 3 give 6 + 3 + 1 - 3 = 7, which
      // is 3 + 4.
      stats.AllCells = static_cast<TCellCount>(last) * (last + 1) / 2 + last + 1 -
                       static_cast<TCellCount>(first) * (first + 1) / 2;
      for (TValuationStats::TPrime& prime : stats.Primes) prime.Cells = FullValuationHistogram(prime.P, {first, last, 0, last});
      break;
    }
    // A row the width misses altogether adds nothing to either count.
    if (view.CoveredEntries(n, s, t)) {
      stats.AllCells += t - s + 1;
      for (TValuationStats::TPrime& prime : stats.Primes) AddInto(prime.Cells, FullValuationHistogram(prime.P, {n, n, s, t}));
    }
    if (n == last) break;
  }
  for (TValuationStats::TPrime& prime : stats.Primes) Trim(prime.Cells);
  return stats;
}
