#pragma once

#include <cstdint>

#include "palette/Color.h"

// The program's pseudo-random source: a 64-bit linear congruential generator
// that starts at 1 and is never reseeded, so every run sees the same colours.
class TRandomSource {
 public:
  static constexpr std::uint64_t kMultiplier = 0x0000015A00004E35ULL;
  static constexpr std::uint64_t kInitialState = 1;
  static constexpr std::uint64_t kDrawsPerColor = 3;  // calls of Next() in one Color()

  // Next value 0 ... 2^31 - 1: the upper half of the state, top bit cleared.
  std::int32_t Next() {
    state_ = state_ * kMultiplier + 1;
    return static_cast<std::int32_t>((state_ >> 32) & 0x7FFFFFFFU);
  }

  // Three draws: blue from the first, green from the second, red from the third.
  TColor Color() {
    const std::int32_t blue = Next() % 256;
    const std::int32_t green = Next() % 256;
    const std::int32_t red = Next() % 256;
    return blue * 65536 + green * 256 + red;
  }

  std::uint64_t State() const { return state_; }

  // Moves on as `count` calls of Next() would, in O(log count) steps.
  void Discard(std::uint64_t count);

 private:
  std::uint64_t state_ = kInitialState;
};

// The one source the program draws from.
TRandomSource& ProgramRandom();

inline std::int32_t NextRandom() { return ProgramRandom().Next(); }
inline TColor RandomColor() { return ProgramRandom().Color(); }
