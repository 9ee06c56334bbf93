#pragma once

#include <cstdint>
#include <span>

#include "triangle/CellCounts.h"

// Counts of the binomial triangle that are sequences of the OEIS, so that a
// count on show can be named.
enum class TSequenceCount {
  NonZeroInRow,         // term n: the entries of row n not divisible by m
  NonZeroInRowsBefore,  // term n: those of rows 0 ... n-1
};

struct TKnownSequence {
  const char* Id;    // "A001316"
  const char* Name;  // "Gould's sequence", or empty
  std::uint32_t Modulus;
  TSequenceCount Count;
};

// Every sequence known here.
std::span<const TKnownSequence> KnownSequences();

// The sequence the count under m forms, or nullptr.
const TKnownSequence* SequenceOf(TSequenceCount count, std::uint32_t modulus);

// Term n of the sequence, from the digits of n (m is a prime power in each).
TCellCount SequenceTerm(const TKnownSequence& sequence, std::uint64_t n);
