#include "triangle/CellCounts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <stdexcept>
#include <vector>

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

// A convolution is split between threads in parts of at least this many
// multiply-adds (a fraction of a millisecond).
constexpr std::uint64_t kMinConvolvePartWork = 250'000;

// (a * b)[i] = sum over x + y = i (mod p - 1) of a[x] b[y]. The sum runs
// over the non-zero entries of the sparser of the two (one digit's row is
// sparse, and so is a product of few of them), each adding a shifted copy of
// the other: two straight loops, one on each side of the wrap, with no test
// per entry. With workers, each thread sums its own stretch of i (the sums
// are exact, so the result does not depend on the split).
TGroupCounts Convolve(const TGroupCounts& a, const TGroupCounts& b, TWorkers* workers = nullptr) {
  const std::size_t g = a.size();
  TGroupCounts out(g, 0);
  const auto nonZero = [](const TGroupCounts& v) {
    return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](TCellCount c) { return c != 0; }));
  };
  const std::size_t aTerms = nonZero(a);
  const std::size_t bTerms = nonZero(b);
  const TGroupCounts& dense = aTerms < bTerms ? b : a;
  const TGroupCounts& sparse = aTerms < bTerms ? a : b;
  std::vector<std::size_t> terms;  // the y with sparse[y] != 0
  terms.reserve(std::min(aTerms, bTerms));
  bool narrow = true;  // every such sparse[y] below 2^64
  for (std::size_t y = 0; y < g; ++y) {
    if (sparse[y] == 0) continue;
    terms.push_back(y);
    narrow = narrow && (sparse[y] >> 64) == 0;
  }
  if (terms.empty()) return out;
  // Adds dense[i - y] sparse[y] to out[i] for i in from ... to-1.
  const auto sum = [&](std::size_t from, std::size_t to) {
    TCellCount* o = out.data();
    const TCellCount* d = dense.data();
    for (const std::size_t y : terms) {
      const auto shifted = [&](auto by) {
        const std::size_t wrap = std::clamp(y, from, to);  // i below it take dense[i + g - y]
        for (std::size_t i = from; i < wrap; ++i) o[i] += d[i + g - y] * by;
        for (std::size_t i = wrap; i < to; ++i) o[i] += d[i - y] * by;
      };
      // A factor known to be below 2^64 takes two multiplications instead of three.
      if (narrow) {
        shifted(static_cast<std::uint64_t>(sparse[y]));
      } else {
        shifted(sparse[y]);
      }
    }
  };
  const std::uint64_t work = static_cast<std::uint64_t>(g) * terms.size();
  const int threads = workers != nullptr ? workers->Threads() : 1;
  // Several parts a thread, claimed as threads come free: a thread that the
  // system holds back for a while (a loaded machine) then delays the rest little.
  const int parts = threads == 1 ? 1
                                 : static_cast<int>(std::min<std::uint64_t>(
                                       {static_cast<std::uint64_t>(threads) * 4, work / kMinConvolvePartWork + 1, g / 64 + 1}));
  if (parts <= 1) {
    sum(0, g);
  } else {
    workers->Run(parts, [&](int part) {
      sum(g * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts),
          g * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts));
    });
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

