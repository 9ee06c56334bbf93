#pragma once

// One entry of each kernel of RowKernels.h, in plain C++: the portable kernels
// are loops over these, and the vector kernels use them for the entries left
// over at the end of a row. Each states the bounds inside which it equals
// NextEntry (RowArithmetic.h); outside them it is not to be used.

#include <algorithm>
#include <cstdint>

#include "triangle/RowKernels.h"

namespace row_entries {

constexpr std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// K*a + L*b + M in 32-bit wrapping arithmetic.
constexpr std::uint32_t WrappedSum(const TStep& s, std::int32_t a, std::int32_t b) {
  return U(s.L) * U(b) + U(s.K) * U(a) + U(s.M);
}

// Sums in 0 ... 2*Modulus-1, Modulus <= 32768. The sum is exact modulo 2^16,
// and so exact; one subtraction of the modulus, kept when it does not wrap.
inline std::int16_t AddReduce16(const TStep& s, std::int16_t a, std::int16_t b) {
  const auto sum = static_cast<std::uint16_t>(WrappedSum(s, a, b));
  const auto less = static_cast<std::uint16_t>(sum - U(s.Modulus));
  return static_cast<std::int16_t>(std::min(sum, less));
}

// Sums in -32767 ... 32767, 2 <= Modulus <= 32768. With Magic16 = ceil(2^16/m)
// the estimate (|s| * Magic16) >> 16 is floor(|s|/m) or one more, since the
// error |s| * (Magic16*m - 2^16) / (m * 2^16) stays below |s| / 2^16 < 1/2; the
// remainder of |s| is then in -m ... m-1 and one conditional add fixes it.
inline std::int16_t General16(const TStep& s, std::int16_t a, std::int16_t b) {
  const auto sum = static_cast<std::int16_t>(WrappedSum(s, a, b));
  const auto magnitude = static_cast<std::uint16_t>(sum < 0 ? -sum : sum);
  const auto q = static_cast<std::uint16_t>((static_cast<std::uint32_t>(magnitude) * s.Magic16) >> 16);
  const auto r = static_cast<std::uint16_t>(magnitude - q * U(s.Modulus));
  const auto rem = std::min(r, static_cast<std::uint16_t>(r + U(s.Modulus)));
  return static_cast<std::int16_t>(sum < 0 ? -static_cast<std::int32_t>(rem) : rem);
}

// Truncating division by a reciprocal that is a little too large: if the
// computed |s| * inverse lies strictly between |s|/m and |s|/m + 1/m, its
// truncation is trunc(|s|/m) exactly, for |s| = q*m + r (0 <= r < m) puts it
// strictly between q + r/m and q + (r+1)/m <= q + 1. No correction is needed.
//
// Float, sums in -2^20 ... 2^20 (exact in a float): InverseFloat is 1/m times
// a factor in [1 + 2^-22, 1 + 2^-21] and the product's rounding adds at most
// 2^-24, so the computed quotient is |s|/m times a factor in
// (1, 1 + 2^-20): above |s|/m, and above it by less than 2^20/m * 2^-20 = 1/m.
inline std::int16_t Wide16(const TStep& s, std::int16_t a, std::int16_t b) {
  const auto sum = static_cast<std::int32_t>(WrappedSum(s, a, b));
  const auto q = static_cast<std::int32_t>(static_cast<float>(sum) * s.InverseFloat);
  return static_cast<std::int16_t>(static_cast<std::int32_t>(U(sum) - U(q) * U(s.Modulus)));
}

// Double, any 32-bit sum (exact in a double), any modulus >= 1: InverseDouble
// is 1/m times a factor in [1 + 2^-52, 1 + 1.5 * 2^-51] and the product adds at
// most 2^-53, so the quotient is |s|/m times a factor in (1, 1 + 2^-50): above
// it by less than 2^31/m * 2^-50 < 1/m.
inline std::int32_t General32(const TStep& s, std::int32_t a, std::int32_t b) {
  const auto sum = static_cast<std::int32_t>(WrappedSum(s, a, b));
  const auto q = static_cast<std::int32_t>(static_cast<double>(sum) * s.InverseDouble);
  return static_cast<std::int32_t>(U(sum) - U(q) * U(s.Modulus));
}

// All-ones when the coefficient is odd: the parity kernel's masks.
constexpr std::uint64_t OddMask(std::int32_t c) { return (U(c) & 1U) != 0 ? ~std::uint64_t{0} : 0; }

// Word w (0-based) of the parity row: entries 64w ... 64w+63 from the words
// x (same entries of row n-1) and y (the 64 entries before them).
constexpr std::uint64_t ParityWord(const TStep& s, std::uint64_t x, std::uint64_t y) {
  const std::uint64_t upperLeft = (x << 1) | (y >> 63);
  return (upperLeft & OddMask(s.K)) ^ (x & OddMask(s.L)) ^ OddMask(s.M);
}

// Bits of the last word of row n that belong to the row (entries up to n).
constexpr std::uint64_t LastWordMask(int n) {
  const int used = n % 64 + 1;
  return used == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << used) - 1;
}

}  // namespace row_entries
