// Counts of binomials by valuation and by residue under a prime power, from
// the digits alone: against the plain row loop mod p^e (Pascal's rule) and
// Legendre's valuations on rows small enough to enumerate, and at any depth
// against Fine's product, (p(p+1)/2)^j, the symmetry k <-> n - k, Lucas's
// split of a row n p^j + r, and the Lucas residue recursion.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "triangle/CellCounts.h"
#include "triangle/CountSequences.h"
#include "triangle/PrimePowerResidues.h"
#include "triangle/ValuationCounts.h"

namespace {

// Pascal's rule mod m, one row after another.
class TPascalRows {
 public:
  explicit TPascalRows(std::uint32_t m) : m_(m), row_{1 % m} {}
  const std::vector<std::uint32_t>& Row() const { return row_; }
  void Next() {
    row_.push_back(0);
    for (std::size_t k = row_.size() - 1; k > 0; --k) row_[k] = (row_[k] + row_[k - 1]) % m_;
  }

 private:
  std::uint32_t m_;
  std::vector<std::uint32_t> row_;
};

// Legendre: the exponent of p in x!.
int FactorialValuation(std::uint64_t x, std::uint64_t p) {
  int v = 0;
  for (x /= p; x > 0; x /= p) v += static_cast<int>(x);
  return v;
}

int BinomialValuation(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  return FactorialValuation(n, p) - FactorialValuation(k, p) - FactorialValuation(n - k, p);
}

struct TPrimePower {
  std::uint32_t P;
  int E;
  std::uint32_t Modulus() const {
    std::uint32_t m = 1;
    for (int i = 0; i < E; ++i) m *= P;
    return m;
  }
};

std::vector<TPrimePower> PrimePowersUpTo(std::uint32_t limit) {
  std::vector<TPrimePower> powers;
  for (std::uint32_t p = 2; p <= limit; ++p) {
    if (!IsPrime(p)) continue;
    std::uint32_t m = p;
    for (int e = 1; m <= limit; ++e, m *= p) powers.push_back({p, e});
  }
  return powers;
}

TCellCount Power(TCellCount base, int e) {
  TCellCount r = 1;
  while (e-- > 0) r *= base;
  return r;
}

}  // namespace

// Every prime power up to 1024 and some up to 10000: the entries of a row (or
// of a random range of it) not divisible by p^e, and the capped histogram,
// against Pascal's rule mod p^e. A seeded sample of rows keeps it quick.
TEST(ValuationCounts, NonZeroUnderEveryPrimePowerAgreesWithPascalsRule) {
  std::vector<TPrimePower> powers = PrimePowersUpTo(1024);
  for (const TPrimePower pp : {TPrimePower{2, 13}, TPrimePower{3, 8}, TPrimePower{5, 5}, TPrimePower{7, 4},
                               TPrimePower{97, 2}, TPrimePower{9973, 1}}) {
    powers.push_back(pp);
  }
  std::mt19937_64 random(23);
  for (const TPrimePower pp : powers) {
    const std::uint32_t m = pp.Modulus();
    const int rows = m > 1024 ? 1500 : 400;
    TPascalRows pascal(m);
    for (int n = 0; n < rows; ++n, pascal.Next()) {
      if (n > 40 && random() % 8 != 0) continue;
      const auto& row = pascal.Row();
      std::uint64_t a = random() % (n + 1);
      std::uint64_t b = random() % (n + 1);
      if (a > b) std::swap(a, b);
      if (random() % 3 == 0) a = 0, b = static_cast<std::uint64_t>(n);
      TCellCount plain = 0;
      for (std::uint64_t k = a; k <= b; ++k) plain += row[k] != 0 ? 1 : 0;
      const TCellBox box{static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(n), a, b};
      ASSERT_EQ(NonZeroUnderPrimePower(pp.P, pp.E, box), plain)
          << "p^e = " << pp.P << "^" << pp.E << ", row " << n << ", entries " << a << " to " << b;
    }
  }
}

