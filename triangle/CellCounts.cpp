#include "triangle/CellCounts.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "triangle/Limits.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

std::string CountText(TCellCount count) {
  if (count == 0) return "0";
  std::string digits;
  while (count > 0) {
    digits += static_cast<char>('0' + static_cast<int>(count % 10));
    count /= 10;
  }
  return {digits.rbegin(), digits.rend()};
}

TValueCounts::TValueCounts(std::int32_t modulus)
    : modulus_(modulus),
      minValue_(-(modulus - 1)),
      counts_(static_cast<std::size_t>(std::max(modulus - 1, 1) + modulus), 0) {
  if (modulus < 1) throw std::invalid_argument("A modulus is at least 1");
}

TCellCount TValueCounts::Total() const {
  TCellCount total = 0;
  for (const TCellCount c : counts_) total += c;
  return total;
}

void TValueCounts::Merge(const TValueCounts& other) {
  if (other.modulus_ != modulus_) throw std::invalid_argument("Counts of different moduli do not merge");
  for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
}

bool IsPrime(std::uint32_t n) {
  if (n < 2) return false;
  for (std::uint32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

namespace {

void CheckPrime(std::uint32_t p) {
  if (!IsPrime(p) || p > 65535) throw std::invalid_argument("The count needs a prime below 2^16");
}

// The base-p digits of n, lowest first.
std::vector<std::uint32_t> Digits(std::uint32_t p, std::uint64_t n) {
  std::vector<std::uint32_t> digits;
  while (n > 0) {
    digits.push_back(static_cast<std::uint32_t>(n % p));
    n /= p;
  }
  return digits;
}

// Counts over the multiplicative group mod p, indexed by the discrete
// logarithm to a primitive root: a product of residues is a sum of logarithms.
using TGroupCounts = std::vector<TCellCount>;

// (a * b)[i] = sum over x + y = i (mod p - 1) of a[x] b[y]; zero entries of b
// are passed over, so a sparse b (one digit's row) costs little.
TGroupCounts Convolve(const TGroupCounts& a, const TGroupCounts& b) {
  const std::size_t g = a.size();
  TGroupCounts out(g, 0);
  for (std::size_t y = 0; y < g; ++y) {
    if (b[y] == 0) continue;
    const TCellCount by = b[y];
    for (std::size_t x = 0; x < g; ++x) {
      if (a[x] == 0) continue;
      const std::size_t i = x + y < g ? x + y : x + y - g;
      out[i] += a[x] * by;
    }
  }
  return out;
}

std::uint32_t PrimitiveRoot(std::uint32_t p) {
  if (p == 2) return 1;
  std::vector<std::uint32_t> factors;
  std::uint32_t rest = p - 1;
  for (std::uint32_t d = 2; d * d <= rest; ++d) {
    if (rest % d != 0) continue;
    factors.push_back(d);
    while (rest % d == 0) rest /= d;
  }
  if (rest > 1) factors.push_back(rest);
  const auto power = [p](std::uint64_t base, std::uint64_t e) {
    std::uint64_t result = 1;
    for (; e > 0; e >>= 1, base = base * base % p) {
      if ((e & 1) != 0) result = result * base % p;
    }
    return result;
  };
  for (std::uint32_t g = 2;; ++g) {
    bool generates = true;
    for (const std::uint32_t q : factors) generates = generates && power(g, (p - 1) / q) != 1;
    if (generates) return g;
  }
}

}  // namespace

TCellCount NonZeroInRow(std::uint32_t p, std::uint64_t n) {
  CheckPrime(p);
  TCellCount product = 1;
  for (const std::uint32_t d : Digits(p, n)) product *= d + 1;
  return product;
}

TCellCount NonZeroInRowUpTo(std::uint32_t p, std::uint64_t n, std::uint64_t last) {
  CheckPrime(p);
  if (last >= n) return NonZeroInRow(p, n);
  // k <= last, digit by digit from the top: while k's digits equal last's, a
  // smaller digit d (d < last_j, and d <= n_j for the entry not to vanish)
  // leaves the lower digits free, each with n_i + 1 choices.
  const std::vector<std::uint32_t> nd = Digits(p, n);
  std::vector<std::uint32_t> ld = Digits(p, last);
  ld.resize(nd.size(), 0);  // last < n has no more digits than n
  std::vector<TCellCount> freeBelow(nd.size() + 1, 1);  // prod_{i < j} (n_i + 1)
  for (std::size_t j = 0; j < nd.size(); ++j) freeBelow[j + 1] = freeBelow[j] * (nd[j] + 1);
  TCellCount count = 0;
  for (std::size_t j = nd.size(); j-- > 0;) {
    count += static_cast<TCellCount>(std::min(ld[j], nd[j] + 1)) * freeBelow[j];
    if (ld[j] > nd[j]) return count;  // k cannot follow last further
  }
  return count + 1;  // k = last itself
}

TCellCount NonZeroInRows(std::uint32_t p, std::uint64_t rows) {
  CheckPrime(p);
  // Rows 0 ... p^j - 1 hold T^j such cells, T = p(p+1)/2 (the digit rows
  // 0 ... p-1 hold 1 + 2 + ... + p; a row's count is the product over its
  // digits). With rows = sum_j a_j p^j, the rows whose digits above j equal
  // those of `rows` and whose digit j is below a_j hold
  //   prod_{i > j} (a_i + 1)  *  (1 + ... + a_j)  *  T^j.
  const std::vector<std::uint32_t> digits = Digits(p, rows);
  std::vector<TCellCount> powers(digits.size() + 1, 1);
  const TCellCount t = static_cast<TCellCount>(p) * (p + 1) / 2;
  for (std::size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * t;
  TCellCount count = 0;
  TCellCount above = 1;
  for (std::size_t j = digits.size(); j-- > 0;) {
    const TCellCount a = digits[j];
    count += above * (a * (a + 1) / 2) * powers[j];
    above *= a + 1;
  }
  return count;
}

std::vector<TCellCount> ResidueCountsInRows(std::uint32_t p, std::uint64_t rows) {
  CheckPrime(p);
  // The same sum as NonZeroInRows, with the counts of a set of rows by
  // residue in place of the number: the rows of one digit d hold the residues
  // C(d, e), e <= d (never 0 as d < p), and a row's residues multiply digit by
  // digit, so the counts of a product of sets are the convolution over the
  // discrete logarithms.
  const std::size_t g = p - 1;
  const std::uint32_t root = PrimitiveRoot(p);
  std::vector<std::uint32_t> logOf(p, 0);
  std::uint64_t x = 1;
  for (std::size_t i = 0; i < g; ++i) {
    logOf[x] = static_cast<std::uint32_t>(i);
    x = x * root % p;
  }
  // Of the digit rows only those of the digits of `rows` are kept, and the
  // counts of rows 0 ... a-1 for each such digit a: the rows d = 0 ... p-1 go
  // by once, Pascal's rule mod p giving each from the one before.
  const std::vector<std::uint32_t> digits = Digits(p, rows);
  std::vector<TGroupCounts> digitRow(digits.size());  // row digits[j]
  std::vector<TGroupCounts> lower(digits.size());     // rows 0 ... digits[j]-1
  TGroupCounts whole(g, 0);                            // rows 0 ... p-1
  std::vector<std::uint32_t> pascal(p, 0);  // row d mod p
  pascal[0] = 1;
  TGroupCounts row(g, 0);
  for (std::uint32_t d = 0; d < p; ++d) {
    if (d > 0) {
      for (std::uint32_t e = d; e > 0; --e) pascal[e] = (pascal[e] + pascal[e - 1]) % p;
    }
    std::fill(row.begin(), row.end(), 0);
    for (std::uint32_t e = 0; e <= d; ++e) row[logOf[pascal[e]]] += 1;
    for (std::size_t j = 0; j < digits.size(); ++j) {
      if (digits[j] == d) {
        digitRow[j] = row;
        lower[j] = whole;
      }
    }
    for (std::size_t i = 0; i < g; ++i) whole[i] += row[i];
  }
  std::vector<TGroupCounts> powers(1, TGroupCounts(g, 0));  // rows 0 ... p^j - 1
  powers[0][0] = 1;                                          // the empty product: residue 1
  for (std::size_t j = 1; j < digits.size(); ++j) powers.push_back(Convolve(powers.back(), whole));
  TGroupCounts count(g, 0);
  TGroupCounts above = powers[0];
  for (std::size_t j = digits.size(); j-- > 0;) {
    if (digits[j] > 0) {
      const TGroupCounts part = Convolve(Convolve(powers[j], lower[j]), above);
      for (std::size_t i = 0; i < g; ++i) count[i] += part[i];
    }
    above = Convolve(above, digitRow[j]);
  }
  std::vector<TCellCount> byResidue(p, 0);
  TCellCount nonZero = 0;
  x = 1;
  for (std::size_t i = 0; i < g; ++i) {
    byResidue[x] = count[i];
    nonZero += count[i];
    x = x * root % p;
  }
  const TCellCount r = rows;
  byResidue[0] = r * (r + 1) / 2 - nonZero;
  return byResidue;
}

namespace {

// A row is counted in parts of at least this many entries, one per thread:
// at about 0.3 ns an entry, a part then takes several times the 3 us a Run of
// the workers costs.
constexpr std::int64_t kMinPartEntries = 1 << 16;
// Entries counted in one go.
constexpr std::int64_t kBatchEntries = std::int64_t{1} << 22;
// Tables of at most this many values are kept four times over, entries
// i, i+1, i+2, i+3 of a row counted in different tables, so that runs of equal
// values do not wait on one counter.
constexpr std::size_t kMaxInterleavedValues = 4096;

template <class T>
void CountValues(std::span<const T> row, std::int64_t from, std::int64_t to, std::uint64_t* tables,
                 std::size_t size, std::int32_t lo) {
  if (size <= kMaxInterleavedValues) {
    std::uint64_t* t0 = tables - lo;
    std::uint64_t* t1 = t0 + size;
    std::uint64_t* t2 = t1 + size;
    std::uint64_t* t3 = t2 + size;
    std::int64_t i = from;
    for (; i + 4 <= to; i += 4) {
      const auto at = static_cast<std::size_t>(i);
      ++t0[row[at]];
      ++t1[row[at + 1]];
      ++t2[row[at + 2]];
      ++t3[row[at + 3]];
    }
    for (; i < to; ++i) ++t0[row[static_cast<std::size_t>(i)]];
  } else {
    std::uint64_t* t0 = tables - lo;
    for (std::int64_t i = from; i < to; ++i) ++t0[row[static_cast<std::size_t>(i)]];
  }
}

}  // namespace

TValueCounts CountRowByRow(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                           int rows, TWorkers* workers, const std::function<void(int)>& progress) {
  if (rows < 1 || rows > kMaxRange) throw std::out_of_range("Rows to count: 1 ... " + std::to_string(kMaxRange));
  TValueCounts counts(modulus);
  counts.Add(1, 1);  // row 0
  if (progress) progress(0);
  if (modulus == 1) {
    // Every remainder by 1 is 0; only a locked edge is 1.
    for (int n = 1; n < rows; ++n) {
      counts.Add(lockOnes ? 1 : 0, 1);
      counts.Add(0, static_cast<TCellCount>(n));
      if (progress) progress(n);
    }
    return counts;
  }
  const int threads = workers != nullptr ? workers->Threads() : 1;
  const std::int32_t lo = counts.MinValue();
  const std::size_t size = static_cast<std::size_t>(counts.MaxValue() - lo + 1);
  const std::size_t copies = size <= kMaxInterleavedValues ? 4 : 1;
  // Part i of every row adds to tables[i]: a Run gives each part to one thread.
  std::vector<std::vector<std::uint64_t>> tables(static_cast<std::size_t>(threads),
                                                 std::vector<std::uint64_t>(copies * size));
  std::vector<std::uint64_t> ones(static_cast<std::size_t>(threads), 0);
  std::uint64_t bitCells = 0;

  // Rows of more than one bit an entry are copied into a batch, and a full
  // batch is counted on every thread at once: one Run for millions of
  // entries, where a Run per row would cost as much as the counting.
  std::vector<std::int32_t> batch;
  batch.reserve(static_cast<std::size_t>(kBatchEntries) + static_cast<std::size_t>(rows));
  const auto flush = [&] {
    const auto total = static_cast<std::int64_t>(batch.size());
    const int parts = static_cast<int>(std::clamp<std::int64_t>(total / kMinPartEntries, 1, threads));
    const auto count = [&](int part) {
      const std::span<const std::int32_t> all(batch);
      CountValues(all, total * part / parts, total * (part + 1) / parts, tables[static_cast<std::size_t>(part)].data(),
                  size, lo);
    };
    if (parts == 1) {
      count(0);
    } else {
      workers->Run(parts, count);
    }
    batch.clear();
  };

  TRowRecurrence rec;
  rec.UseWorkers(workers);
  rec.Start(rows);
  for (int n = 1; n < rows; ++n) {
    rec.Advance(n, K, L, M, modulus, lockOnes);
    const std::int64_t entries = n + 1;
    const TRowRecurrence::TForm form = rec.Form();
    if (form == TRowRecurrence::TForm::Bits) {
      const std::span<const std::uint64_t> words = rec.Bits();
      std::uint64_t set = 0;
      for (const std::uint64_t w : words) set += static_cast<std::uint64_t>(std::popcount(w));
      ones[0] += set;
      bitCells += static_cast<std::uint64_t>(entries);
    } else if (form == TRowRecurrence::TForm::Int16) {
      const std::span<const std::int16_t> row = rec.Row16();
      batch.insert(batch.end(), row.begin(), row.begin() + entries);
    } else {
      const std::span<const std::int32_t> row = rec.Row();
      batch.insert(batch.end(), row.begin(), row.begin() + entries);
    }
    if (static_cast<std::int64_t>(batch.size()) >= kBatchEntries) flush();
    if (progress) progress(n);
  }
  flush();
  std::uint64_t allOnes = 0;
  for (const std::uint64_t o : ones) allOnes += o;
  counts.Add(1, allOnes);
  counts.Add(0, bitCells - allOnes);
  for (const auto& table : tables) {
    for (std::size_t i = 0; i < copies * size; ++i) {
      if (table[i] != 0) counts.Add(lo + static_cast<std::int32_t>(i % size), table[i]);
    }
  }
  return counts;
}