TCellCount NonZeroInRowSpan(std::uint32_t p, std::uint64_t n, std::uint64_t first, std::uint64_t last) {
  return NonZeroInRowUpTo(p, n, last) - (first == 0 ? 0 : NonZeroInRowUpTo(p, n, first - 1));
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

namespace {

// The digit rows 0 ... p-1 of Pascal's triangle mod a prime p, counted by the
// discrete logarithms of their residues (none is 0, as d < p): log C(d, e) =
// log d! - log e! - log (d-e)!, so every row is known without the rows
// before it and the rows can be counted on many threads at once.
class TDigitRows {
 public:
  explicit TDigitRows(std::uint32_t p) : p_(p), g_(p - 1), root_(PrimitiveRoot(p)) {
    std::vector<std::uint32_t> logOf(p, 0);
    std::uint64_t x = 1;
    for (std::uint32_t i = 0; i < g_; ++i) {
      logOf[x] = i;
      x = x * root_ % p;
    }
    logFactorial_.assign(p, 0);
    for (std::uint32_t d = 1; d < p; ++d) logFactorial_[d] = (logFactorial_[d - 1] + logOf[d]) % g_;
  }

  std::uint32_t Root() const { return root_; }

  // Row d (d < p).
  TGroupCounts Row(std::uint32_t d) const {
    std::vector<std::uint32_t> counts(g_, 0);
    AddRow(d, counts.data());
    return {counts.begin(), counts.end()};
  }

  // For each cut c (ascending, each at most p): rows 0 ... c-1 together.
  // The rows are split into stretches of about equal work (row d has d + 1
  // entries), one a thread, and at the cuts, one table each (so that the
  // tables take little memory beside the counts), and summed in order.
  std::vector<TGroupCounts> RowsBelow(std::span<const std::uint32_t> cuts, TWorkers* workers) const {
    const std::uint32_t rows = cuts.empty() ? 0 : cuts.back();
    const int threads = workers != nullptr ? workers->Threads() : 1;
    const std::uint64_t work = std::uint64_t{rows} * rows / 2;
    const auto parts = static_cast<std::uint32_t>(
        threads == 1 ? 1 : std::min<std::uint64_t>(static_cast<std::uint64_t>(threads), work / kMinConvolvePartWork + 1));
    std::vector<std::uint32_t> bounds{0, rows};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    // Rows 0 ... b-1 hold about b^2/2 entries: bound k of `parts` is rows sqrt(k/parts).
    for (std::uint32_t k = 1; k < parts; ++k) {
      bounds.push_back(static_cast<std::uint32_t>(std::sqrt(static_cast<double>(k) / parts) * rows));
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    const std::size_t stretches = bounds.size() - 1;
    std::vector<std::vector<std::uint32_t>> tables(stretches);
    const auto count = [&](int k) {
      std::vector<std::uint32_t>& table = tables[static_cast<std::size_t>(k)];
      table.assign(g_, 0);
      for (std::uint32_t d = bounds[static_cast<std::size_t>(k)]; d < bounds[static_cast<std::size_t>(k) + 1]; ++d) {
        AddRow(d, table.data());
      }
    };
    if (workers != nullptr && stretches > 1) {
      workers->Run(static_cast<int>(stretches), count);
    } else {
      for (std::size_t k = 0; k < stretches; ++k) count(static_cast<int>(k));
    }
    std::vector<TGroupCounts> below;
    TGroupCounts sum(g_, 0);
    std::size_t next = 0;  // the next stretch to add to sum
    for (const std::uint32_t c : cuts) {
      for (; next < stretches && bounds[next + 1] <= c; ++next) {
        for (std::size_t i = 0; i < g_; ++i) sum[i] += tables[next][i];
      }
      below.push_back(sum);
    }
    return below;
  }

 private:
  // Adds row d's counts to table (g entries); a row's count of one residue
  // is at most p, and a table's at most p(p+1)/2 < 2^32.
  void AddRow(std::uint32_t d, std::uint32_t* table) const {
    const std::uint32_t g = g_;
    const std::uint32_t top = logFactorial_[d] + 2 * g;
    // C(d, e) = C(d, d-e): each pair once, counted twice.
    const auto at = [&](std::uint32_t e) {
      std::uint32_t i = top - logFactorial_[e] - logFactorial_[d - e];
      i = i >= g ? i - g : i;
      return i >= g ? i - g : i;
    };
    for (std::uint32_t e = 0; 2 * e < d; ++e) table[at(e)] += 2;
    if (d % 2 == 0) table[at(d / 2)] += 1;
  }

  std::uint32_t p_;
  std::uint32_t g_;
  std::uint32_t root_;
  std::vector<std::uint32_t> logFactorial_;  // entry d: log d! (d < p)
};

// The residues of rows 0 ... high-1 less those of rows 0 ... low-1 (wrapping
// when low > high). Each count is a sum over the places j of the rows whose
// digits above j are those of the bound and whose digit j is below the
// bound's (see ResidueCountsInRows); the terms of the places above the
// highest where low and high differ are the same for both and cancel, so a
// short range of deep rows costs about as much as its lowest digits.
std::vector<TCellCount> ResidueCountsBetween(std::uint32_t p, std::uint64_t low, std::uint64_t high,
                                             TWorkers* workers) {
  CheckPrime(p);
  std::vector<TCellCount> byResidue(p, 0);
  if (low == high) return byResidue;
  const std::size_t g = p - 1;
  const TDigitRows digitRows(p);
  std::vector<std::uint32_t> hd = Digits(p, high);
  std::vector<std::uint32_t> ld = Digits(p, low);
  const std::size_t places = std::max(hd.size(), ld.size());
  hd.resize(places, 0);
  ld.resize(places, 0);
  std::size_t h = places - 1;
  while (hd[h] == ld[h]) --h;

  // Rows 0 ... d-1 for the digits d at and below h, and 0 ... p-1 for the powers.
  std::vector<std::uint32_t> cuts;
  for (std::size_t j = 0; j <= h; ++j) {
    cuts.push_back(hd[j]);
    cuts.push_back(ld[j]);
  }
  if (h > 0) cuts.push_back(p);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const std::vector<TGroupCounts> below = digitRows.RowsBelow(cuts, workers);
  const auto lower = [&](std::uint32_t d) -> const TGroupCounts& {
    return below[static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), d) - cuts.begin())];
  };
  TGroupCounts one(g, 0);  // the empty product: residue 1
  one[0] = 1;
  std::vector<TGroupCounts> powers(1, one);  // rows 0 ... p^j - 1
  for (std::size_t j = 1; j <= h; ++j) powers.push_back(Convolve(powers.back(), lower(p), workers));

  TGroupCounts common = one;  // the digits above h
  for (std::size_t j = places; j-- > h + 1;) {
    if (hd[j] > 0) common = Convolve(common, digitRows.Row(hd[j]), workers);
  }
  TGroupCounts step = lower(hd[h]);
  const TGroupCounts& lowStep = lower(ld[h]);
  for (std::size_t i = 0; i < g; ++i) step[i] -= lowStep[i];
  TGroupCounts count = Convolve(Convolve(powers[h], step, workers), common, workers);
  // The digits above each place below h (none when h is the lowest).
  TGroupCounts aboveHigh = h > 0 && hd[h] > 0 ? Convolve(common, digitRows.Row(hd[h]), workers) : common;
  TGroupCounts aboveLow = h > 0 && ld[h] > 0 ? Convolve(common, digitRows.Row(ld[h]), workers) : common;
  for (std::size_t j = h; j-- > 0;) {
    if (hd[j] > 0) {
      const TGroupCounts part = Convolve(Convolve(powers[j], lower(hd[j]), workers), aboveHigh, workers);
      for (std::size_t i = 0; i < g; ++i) count[i] += part[i];
      if (j > 0) aboveHigh = Convolve(aboveHigh, digitRows.Row(hd[j]), workers);
    }
    if (ld[j] > 0) {
      const TGroupCounts part = Convolve(Convolve(powers[j], lower(ld[j]), workers), aboveLow, workers);
      for (std::size_t i = 0; i < g; ++i) count[i] -= part[i];
      if (j > 0) aboveLow = Convolve(aboveLow, digitRows.Row(ld[j]), workers);
    }
  }
  TCellCount nonZero = 0;
  std::uint64_t x = 1;
  for (std::size_t i = 0; i < g; ++i) {
    byResidue[x] = count[i];
    nonZero += count[i];
    x = x * digitRows.Root() % p;
  }
  const auto cells = [](TCellCount rows) { return rows * (rows + 1) / 2; };
  byResidue[0] = cells(high) - cells(low) - nonZero;
  return byResidue;
}

}  // namespace

