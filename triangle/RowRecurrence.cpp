#include "triangle/RowRecurrence.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "triangle/RowArithmetic.h"

void TRowRecurrence::Start(int range) {
  if (range < kMinRange || range > kMaxRange) {
    throw std::out_of_range("Range " + std::to_string(range) + " is outside " +
                            std::to_string(kMinRange) + " ... " + std::to_string(kMaxRange));
  }
  range_ = range;
  // One spare entry: row n reads entry n of row n-1, which is always 0.
  cur_.assign(static_cast<std::size_t>(range) + 1, 0);
  next_.assign(static_cast<std::size_t>(range) + 1, 0);
  cur_[0] = 1;
  row_ = 0;
}

void TRowRecurrence::Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M,
                             std::int32_t modulus, bool lockOnes) {
  if (n != row_ + 1 || n >= range_) {
    throw std::logic_error("Row " + std::to_string(n) + " cannot follow row " + std::to_string(row_));
  }
  if (modulus < 1) throw std::invalid_argument("Modulus must be at least 1");
  const std::size_t last = static_cast<std::size_t>(n);
  next_[0] = lockOnes ? 1 : NextEntry(K, L, M, modulus, 0, cur_[0]);
  for (std::size_t i = 1; i <= last; ++i) {
    next_[i] = NextEntry(K, L, M, modulus, cur_[i - 1], cur_[i]);
  }
  // The buffer that becomes current held row n-2, whose entries past n-2 were
  // never written, so entry n+1 is 0 as the next step needs.
  cur_.swap(next_);
  row_ = n;
}
