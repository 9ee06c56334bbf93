#include "explore/RowCounts.h"

#include <vector>

#include "triangle/CountSequences.h"
#include "triangle/NumberTheory.h"
#include "triangle/ValuationCounts.h"

namespace {

// "Gould's A001316", or the number alone.
std::string SequenceText(const TKnownSequence& s) {
  return (s.Name[0] != '\0' ? std::string(s.Name) + " " : std::string()) + s.Id;
}

}  // namespace

std::string RowCountsText(std::uint64_t n, std::uint32_t modulus) {
  if (modulus < 2) return {};
  const std::string m = std::to_string(modulus);
  // Short, for a line of the status bar: the histograms give the exponents
  // below e one by one (the rest is the row's length less their sum).
  std::uint32_t p = 0;
  int e = 0;
  std::string text;
  if (PrimePowerOf(modulus, p, e)) {
    const TCellCount nonZero = NonZeroUnderPrimePower(p, e, {n, n, 0, n});
    text = "the row has " + CountText(nonZero) + " non-zero entries " +
           (e == 1 ? std::string("(Fine)") : "mod " + m + " (Kummer)");
    if (const TKnownSequence* s = SequenceOf(TSequenceCount::NonZeroInRow, modulus)) text += ", " + SequenceText(*s);
    if (const TKnownSequence* s = SequenceOf(TSequenceCount::NonZeroInRowsBefore, modulus); s != nullptr && n > 0) {
      text += " | rows above: " + CountText(SequenceTerm(*s, n)) + ", " + SequenceText(*s);
    }
  } else if (n <= kMaxCountedRow) {
    // Not 0 mod m: for some prime power p^e of m fewer than e carries (Kummer).
    std::vector<std::pair<std::uint32_t, int>> powers;
    for (const std::uint32_t q : PrimeFactors(modulus)) {
      int f = 0;
      for (std::uint32_t r = modulus; r % q == 0; r /= q) ++f;
      powers.emplace_back(q, f);
    }
    std::uint64_t nonZero = 0;
    for (std::uint64_t k = 0; k <= n; ++k) {
      for (const auto& [q, f] : powers) {
        if (KummerCarries(n, k, q) < f) {
          ++nonZero;
          break;
        }
      }
    }
    text = "the row has " + std::to_string(nonZero) + " non-zero entries mod " + m + " (counted one by one)";
  }
  for (const std::uint32_t q : PrimeFactors(modulus)) {
    int f = 0;
    for (std::uint32_t r = modulus; r % q == 0; r /= q) ++f;
    if (q == modulus) break;  // exponent 0 of a prime modulus: the count above
    const std::vector<TCellCount> histogram = ValuationHistogram(q, f, {n, n, 0, n});
    text += (text.empty() ? "v" : " | v") + std::to_string(q) + ":";
    // Commas between the exponents, where a long histogram (2^10 deep down) breaks across lines.
    for (int j = 0; j < f; ++j) {
      text += (j == 0 ? " " : ", ") + std::to_string(j) + ":" + CountText(histogram[static_cast<std::size_t>(j)]);
    }
  }
  return text;
}
