// Counts of cells by value: the digit recursions of number theory against
// Fine's and Glaisher's products, (p(p+1)/2)^k and the plain row loop; the row
// by row count on threads against the plain loop.

#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "fuzz/PlainRows.h"
#include "triangle/CellCounts.h"
#include "triangle/Workers.h"

namespace {

TCellCount Power(TCellCount base, int e) {
  TCellCount r = 1;
  while (e-- > 0) r *= base;
  return r;
}

// Counts by value of rows 0 ... rows-1 by the plain loop.
std::map<std::int32_t, std::uint64_t> PlainCounts(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t m,
                                                  bool lock, int rows, int lastEntry = -1) {
  TPlainRows plain;
  plain.Start(rows);
  std::map<std::int32_t, std::uint64_t> counts;
  counts[1] = 1;
  for (int n = 1; n < rows; ++n) {
    plain.Advance(n, K, L, M, m, lock);
    const auto row = plain.Row();
    for (int k = 0; k <= n && (lastEntry < 0 || k <= lastEntry); ++k) ++counts[row[static_cast<std::size_t>(k)]];
  }
  return counts;
}

}  // namespace

struct TPrimePower {
  std::uint32_t P;
  int K;
};
class WholeTriangles : public testing::TestWithParam<TPrimePower> {};

// The first p^k rows hold (p(p+1)/2)^k cells not divisible by p, at any depth.
TEST_P(WholeTriangles, HoldPTimesPPlusOneOverTwoToTheKNonZeroCells) {
  const auto [p, k] = GetParam();
  std::uint64_t rows = 1;
  for (int i = 0; i < k; ++i) rows *= p;
  const TCellCount expected = Power(static_cast<TCellCount>(p) * (p + 1) / 2, k);
  EXPECT_EQ(NonZeroInRows(p, rows), expected);
  const std::vector<TCellCount> byResidue = ResidueCountsInRows(p, rows);
  TCellCount nonZero = 0;
  for (std::size_t r = 1; r < byResidue.size(); ++r) nonZero += byResidue[r];
  EXPECT_EQ(nonZero, expected);
  EXPECT_EQ(byResidue[0] + nonZero, static_cast<TCellCount>(rows) * (rows + 1) / 2);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeTriangles,
                         testing::Values(TPrimePower{2, 1}, TPrimePower{2, 10}, TPrimePower{2, 59}, TPrimePower{3, 7},
                                         TPrimePower{3, 37}, TPrimePower{5, 25}, TPrimePower{7, 21},
                                         TPrimePower{101, 9}, TPrimePower{9973, 4}));

// Glaisher: row n has 2^popcount(n) odd entries; Fine: prod (n_j + 1) under p.
TEST(FineAndGlaisher, CountTheNonZeroEntriesOfDeepRows) {
  for (const std::uint64_t n : {0ULL, 1ULL, 6ULL, 1023ULL, 1000000000000000000ULL, (1ULL << 62) - 1}) {
    EXPECT_EQ(NonZeroInRow(2, n), TCellCount{1} << std::popcount(n)) << n;
    EXPECT_EQ(NonZeroInRowUpTo(2, n, n), TCellCount{1} << std::popcount(n)) << n;
  }
  // 10^18 in base 7 by hand: digits (lowest first) of 10^18 = sum d_j 7^j.
  std::uint64_t n = 1000000000000000000ULL;
  TCellCount product = 1;
  for (std::uint64_t x = n; x > 0; x /= 7) product *= x % 7 + 1;
  EXPECT_EQ(NonZeroInRow(7, n), product);
  // 2 * 3^2 + 1 * 3 + 2 = 23: (2+1)(1+1)(2+1) = 18.
  EXPECT_EQ(NonZeroInRow(3, 23), 18U);
}

// Entries 0 ... last of a row, and every residue of the rows 0 ... N-1, as the plain loop counts them.
TEST(LucasCounts, AgreeWithThePlainLoop) {
  for (const std::uint32_t p : {2U, 3U, 5U, 7U, 13U}) {
    const int rows = 260;
    TPlainRows plain;
    plain.Start(rows);
    std::vector<std::uint64_t> counts(p, 0);
    counts[1] = 1;
    for (int n = 1; n < rows; ++n) {
      plain.Advance(n, 1, 1, 0, static_cast<std::int32_t>(p), false);
      std::uint64_t nonZero = 0;
      for (int k = 0; k <= n; ++k) {
        const std::int32_t v = plain.Row()[static_cast<std::size_t>(k)];
        ++counts[static_cast<std::size_t>(v)];
        if (v != 0) ++nonZero;
        if (k % 7 == 3) {
          ASSERT_EQ(NonZeroInRowUpTo(p, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k)), nonZero)
              << p << " " << n << " " << k;
        }
      }
    }
    const std::vector<TCellCount> lucas = ResidueCountsInRows(p, rows);
    for (std::uint32_t r = 0; r < p; ++r) EXPECT_EQ(lucas[r], counts[r]) << "p " << p << " residue " << r;
    EXPECT_EQ(NonZeroInRows(p, rows), static_cast<TCellCount>(rows) * (rows + 1) / 2 - counts[0]);
  }
}

