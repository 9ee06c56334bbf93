#pragma once

#include <cstdint>

// The settings a drawing may have, the same in the window's edits, on the
// command line and in the help text; and their values at start-up.
inline constexpr std::int32_t kMinModulus = 1;
inline constexpr std::int32_t kMaxModulus = 10000;
inline constexpr int kMinRange = 2;
inline constexpr int kMaxRange = 500000;
// The most rows the row engine computes: the window's range, and deeper for
// corvana-render's regions of rules that have no closed form.
inline constexpr int kMaxComputedRange = 1 << 21;

inline constexpr std::int32_t kDefaultModulus = 2;
inline constexpr int kDefaultRange = 128;
inline constexpr std::int32_t kDefaultK = 1;
inline constexpr std::int32_t kDefaultL = 1;
inline constexpr std::int32_t kDefaultM = 0;
