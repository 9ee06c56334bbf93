#pragma once

#include <cstdint>

// 32-bit two's-complement arithmetic that wraps on overflow, done in unsigned
// so that no signed overflow (undefined in C++) can happen.
constexpr std::int32_t WrapMulAdd(std::int32_t a, std::int32_t x, std::int32_t acc) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(acc) +
                                   static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(x));
}

// One entry of a row: (L*above + K*upperLeft + M) with 32-bit wrapping, then the
// truncating remainder (sign of the dividend) by the modulus (at least 1).
constexpr std::int32_t NextEntry(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                                 std::int32_t upperLeft, std::int32_t above) {
  std::int32_t s = WrapMulAdd(L, above, 0);
  s = WrapMulAdd(K, upperLeft, s);
  s = WrapMulAdd(1, M, s);
  return s % modulus;
}
