/*
 * Prints one block per prime, with the exponent as the row label and shares taken of all cells,
 * not of the block's own sum. With no primes it returns early, after the cell count and a sentence
 * saying why.
 */
#include "render/ValuationReport.h"

#include <algorithm>

#include "render/ReportFigures.h"

std::string ValuationTable(const TValuationStats& stats) {
  std::string text = "Cells of " + stats.Cells + ": " + CountText(stats.AllCells) + "\n";
  if (stats.Primes.empty()) return text + "The modulus has no prime factors: no valuations to count.\n";
  text += "Counted: " + stats.Method + " (exact).\n";
  for (const TValuationStats::TPrime& prime : stats.Primes) {
    // Measured afresh for each prime, so long counts in one block do not widen another.
    std::size_t width = 5;
    for (const TCellCount c : prime.Cells) width = std::max(width, CountText(c).size());
    text += "\nExponent of " + std::to_string(prime.P) + " in C(n, k):\n";
    text += Padded("v" + std::to_string(prime.P), 9) + "  " + Padded("cells", width) + "  " + Padded("share", 9) + "\n";
    for (std::size_t j = 0; j < prime.Cells.size(); ++j) {
      text += Padded(std::to_string(j), 9) + "  " + Padded(CountText(prime.Cells[j]), width) + "  " +
              Padded(PercentText(prime.Cells[j], stats.AllCells), 9) + "\n";
    }
  }
  return text;
}
