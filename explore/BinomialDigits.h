#pragma once

#include <cstdint>
#include <optional>
#include <string>

// C(n, k) in full, in decimal, when it has at most maxDigits digits (0 for
// k > n); nothing when it has more. Exact: whole-number limbs, every step a
// product and an exact quotient of the running C(n - k + i, i).
std::optional<std::string> BinomialDigits(std::uint64_t n, std::uint64_t k, int maxDigits);