// The full histogram of rows and of boxes of many rows against Legendre's
// valuations cell by cell.
TEST(ValuationCounts, HistogramsOfRowsAndBoxesAgreeWithLegendre) {
  std::mt19937_64 random(7);
  for (const std::uint32_t p : {2u, 3u, 5u, 7u, 13u, 101u}) {
    for (int trial = 0; trial < 40; ++trial) {
      std::uint64_t n0 = random() % 700, n1 = random() % 700;
      if (n0 > n1) std::swap(n0, n1);
      if (trial % 4 == 0) n1 = n0;  // one row
      std::uint64_t k0 = random() % (n1 + 1), k1 = random() % (n1 + 40);
      if (k0 > k1) std::swap(k0, k1);
      const TCellBox box{n0, n1, k0, k1};
      const std::vector<TCellCount> got = FullValuationHistogram(p, box);
      std::vector<TCellCount> plain(got.size() + 1, 0);
      for (std::uint64_t n = n0; n <= n1; ++n) {
        for (std::uint64_t k = k0; k <= std::min(k1, n); ++k) ++plain[static_cast<std::size_t>(BinomialValuation(n, k, p))];
      }
      ASSERT_EQ(plain.back(), 0u);
      plain.pop_back();
      ASSERT_EQ(got, plain) << "p " << p << ", rows " << n0 << " to " << n1 << ", entries " << k0 << " to " << k1;
    }
  }
}

// At depth, where nothing can be enumerated: the identities the counts must keep.
TEST(ValuationCounts, DeepRowsKeepTheIdentities) {
  std::mt19937_64 random(11);
  for (const std::uint32_t p : {2u, 3u, 5u, 7u, 97u, 9973u}) {
    for (int trial = 0; trial < 20; ++trial) {
      const std::uint64_t n = 1'000'000'000'000'000'000ULL - random() % 1'000'000'000'000ULL;
      const TCellBox row{n, n, 0, n};
      const std::vector<TCellCount> histogram = FullValuationHistogram(p, row);
      TCellCount sum = 0;
      for (const TCellCount c : histogram) sum += c;
      EXPECT_EQ(sum, static_cast<TCellCount>(n) + 1) << "the histogram sums to the row's length";
      EXPECT_EQ(histogram[0], NonZeroInRow(p, n)) << "Fine's product, p " << p << ", row " << n;
      // Symmetry: entries a ... b hold what entries n-b ... n-a hold.
      std::uint64_t a = random() % n, b = random() % n;
      if (a > b) std::swap(a, b);
      EXPECT_EQ(ValuationHistogram(p, 5, {n, n, a, b}), ValuationHistogram(p, 5, {n, n, n - b, n - a}));
      // Lucas: row n p^j + r (r < p^j) has Fine(n) Fine(r) entries not divisible by p.
      const std::uint64_t high = random() % 1'000'000, low = random() % 1'000;
      std::uint64_t pj = 1;
      while (pj <= low) pj *= p;
      const std::uint64_t joined = high * pj + low;
      EXPECT_EQ(NonZeroUnderPrimePower(p, 1, {joined, joined, 0, joined}), NonZeroInRow(p, high) * NonZeroInRow(p, low));
    }
  }
}

// Boxes of whole rows: the first p^j rows hold (p(p+1)/2)^j entries not
// divisible by p; rows 0 ... N-1 agree with the separate row recursion; a box
// of deep rows is the sum of its rows.
TEST(ValuationCounts, WholeRowsInClosedFormAndAsSumsOfRows) {
  for (const std::uint32_t p : {2u, 3u, 5u, 101u, 9973u}) {
    std::uint64_t pj = 1;
    for (int j = 0; pj < 1'000'000'000'000'000ULL / p; ++j, pj *= p) {
      const std::vector<TCellCount> h = ValuationHistogram(p, 1, {0, pj - 1, 0, pj - 1});
      EXPECT_EQ(h[0], Power(static_cast<TCellCount>(p) * (p + 1) / 2, j)) << "p " << p << ", p^" << j << " rows";
      EXPECT_EQ(h[0] + h[1], static_cast<TCellCount>(pj) * (pj + 1) / 2);
    }
  }
  std::mt19937_64 random(5);
  for (const std::uint32_t p : {2u, 3u, 7u, 9973u}) {
    for (int trial = 0; trial < 10; ++trial) {
      const std::uint64_t rows = random() % 1'000'000'000'000'000'000ULL + 1;
      EXPECT_EQ(ValuationHistogram(p, 1, {0, rows - 1})[0], NonZeroInRows(p, rows)) << "p " << p << ", rows " << rows;
      const std::uint64_t first = random() % 1'000'000'000'000'000'000ULL;
      const std::uint64_t a = random() % first, b = a + random() % 1000;
      TCellCount summed[4] = {0, 0, 0, 0};
      for (std::uint64_t n = first; n < first + 30; ++n) {
        const std::vector<TCellCount> h = ValuationHistogram(p, 3, {n, n, a, b});
        for (int j = 0; j < 4; ++j) summed[j] += h[static_cast<std::size_t>(j)];
      }
      const std::vector<TCellCount> box = ValuationHistogram(p, 3, {first, first + 29, a, b});
      for (int j = 0; j < 4; ++j) EXPECT_EQ(box[static_cast<std::size_t>(j)], summed[j]) << "p " << p << ", class " << j;
    }
  }
}