std::vector<TCellCount> ResidueCountsInRows(std::uint32_t p, std::uint64_t rows, TWorkers* workers) {
  // The same sum as NonZeroInRows, with the counts of a set of rows by
  // residue in place of the number: the rows of one digit d hold the residues
  // C(d, e), e <= d (never 0 as d < p), and a row's residues multiply digit by
  // digit, so the counts of a product of sets are the convolution over the
  // discrete logarithms.
  return ResidueCountsBetween(p, 0, rows, workers);
}

std::vector<TCellCount> ResidueCountsInRowRange(std::uint32_t p, std::uint64_t first, std::uint64_t last,
                                                TWorkers* workers) {
  return ResidueCountsBetween(p, first, last + 1, workers);
}

TLucasResidues::TLucasResidues(std::uint32_t p) : p_(p) {
  CheckPrime(p);
  const std::uint32_t g = p - 1;
  root_ = PrimitiveRoot(p);
  logOf_.assign(p, 0);
  std::uint64_t x = 1;
  for (std::uint32_t i = 0; i < g; ++i) {
    logOf_[x] = i;
    x = x * root_ % p;
  }
  // log d! = log (d-1)! + log d, so C(d, e) needs no division.
  logFactorial_.assign(p, 0);
  for (std::uint32_t d = 1; d < p; ++d) logFactorial_[d] = g == 1 ? 0 : (logFactorial_[d - 1] + logOf_[d]) % g;
}

