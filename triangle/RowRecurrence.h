#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Rows of the generalised binomial triangle, one at a time:
// row 0 is [1]; entry i of row n is (K*a[i-1] + L*a[i] + M) rem modulus, where a
// is row n-1 and entries outside it count as 0. The coefficients come with each
// step; the engine keeps only the current row.
class TRowRecurrence {
 public:
  static constexpr int kMinRange = 1;
  static constexpr int kMaxRange = 500000;

  // Prepares for rows 0 ... range-1 and makes row 0 current. The buffers are
  // sized here, once per drawing; Advance allocates nothing.
  void Start(int range);

  // Computes row n from row n-1 (n = 1, 2, ... in order). modulus >= 1.
  // With lockOnes the left edge is 1 instead of being computed.
  void Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
               bool lockOnes);

  // Entry i (0 ... Row().size()-1) of the current row.
  std::int32_t Value(int i) const { return cur_[static_cast<std::size_t>(i)]; }
  std::span<const std::int32_t> Row() const { return {cur_.data(), static_cast<std::size_t>(row_ + 1)}; }
  int RowIndex() const { return row_; }

 private:
  std::vector<std::int32_t> cur_;
  std::vector<std::int32_t> next_;
  int range_ = 0;
  int row_ = 0;
};