// Residues under p^e against Pascal's rule mod p^e, whole rows and random ranges.
TEST(PrimePowerResidues, AgreeWithPascalsRule) {
  std::mt19937_64 random(3);
  for (const TPrimePower pp : {TPrimePower{2, 1}, TPrimePower{2, 2}, TPrimePower{2, 3}, TPrimePower{2, 4},
                               TPrimePower{2, 5}, TPrimePower{3, 2}, TPrimePower{3, 3}, TPrimePower{5, 2},
                               TPrimePower{5, 3}, TPrimePower{7, 2}, TPrimePower{11, 2}, TPrimePower{13, 1}}) {
    const TPrimePowerResidues residues(pp.P, pp.E);
    const std::uint32_t m = pp.Modulus();
    TPascalRows pascal(m);
    for (int n = 0; n < 300; ++n, pascal.Next()) {
      if (n > 30 && random() % 10 != 0) continue;
      const auto& row = pascal.Row();
      std::uint64_t a = random() % (n + 1), b = random() % (n + 1);
      if (a > b) std::swap(a, b);
      if (random() % 3 == 0) a = 0, b = static_cast<std::uint64_t>(n);
      std::vector<TCellCount> plain(m, 0);
      for (std::uint64_t k = a; k <= b; ++k) ++plain[row[k]];
      std::vector<TCellCount> got(m, 0);
      residues.AddEntries(static_cast<std::uint64_t>(n), a, b, got);
      ASSERT_EQ(got, plain) << "p^e = " << pp.P << "^" << pp.E << ", row " << n << ", entries " << a << " to " << b;
    }
  }
}

// Many rows at once under p^e against Pascal's rule mod p^e, summed row by
// row: ranges of rows starting and ending on either side of blocks of p^j rows.
TEST(PrimePowerResidues, RowRangesAgreeWithPascalsRule) {
  for (const TPrimePower pp : {TPrimePower{2, 1}, TPrimePower{2, 2}, TPrimePower{2, 3}, TPrimePower{2, 4},
                               TPrimePower{2, 6}, TPrimePower{3, 1}, TPrimePower{3, 2}, TPrimePower{3, 3},
                               TPrimePower{5, 2}, TPrimePower{5, 3}, TPrimePower{7, 2}}) {
    const TPrimePowerResidues residues(pp.P, pp.E);
    const std::uint32_t m = pp.Modulus();
    constexpr int kRows = 260;
    // below[n]: the residues of rows 0 ... n-1.
    std::vector<std::vector<TCellCount>> below(kRows + 1, std::vector<TCellCount>(m, 0));
    TPascalRows pascal(m);
    for (int n = 0; n < kRows; ++n, pascal.Next()) {
      below[n + 1] = below[n];
      for (const std::uint32_t v : pascal.Row()) ++below[n + 1][v];
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 0}, {0, 1}, {1, 1}, {0, kRows - 1}};
    for (std::uint64_t block = pp.P; block < kRows; block *= pp.P) {
      ranges.push_back({0, block - 1});
      ranges.push_back({block, kRows - 1});
      ranges.push_back({block - 1, std::min<std::uint64_t>(kRows - 1, 3 * block)});
      ranges.push_back({block + 1, std::min<std::uint64_t>(kRows - 1, 2 * block - 1)});
    }
    for (const auto& [first, last] : ranges) {
      std::vector<TCellCount> want(m, 0);
      for (std::uint32_t r = 0; r < m; ++r) want[r] = below[last + 1][r] - below[first][r];
      std::vector<TCellCount> got(m, 0);
      residues.AddRows(first, last, got);
      ASSERT_EQ(got, want) << "p^e = " << pp.P << "^" << pp.E << ", rows " << first << " to " << last;
    }
  }
}