std::uint32_t TLucasResidues::LogBinomial(std::uint32_t d, std::uint32_t e) const {
  const std::uint32_t g = p_ - 1;
  if (g == 1) return 0;
  return (logFactorial_[d] + 2 * g - logFactorial_[e] - logFactorial_[d - e]) % g;
}

std::uint64_t TLucasResidues::Cost(std::uint64_t n) const {
  std::uint64_t digits = 1;
  for (; n > 0; n /= p_) digits += n % p_ + 1;
  return 3 * static_cast<std::uint64_t>(p_) * digits;
}

void TLucasResidues::AddPrefix(const std::vector<std::uint32_t>& nd, const std::vector<TGroupCounts>& below,
                               std::uint64_t last, TGroupCounts& counts, bool subtract) const {
  const std::size_t g = p_ - 1;
  std::vector<std::uint32_t> ld = Digits(p_, last);
  ld.resize(nd.size(), 0);  // last < n has no more digits than n
  const auto add = [&](std::size_t i, TCellCount c) { counts[i] = subtract ? counts[i] - c : counts[i] + c; };
  // k follows last's digits from the top; where its digit d first falls below
  // last's (d <= n_j, or C(n_j, d) = 0), the lower digits are free: the
  // products of the digit rows below j, times C(n_j, d) and the digits above.
  std::size_t prefix = 0;  // log of prod over the digits above j of C(n_i, last_i)
  TGroupCounts choices(g, 0);
  for (std::size_t j = nd.size(); j-- > 0;) {
    const std::uint32_t limit = std::min(ld[j], nd[j] + 1);
    if (limit > 0) {
      std::fill(choices.begin(), choices.end(), 0);
      for (std::uint32_t d = 0; d < limit; ++d) choices[(prefix + LogBinomial(nd[j], d)) % g] += 1;
      const TGroupCounts part = Convolve(below[j], choices);
      for (std::size_t i = 0; i < g; ++i) add(i, part[i]);
    }
    if (ld[j] > nd[j]) return;  // k cannot follow last further
    prefix = (prefix + LogBinomial(nd[j], ld[j])) % g;
  }
  add(prefix, 1);  // k = last itself
}

void TLucasResidues::AddEntries(std::uint64_t n, std::uint64_t first, std::uint64_t last,
                                std::vector<TCellCount>& byResidue) const {
  if (first > last || last > n) throw std::invalid_argument("entries first ... last of row n: first <= last <= n");
  const std::size_t g = p_ - 1;
  const std::vector<std::uint32_t> nd = Digits(p_, n);
  // below[j]: the residues of prod_{i < j} C(n_i, k_i) over every k_0 ... k_{j-1}.
  std::vector<TGroupCounts> below(nd.size() + 1, TGroupCounts(g, 0));
  below[0][0] = 1;
  TGroupCounts digitRow(g, 0);
  for (std::size_t j = 0; j < nd.size(); ++j) {
    std::fill(digitRow.begin(), digitRow.end(), 0);
    for (std::uint32_t e = 0; e <= nd[j]; ++e) digitRow[LogBinomial(nd[j], e)] += 1;
    below[j + 1] = Convolve(below[j], digitRow);
  }
  TGroupCounts counts = last == n ? below[nd.size()] : TGroupCounts(g, 0);
  if (last < n) AddPrefix(nd, below, last, counts, false);
  if (first > 0) AddPrefix(nd, below, first - 1, counts, true);
  TCellCount nonZero = 0;
  std::uint64_t x = 1;
  for (std::size_t i = 0; i < g; ++i) {
    byResidue[x] += counts[i];
    nonZero += counts[i];
    x = x * root_ % p_;
  }
  byResidue[0] += static_cast<TCellCount>(last - first + 1) - nonZero;
}

