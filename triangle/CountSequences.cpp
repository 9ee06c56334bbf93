/*
 * Names a count by a linear search of a small table, and works out a term by splitting the modulus
 * into p^e and counting nonzero entries over a range of rows.
 */
#include "triangle/CountSequences.h"

#include <array>
#include <stdexcept>

#include "triangle/ValuationCounts.h"

namespace {

constexpr std::array<TKnownSequence, 4> kSequences{{
    {"A001316", "Gould's sequence", 2, TSequenceCount::NonZeroInRow},
    {"A006046", "", 2, TSequenceCount::NonZeroInRowsBefore},
    {"A006047", "", 3, TSequenceCount::NonZeroInRow},
    {"A194459", "", 5, TSequenceCount::NonZeroInRow},
}};

}  // namespace

std::span<const TKnownSequence> KnownSequences() { return kSequences; }

const TKnownSequence* SequenceOf(TSequenceCount count, std::uint32_t modulus) {
  for (const TKnownSequence& s : kSequences) {
    if (s.Count == count && s.Modulus == modulus) return &s;
  }
  return nullptr;
}

TCellCount SequenceTerm(const TKnownSequence& sequence, std::uint64_t n) {
  std::uint32_t p = 0;
  int e = 0;
  if (!PrimePowerOf(sequence.Modulus, p, e)) throw std::invalid_argument("A sequence under a prime power");
  if (sequence.Count == TSequenceCount::NonZeroInRow) return NonZeroUnderPrimePower(p, e, {n, n, 0, n});
  // No rows lie before row 0, and n - 1 would wrap. For n = 3 under modulus 2, rows 0 to 2 hold 1
  // + 2 + 2 = 5.
  if (n == 0) return 0;
  return NonZeroUnderPrimePower(p, e, {0, n - 1, 0, n - 1});
}
