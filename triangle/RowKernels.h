#pragma once

#include <cstdint>
#include <span>

// Kernels that compute a run of entries of row n from row n-1, each exact only
// inside the bounds stated with it; TRowRecurrence picks the one that is proved
// exact for the step at hand (see RowRecurrence.cpp) and otherwise the general
// one.
//
// Each kernel computes below[j] for j in 0 ... below.size()-1 from the entry
// above it, above[j+1], and the one to its upper left, above[j]; `above` has at
// least below.size()+1 elements, and nothing outside `below` is written. A
// whole row n, laid out as the engine holds rows (index 0 the zero left of the
// row, entry i at index i+1, a zero after the row above), is the run of n+1
// entries from above = row n-1 at index 0 to below = row n at index 1; any
// part of it is a shorter run, which is how the engine splits rows between
// threads. The left edge is computed like the other entries (from the zero
// left of the row); Lock Ones is the caller's business.

// The coefficients of one step and the constants the remainders need.
struct TStep {
  std::int32_t K = 1;
  std::int32_t L = 1;
  std::int32_t M = 0;
  std::int32_t Modulus = 2;
  std::uint16_t Magic16 = 0;   // ceil(65536 / Modulus) when 2 <= Modulus <= 32768
  // 1/Modulus made larger by a factor between 1 + 2^-22 and 1 + 2^-21, as a float.
  float InverseFloat = 0;
  // 1/Modulus made larger by a factor between 1 + 2^-52 and 1 + 1.5 * 2^-51, as a double.
  double InverseDouble = 0;

  static TStep Of(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus);
};

// Entries of row n from row n-1, on 16-bit entries.
using TKernel16 = void (*)(std::span<const std::int16_t> above, std::span<std::int16_t> below, const TStep& step);
// Entries of row n from row n-1, on 32-bit entries.
using TKernel32 = void (*)(std::span<const std::int32_t> above, std::span<std::int32_t> below, const TStep& step);
// Words of row n from row n-1, on entries of one bit: in the engine's layout
// bit i%64 of word 1+i/64 is entry i and word 0 is zero. below[j] comes from
// above[j+1] and the top bit of above[j]. The bits past the row in its last
// word are computed too; the caller clears them (row_entries::LastWordMask).
using TKernelBits = void (*)(std::span<const std::uint64_t> above, std::span<std::uint64_t> below,
                             const TStep& step);

struct TRowKernels {
  const char* Name = "";
  // Modulus 2, entries 0 or 1, and K*a + L*b + M >= 0 for a, b in {0, 1}: the
  // new entry is the parity (K&1)a ^ (L&1)b ^ (M&1).
  TKernelBits Parity = nullptr;
  // Every sum K*a + L*b + M lies in 0 ... 2*Modulus-1: one conditional
  // subtraction of the modulus.
  TKernel16 AddReduce16 = nullptr;
  // Every sum lies in -32767 ... 32767, Modulus <= 32768: 16-bit arithmetic,
  // remainder by multiply-high with Magic16 and one correction.
  TKernel16 General16 = nullptr;
  // Every sum lies in -2^20 ... 2^20, K and L fit in 16 bits, Modulus <=
  // 32768: sums in 32 bits, quotient from the float reciprocal.
  TKernel16 Wide16 = nullptr;
  // Any coefficients and modulus: 32-bit wrapping sums, quotient from the
  // double reciprocal.
  TKernel32 General32 = nullptr;
};

// Plain C++ kernels, for any x86-64 processor.
const TRowKernels& PortableKernels();
// AVX2 kernels, or nullptr when the processor has no AVX2.
const TRowKernels* Avx2Kernels();
// The fastest set this processor runs.
const TRowKernels& BestKernels();