namespace {

// Rows computed and counted between two meetings of the threads.
constexpr int kCountBlock = 1024;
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

namespace {

// Bits first ... last (first <= last) of the words set.
std::uint64_t BitsSet(std::span<const std::uint64_t> words, std::int64_t first, std::int64_t last) {
  const auto wa = static_cast<std::size_t>(first / 64);
  const auto wb = static_cast<std::size_t>(last / 64);
  const std::uint64_t low = ~std::uint64_t{0} << (first % 64);
  const std::uint64_t high = ~std::uint64_t{0} >> (63 - last % 64);
  if (wa == wb) return static_cast<std::uint64_t>(std::popcount(words[wa] & low & high));
  std::uint64_t set = static_cast<std::uint64_t>(std::popcount(words[wa] & low)) +
                      static_cast<std::uint64_t>(std::popcount(words[wb] & high));
  for (std::size_t w = wa + 1; w < wb; ++w) set += static_cast<std::uint64_t>(std::popcount(words[w]));
  return set;
}

// What one stretch of the rows' blocks has counted.
struct alignas(64) TStretchTally {
  std::vector<std::uint64_t> Table;  // by value, interleaved as CountValues keeps it
  std::uint64_t Ones = 0;            // of the rows held as bits
  std::uint64_t BitCells = 0;
};

}  // namespace

TValueCounts CountRowByRow(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                           int rows, TWorkers* workers, const std::function<void(int)>& progress) {
  if (rows < 1 || rows > kMaxRange) throw std::out_of_range("Rows to count: 1 ... " + std::to_string(kMaxRange));
  return CountRowByRowIn(K, L, M, modulus, lockOnes, 0, rows - 1, [](int n) { return TEntrySpan{0, n}; }, workers,
                         progress);
}

TValueCounts CountRowByRowIn(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus, bool lockOnes,
                             int firstRow, int lastRow, const std::function<TEntrySpan(int n)>& entriesOf,
                             TWorkers* workers, const std::function<void(int)>& progress) {
  if (firstRow < 0 || firstRow > lastRow || lastRow >= kMaxComputedRange) {
    throw std::out_of_range("Rows to count: 0 ... " + std::to_string(kMaxComputedRange - 1));
  }
  const auto spanOf = [&](int n) {
    TEntrySpan s = entriesOf(n);
    s.First = std::max<std::int64_t>(s.First, 0);
    s.Last = std::min<std::int64_t>(s.Last, n);
    return s;
  };
  TValueCounts counts(modulus);
  if (firstRow == 0) {
    const TEntrySpan s = spanOf(0);
    if (s.First <= s.Last) counts.Add(1, 1);  // row 0
    if (progress) progress(0);
  }
  if (modulus == 1) {
    // Every remainder by 1 is 0; only a locked edge is 1.
    for (int n = std::max(firstRow, 1); n <= lastRow; ++n) {
      const TEntrySpan s = spanOf(n);
      if (s.First <= s.Last) {
        if (s.First == 0) counts.Add(lockOnes ? 1 : 0, 1);
        counts.Add(0, static_cast<TCellCount>(s.Last - std::max<std::int64_t>(s.First, 1) + 1));
      }
      if (progress) progress(n);
    }
    return counts;
  }
  const std::int32_t lo = counts.MinValue();
  const std::size_t size = static_cast<std::size_t>(counts.MaxValue() - lo + 1);
  const std::size_t copies = size <= kMaxInterleavedValues ? 4 : 1;

  TRowRecurrence rec;
  rec.UseWorkers(workers);
  rec.Start(lastRow + 1);
  // The rows above the first counted go by in blocks, the threads meeting once a block.
  const std::vector<std::uint8_t> locks(kCountBlock, lockOnes ? 1 : 0);
  while (rec.RowIndex() + 1 < firstRow) {
    const int count = std::min(kCountBlock, firstRow - 1 - rec.RowIndex());
    rec.AdvanceRows(rec.RowIndex() + 1, std::span(locks).first(static_cast<std::size_t>(count)), K, L, M, modulus);
    if (progress) progress(rec.RowIndex());
  }

  // Each stretch of a row is counted by the thread that has just computed it,
  // while it is in that core's cache, into the tally of its stretch: the
  // stretches of one block are each on one thread, and blocks follow one
  // another, so no tally is ever written by two threads at once.
  std::vector<TStretchTally> tallies(static_cast<std::size_t>(rec.MaxStretches()));
  std::vector<TEntrySpan> spans(static_cast<std::size_t>(kCountBlock));
  int blockFirst = 0;
  const TRowRecurrence::TStretchVisit visit = [&](const TRowRecurrence::TStretch& stretch) {
    if (stretch.Tile < 0 || static_cast<std::size_t>(stretch.Tile) >= tallies.size()) {
      throw std::logic_error("A row came in more stretches than the counts were made for");
    }
    const TEntrySpan& s = spans[static_cast<std::size_t>(stretch.Row - blockFirst)];
    TStretchTally& tally = tallies[static_cast<std::size_t>(stretch.Tile)];
    if (stretch.Form == TRowRecurrence::TForm::Bits) {
      const std::int64_t from = std::max<std::int64_t>(s.First, std::int64_t{stretch.From} * 64);
      const std::int64_t to = std::min<std::int64_t>(s.Last, std::int64_t{stretch.To} * 64 - 1);
      if (from > to) return;
      const std::int64_t offset = std::int64_t{stretch.From} * 64;
      tally.Ones += BitsSet({stretch.Words(), static_cast<std::size_t>(stretch.To - stretch.From)}, from - offset,
                            to - offset);
      tally.BitCells += static_cast<std::uint64_t>(to - from + 1);
      return;
    }
    const std::int64_t from = std::max<std::int64_t>(s.First, stretch.From);
    const std::int64_t to = std::min<std::int64_t>(s.Last + 1, stretch.To);
    if (from >= to) return;
    if (tally.Table.empty()) tally.Table.assign(copies * size, 0);
    const auto width = static_cast<std::size_t>(stretch.To - stretch.From);
    if (stretch.Form == TRowRecurrence::TForm::Int16) {
      CountValues(std::span(stretch.Entries16(), width), from - stretch.From, to - stretch.From, tally.Table.data(),
                  size, lo);
    } else {
      CountValues(std::span(stretch.Entries32(), width), from - stretch.From, to - stretch.From, tally.Table.data(),
                  size, lo);
    }
  };
  while (rec.RowIndex() < lastRow) {
    blockFirst = rec.RowIndex() + 1;
    const int count = std::min(kCountBlock, lastRow - rec.RowIndex());
    for (int r = 0; r < count; ++r) {
      const int n = blockFirst + r;
      spans[static_cast<std::size_t>(r)] = n < firstRow ? TEntrySpan{} : spanOf(n);
    }
    rec.AdvanceRows(blockFirst, std::span(locks).first(static_cast<std::size_t>(count)), K, L, M, modulus, visit);
    if (progress) progress(rec.RowIndex());
  }

  std::uint64_t allOnes = 0;
  std::uint64_t bitCells = 0;
  for (const TStretchTally& tally : tallies) {
    allOnes += tally.Ones;
    bitCells += tally.BitCells;
    for (std::size_t i = 0; i < tally.Table.size(); ++i) {
      if (tally.Table[i] != 0) counts.Add(lo + static_cast<std::int32_t>(i % size), tally.Table[i]);
    }
  }
  counts.Add(1, allOnes);
  counts.Add(0, bitCells - allOnes);
  return counts;
}