// At depth the rows counted together agree with the rows counted one by one.
TEST(PrimePowerResidues, DeepRowRangesAgreeWithTheRowsOneByOne) {
  std::mt19937_64 random(29);
  for (const TPrimePower pp : {TPrimePower{2, 3}, TPrimePower{3, 2}, TPrimePower{5, 2}, TPrimePower{3, 3}}) {
    const TPrimePowerResidues residues(pp.P, pp.E);
    for (int trial = 0; trial < 3; ++trial) {
      const std::uint64_t first = random() % 1'000'000'000'000'000'000ULL;
      const std::uint64_t last = first + random() % 40;
      std::vector<TCellCount> got(pp.Modulus(), 0), want(pp.Modulus(), 0);
      residues.AddRows(first, last, got);
      for (std::uint64_t n = first; n <= last; ++n) residues.AddEntries(n, 0, n, want);
      EXPECT_EQ(got, want) << "p^e = " << pp.P << "^" << pp.E << ", rows " << first << " to " << last;
    }
  }
}

// At depth: under a prime the programme agrees with the Lucas recursion; under
// p^e the counts keep the symmetry, sum to the range's length and have as many
// zeros as the valuation histogram has entries of exponent e or more.
TEST(PrimePowerResidues, DeepRowsAgreeWithLucasAndTheHistogram) {
  std::mt19937_64 random(17);
  for (const std::uint32_t p : {2u, 3u, 7u, 31u}) {
    const TPrimePowerResidues granville(p, 1);
    const TLucasResidues lucas(p);
    for (int trial = 0; trial < 5; ++trial) {
      const std::uint64_t n = random() % 1'000'000'000'000'000'000ULL;
      std::uint64_t a = random() % n, b = random() % n;
      if (a > b) std::swap(a, b);
      std::vector<TCellCount> got(p, 0), want(p, 0);
      granville.AddEntries(n, a, b, got);
      lucas.AddEntries(n, a, b, want);
      EXPECT_EQ(got, want) << "p " << p << ", row " << n;
    }
  }
  for (const TPrimePower pp : {TPrimePower{2, 3}, TPrimePower{2, 4}, TPrimePower{3, 2}, TPrimePower{5, 2}}) {
    const TPrimePowerResidues residues(pp.P, pp.E);
    for (int trial = 0; trial < 5; ++trial) {
      const std::uint64_t n = random() % 1'000'000'000'000'000'000ULL;
      std::uint64_t a = random() % n, b = random() % n;
      if (a > b) std::swap(a, b);
      std::vector<TCellCount> left(pp.Modulus(), 0), right(pp.Modulus(), 0);
      residues.AddEntries(n, a, b, left);
      residues.AddEntries(n, n - b, n - a, right);
      EXPECT_EQ(left, right) << "symmetry, row " << n;
      TCellCount sum = 0;
      for (const TCellCount c : left) sum += c;
      EXPECT_EQ(sum, static_cast<TCellCount>(b - a + 1));
      EXPECT_EQ(left[0], ValuationHistogram(pp.P, pp.E, {n, n, a, b})[static_cast<std::size_t>(pp.E)]);
    }
  }
}

// The named sequences against their first terms as the OEIS lists them.
TEST(CountSequences, GiveTheirFirstTerms) {
  const std::vector<std::pair<const char*, std::vector<TCellCount>>> terms{
      {"A001316", {1, 2, 2, 4, 2, 4, 4, 8, 2, 4, 4, 8, 4, 8, 8, 16, 2, 4, 4, 8}},
      {"A006046", {0, 1, 3, 5, 9, 11, 15, 19, 27, 29, 33, 37, 45, 49, 57, 65, 81}},
      {"A006047", {1, 2, 3, 2, 4, 6, 3, 6, 9, 2, 4, 6, 4, 8, 12, 6, 12, 18, 3, 6, 9, 6, 12, 18, 9, 18, 27}},
      {"A194459", {1, 2, 3, 4, 5, 2, 4, 6, 8, 10, 3, 6, 9, 12, 15, 4, 8, 12, 16, 20, 5, 10, 15, 20, 25, 2, 4}},
  };
  ASSERT_EQ(KnownSequences().size(), terms.size());
  for (const auto& [id, first] : terms) {
    const TKnownSequence* sequence = nullptr;
    for (const TKnownSequence& s : KnownSequences()) {
      if (std::string(s.Id) == id) sequence = &s;
    }
    ASSERT_NE(sequence, nullptr) << id;
    EXPECT_EQ(SequenceOf(sequence->Count, sequence->Modulus), sequence);
    for (std::size_t n = 0; n < first.size(); ++n) EXPECT_EQ(SequenceTerm(*sequence, n), first[n]) << id << " term " << n;
  }
  EXPECT_EQ(SequenceOf(TSequenceCount::NonZeroInRow, 6), nullptr);
}
