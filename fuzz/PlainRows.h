#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "triangle/RowArithmetic.h"

// The rows computed the obvious way, one multiply-add-remainder per entry:
// the yardstick every faster path of the engine is held against.
class TPlainRows {
 public:
  void Start(int range) {
    cur_.assign(static_cast<std::size_t>(range) + 1, 0);
    next_ = cur_;
    cur_[0] = 1;
    n_ = 0;
  }

  void Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes) {
    next_[0] = lockOnes ? 1 : NextEntry(K, L, M, modulus, 0, cur_[0]);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) {
      next_[i] = NextEntry(K, L, M, modulus, cur_[i - 1], cur_[i]);
    }
    for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) cur_[i] = next_[i];
    n_ = n;
  }

  std::span<const std::int32_t> Row() const { return {cur_.data(), static_cast<std::size_t>(n_) + 1}; }

 private:
  std::vector<std::int32_t> cur_;
  std::vector<std::int32_t> next_;
  int n_ = 0;
};
