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
// Entries first ... last (first <= last <= n) of row n not divisible by p.
TCellCount NonZeroInRowSpan(std::uint32_t p, std::uint64_t n, std::uint64_t first, std::uint64_t last);
// Cells of rows 0 ... rows-1 not divisible by p; (p(p+1)/2)^j for rows = p^j.
TCellCount NonZeroInRows(std::uint32_t p, std::uint64_t rows);
// Cells of rows 0 ... rows-1 by residue: entry r (0 <= r < p) counts the cells
// with C(n, k) = r (mod p). O((p log_p rows + p) p) operations, most of them
// on the workers' threads when given; rows up to 2^63.
std::vector<TCellCount> ResidueCountsInRows(std::uint32_t p, std::uint64_t rows, TWorkers* workers = nullptr);
// The same over rows first ... last (first <= last < 2^63), every entry of each:
// rows 0 ... last less rows 0 ... first-1, less the work the two have in
// common: the places above the highest where first and last+1 differ cost nothing.
std::vector<TCellCount> ResidueCountsInRowRange(std::uint32_t p, std::uint64_t first, std::uint64_t last,
                                                TWorkers* workers = nullptr);

bool IsPrime(std::uint32_t n);

// Residues of parts of deep rows, C(n, k) mod a prime p by Lucas' theorem: the
// entries k <= K of row n split by their top digits where k first falls below
// K, below that digit every choice free, so the residues are sums of
// convolutions (over the discrete logarithms) of whole digit rows. The tables
// of the prime are made once, by the constructor; the counts are const and may
// be asked from many threads at once.
class TLucasResidues {
 public:
  explicit TLucasResidues(std::uint32_t p);  // a prime below 2^16

  std::uint32_t Prime() const { return p_; }
  // Adds to byResidue (p entries) the entries first ... last (first <= last
  // <= n) of row n by residue: entry r counts the k with C(n, k) = r (mod p).
  void AddEntries(std::uint64_t n, std::uint64_t first, std::uint64_t last, std::vector<TCellCount>& byResidue) const;
  // About how many multiply-adds AddEntries takes for row n: p times the sum
  // of n's digits plus one, three times over (at most 3 p^2 log_p n).
  std::uint64_t Cost(std::uint64_t n) const;

 private:
  using TGroupCounts = std::vector<TCellCount>;
  // Entries 0 ... last of row n, last < n, added into `counts` given the
  // digit rows' products below each digit (`below`).
  void AddPrefix(const std::vector<std::uint32_t>& nd, const std::vector<TGroupCounts>& below, std::uint64_t last,
                 TGroupCounts& counts, bool subtract) const;
  std::uint32_t LogBinomial(std::uint32_t d, std::uint32_t e) const;  // log of C(d, e), e <= d < p

  std::uint32_t p_;
  std::vector<std::uint32_t> logOf_;        // discrete logarithm of 1 ... p-1
  std::vector<std::uint32_t> logFactorial_;  // of 0! ... (p-1)!
  std::uint32_t root_ = 1;
};

// ---- Every cell, row by row ----

// Counts the values of every cell of rows 0 ... rows-1 (every entry of each)
// of the row recurrence, computing the rows with the engine (TRowRecurrence)
// in blocks on the workers' threads (nullptr: this thread alone), each thread
// counting the stretches of rows it has just computed. progress(n) is told
// now and then, n the last row done. rows: 1 ... kMaxRange.
TValueCounts CountRowByRow(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                           int rows, TWorkers* workers, const std::function<void(int)>& progress = {});

// Entries First ... Last of a row; none when First > Last.
struct TEntrySpan {
  std::int64_t First = 0;
  std::int64_t Last = -1;
};

// The same for part of the rows: entries entriesOf(n) (clipped to 0 ... n) of
// each row n = firstRow ... lastRow, every row above computed all the same.
// 0 <= firstRow <= lastRow < kMaxComputedRange.
TValueCounts CountRowByRowIn(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                             int firstRow, int lastRow, const std::function<TEntrySpan(int n)>& entriesOf,
                             TWorkers* workers, const std::function<void(int)>& progress = {});
