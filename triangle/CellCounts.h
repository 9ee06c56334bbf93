#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TWorkers;

// Counts of cells, which may pass 2^64 (rows 0 ... 10^18 hold about 5 * 10^35).
__extension__ typedef unsigned __int128 TCellCount;

// The decimal digits of a count.
std::string CountText(TCellCount count);

// How many cells of a set hold each value. Values of the row recurrence lie in
// -(m-1) ... m-1, and row 0 is 1 whatever the modulus, so a table of counts
// from -(m-1) to max(m-1, 1) holds every value a rule can give.
class TValueCounts {
 public:
  explicit TValueCounts(std::int32_t modulus);

  std::int32_t Modulus() const { return modulus_; }
  std::int32_t MinValue() const { return minValue_; }
  std::int32_t MaxValue() const { return minValue_ + static_cast<std::int32_t>(counts_.size()) - 1; }

  void Add(std::int32_t value, TCellCount cells) { counts_[Index(value)] += cells; }
  TCellCount Of(std::int32_t value) const { return counts_[Index(value)]; }
  TCellCount Total() const;
  TCellCount NonZero() const { return Total() - Of(0); }
  void Merge(const TValueCounts& other);

  bool operator==(const TValueCounts& other) const = default;

 private:
  std::size_t Index(std::int32_t value) const { return static_cast<std::size_t>(value - minValue_); }

  std::int32_t modulus_;
  std::int32_t minValue_;
  std::vector<TCellCount> counts_;
};

// ---- C(n, k) mod a prime p, by the digits of n (Lucas' theorem) ----
// By Lucas, C(n, k) is not divisible by p exactly when every base-p digit of k
// is at most the digit of n in the same place, and then C(n, k) = prod_j
// C(n_j, k_j) (mod p).

// Entries of row n not divisible by p: prod_j (n_j + 1) (Fine's theorem; for
// p = 2, 2^popcount(n), Glaisher's).
TCellCount NonZeroInRow(std::uint32_t p, std::uint64_t n);
// Entries 0 ... last of row n (last >= n: the whole row) not divisible by p, in O(log n).
TCellCount NonZeroInRowUpTo(std::uint32_t p, std::uint64_t n, std::uint64_t last);
// Cells of rows 0 ... rows-1 not divisible by p; (p(p+1)/2)^j for rows = p^j.
TCellCount NonZeroInRows(std::uint32_t p, std::uint64_t rows);
// Cells of rows 0 ... rows-1 by residue: entry r (0 <= r < p) counts the cells
// with C(n, k) = r (mod p). O((p log_p rows + p) p) operations; rows up to 2^63.
std::vector<TCellCount> ResidueCountsInRows(std::uint32_t p, std::uint64_t rows);

bool IsPrime(std::uint32_t n);

// ---- Every cell, row by row ----

// Counts the values of every cell of rows 0 ... rows-1 (every entry of each)
// of the row recurrence, computing the rows with the engine (TRowRecurrence)
// and counting each row split between the workers' threads (nullptr: this
// thread alone). progress(n) is told after row n. rows: 1 ... kMaxRange.
TValueCounts CountRowByRow(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                           int rows, TWorkers* workers, const std::function<void(int)>& progress = {});