struct TRule {
  const char* Name;
  std::int32_t K, L, M, Modulus;
  bool Lock;
};
void PrintTo(const TRule& r, std::ostream* os) { *os << r.Name; }
class RowByRowCounts : public testing::TestWithParam<TRule> {};

// Rows long enough to be counted on several threads at once.
TEST_P(RowByRowCounts, AgreeWithThePlainLoopOnThreads) {
  const TRule r = GetParam();
  const int rows = 1500;
  TWorkers workers(4);
  const TValueCounts counts = CountRowByRow(r.K, r.L, r.M, r.Modulus, r.Lock, rows, &workers);
  const auto plain = PlainCounts(r.K, r.L, r.M, r.Modulus, r.Lock, rows);
  TCellCount total = 0;
  for (const auto& [value, cells] : plain) {
    EXPECT_EQ(counts.Of(value), cells) << "value " << value;
    total += cells;
  }
  EXPECT_EQ(counts.Total(), total);
  EXPECT_EQ(total, TCellCount{rows} * (rows + 1) / 2);
  EXPECT_EQ(CountRowByRow(r.K, r.L, r.M, r.Modulus, r.Lock, rows, nullptr), counts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowByRowCounts,
    testing::Values(TRule{"binomials_mod_2_as_bits", 1, 1, 0, 2, false}, TRule{"binomials_mod_6", 1, 1, 0, 6, false},
                    TRule{"binomials_mod_10000", 1, 1, 0, 10000, false},
                    TRule{"negative_coefficients_give_negative_values", -3, 2, -5, 7, false},
                    TRule{"wrapping_sums_mod_9999", 100000, 70000, 12345, 9999, true},
                    TRule{"lock_ones_with_M", 2, 1, 3, 12, true}, TRule{"modulus_one_locked", 5, 5, 5, 1, true}));

// Residues of entries first ... last of a row, by Lucas digit by digit, as the
// plain loop counts them, on rows long enough to have several digits.
TEST(LucasCounts, OfPartsOfRowsAgreeWithThePlainLoop) {
  for (const std::uint32_t p : {2U, 3U, 7U, 31U}) {
    const TLucasResidues lucas(p);
    const int rows = 400;
    TPlainRows plain;
    plain.Start(rows);
    for (int n = 1; n < rows; ++n) {
      plain.Advance(n, 1, 1, 0, static_cast<std::int32_t>(p), false);
      if (n % 37 != 5 && n != rows - 1) continue;
      for (const auto& [first, last] : {std::pair{0, n}, std::pair{0, n / 3}, std::pair{n / 5, n - 2}, std::pair{n, n},
                                        std::pair{n / 2, n}}) {
        if (first > last) continue;
        std::vector<TCellCount> counted(p, 0);
        lucas.AddEntries(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(first),
                         static_cast<std::uint64_t>(last), counted);
        std::vector<TCellCount> expected(p, 0);
        for (int k = first; k <= last; ++k) expected[static_cast<std::size_t>(plain.Row()[static_cast<std::size_t>(k)])] += 1;
        ASSERT_EQ(counted, expected) << "p " << p << " row " << n << " entries " << first << ":" << last;
      }
    }
  }
}

// Fine's count over a span of a row, and the residues of a range of whole
// rows, as the plain loop counts them.
TEST(SpanAndRangeCounts, AgreeWithThePlainLoop) {
  for (const std::uint32_t p : {2U, 5U, 13U}) {
    const int rows = 300;
    TPlainRows plain;
    plain.Start(rows);
    std::vector<std::vector<TCellCount>> byRow(rows, std::vector<TCellCount>(p, 0));  // residues of each row
    byRow[0][1 % p] = 1;
    for (int n = 1; n < rows; ++n) {
      plain.Advance(n, 1, 1, 0, static_cast<std::int32_t>(p), false);
      const auto row = plain.Row();
      for (int k = 0; k <= n; ++k) ++byRow[static_cast<std::size_t>(n)][static_cast<std::size_t>(row[static_cast<std::size_t>(k)])];
      for (const auto& [first, last] : {std::pair{0, n}, std::pair{0, 0}, std::pair{n / 3, n - 1}, std::pair{n, n}}) {
        if (first > last) continue;
        TCellCount expected = 0;
        for (int k = first; k <= last; ++k) expected += row[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
        ASSERT_EQ(NonZeroInRowSpan(p, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(first),
                                   static_cast<std::uint64_t>(last)),
                  expected)
            << "p " << p << " row " << n << " entries " << first << ":" << last;
      }
    }
    for (const auto& [first, last] : {std::pair{0, 0}, std::pair{0, rows - 1}, std::pair{37, 199}, std::pair{150, 150}}) {
      std::vector<TCellCount> expected(p, 0);
      for (int n = first; n <= last; ++n) {
        for (std::size_t r = 0; r < p; ++r) expected[r] += byRow[static_cast<std::size_t>(n)][r];
      }
      EXPECT_EQ(ResidueCountsInRowRange(p, static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last)), expected)
          << "p " << p << " rows " << first << ":" << last;
    }
  }
}

// Deep down the parts agree with Fine's count and the whole rows with the
// rows' digit recursion: rows N ... N+99 summed are rows 0 ... N+99 less 0 ... N-1.
TEST(LucasCounts, OfDeepRowsAgreeWithFineAndTheRowsRecursion) {
  for (const std::uint32_t p : {2U, 5U, 101U}) {
    const TLucasResidues lucas(p);
    const std::uint64_t first = 999999999999999000ULL;
    std::vector<TCellCount> rows(p, 0);
    for (std::uint64_t n = first; n < first + 100; ++n) {
      lucas.AddEntries(n, 0, n, rows);
      std::vector<TCellCount> part(p, 0);
      const std::uint64_t a = n / 3;
      const std::uint64_t b = n / 3 + 123456789;
      lucas.AddEntries(n, a, b, part);
      TCellCount nonZero = 0;
      for (std::size_t r = 1; r < p; ++r) nonZero += part[r];
      ASSERT_EQ(nonZero, NonZeroInRowUpTo(p, n, b) - NonZeroInRowUpTo(p, n, a - 1)) << p << " " << n;
      ASSERT_EQ(part[0] + nonZero, TCellCount{b - a + 1});
    }
    const std::vector<TCellCount> upper = ResidueCountsInRows(p, first + 100);
    const std::vector<TCellCount> lower = ResidueCountsInRows(p, first);
    for (std::size_t r = 0; r < p; ++r) EXPECT_EQ(rows[r], upper[r] - lower[r]) << "p " << p << " residue " << r;
  }
}

// Part of the rows, each row's own span of entries, on threads, as the plain loop counts them.
TEST_P(RowByRowCounts, OverSpansOfRowsAgreeWithThePlainLoop) {
  const TRule r = GetParam();
  const int firstRow = 1100;
  const int lastRow = 1700;
  const auto spanOf = [](int n) { return TEntrySpan{n / 2 - 300 + n % 3, n / 2 + 170}; };
  TPlainRows plain;
  plain.Start(lastRow + 1);
  std::map<std::int32_t, std::uint64_t> expected;
  for (int n = 1; n <= lastRow; ++n) {
    plain.Advance(n, r.K, r.L, r.M, r.Modulus, r.Lock);
    if (n < firstRow) continue;
    const TEntrySpan s = spanOf(n);
    for (std::int64_t k = s.First; k <= s.Last; ++k) ++expected[plain.Row()[static_cast<std::size_t>(k)]];
  }
  TWorkers workers(4);
  const TValueCounts counts = CountRowByRowIn(r.K, r.L, r.M, r.Modulus, r.Lock, firstRow, lastRow, spanOf, &workers);
  TCellCount total = 0;
  for (const auto& [value, cells] : expected) {
    EXPECT_EQ(counts.Of(value), cells) << "value " << value;
    total += cells;
  }
  EXPECT_EQ(counts.Total(), total);
  // Spans past the row's ends are clipped to it; row 0 counts as 1.
  const TValueCounts clipped =
      CountRowByRowIn(r.K, r.L, r.M, r.Modulus, r.Lock, 0, 40, [](int n) { return TEntrySpan{-5, n + 9}; }, nullptr);
  EXPECT_EQ(clipped, CountRowByRow(r.K, r.L, r.M, r.Modulus, r.Lock, 41, nullptr));
}
