#include "render/ValuationReport.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Percent(TCellCount part, TCellCount whole) {
  if (whole == 0) return "0%";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%%",
                static_cast<double>(100.0L * static_cast<long double>(part) / static_cast<long double>(whole)));
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string ValuationTable(const TValuationStats& stats) {
  std::string text = "Cells of " + stats.Cells + ": " + CountText(stats.AllCells) + "\n";
  if (stats.Primes.empty()) return text + "The modulus has no prime factors: no valuations to count.\n";
  text += "Counted: " + stats.Method + " (exact).\n";
  for (const TValuationStats::TPrime& prime : stats.Primes) {
    std::size_t width = 5;
    for (const TCellCount c : prime.Cells) width = std::max(width, CountText(c).size());
    text += "\nExponent of " + std::to_string(prime.P) + " in C(n, k):\n";
    text += Padded("v" + std::to_string(prime.P), 9) + "  " + Padded("cells", width) + "  " + Padded("share", 9) + "\n";
    for (std::size_t j = 0; j < prime.Cells.size(); ++j) {
      text += Padded(std::to_string(j), 9) + "  " + Padded(CountText(prime.Cells[j]), width) + "  " +
              Padded(Percent(prime.Cells[j], stats.AllCells), 9) + "\n";
    }
  }
  return text;
}
