// The row by row count on rows long enough to be split into many stretches
// (each counted on the thread that computed it), at 1, 2, 3 and 7 threads:
// against number theory for binomials under a prime (bits, 16-bit entries)
// and against the plain loop for rules held as 32-bit entries and for spans
// of rows; the residues of whole rows under a prime on threads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/PlainRows.h"
#include "triangle/CellCounts.h"
#include "triangle/Workers.h"

namespace {

class RowByRowOnStretches : public testing::TestWithParam<int> {};

TValueCounts FromResidues(std::uint32_t p, const std::vector<TCellCount>& residues) {
  TValueCounts counts(static_cast<std::int32_t>(p));
  for (std::uint32_t r = 0; r < p; ++r) counts.Add(static_cast<std::int32_t>(r), residues[r]);
  return counts;
}

// Rows of bits (mod 2) and of 16-bit entries (mod 3, mod 101) as Lucas counts them.
TEST_P(RowByRowOnStretches, BinomialsUnderAPrimeAgreeWithLucas) {
  TWorkers workers(GetParam());
  for (const auto& [p, rows] : {std::pair{2U, 40000}, std::pair{3U, 6000}, std::pair{101U, 5000}}) {
    const TValueCounts counts = CountRowByRow(1, 1, 0, static_cast<std::int32_t>(p), false, rows, &workers);
    EXPECT_EQ(counts, FromResidues(p, ResidueCountsInRows(p, static_cast<std::uint64_t>(rows)))) << "mod " << p;
  }
}

// 32-bit entries and a locked edge, every entry and a span of each row.
constexpr std::int32_t kK = 123457, kL = -98765, kM = 11, kModulus = 9999;
constexpr int kRows = 5000;
constexpr int kFirstRow = 3500;
TEntrySpan SpanOf(int n) { return TEntrySpan{n / 3 - 7, n - n / 5}; }

// By value + kModulus - 1, of every entry and of the spans: by the plain loop, once.
struct TPlainCounts {
  std::vector<std::uint64_t> All = std::vector<std::uint64_t>(2 * kModulus, 0);
  std::vector<std::uint64_t> Spans = std::vector<std::uint64_t>(2 * kModulus, 0);
};
const TPlainCounts& PlainCountsOfTheWrappingRule() {
  static const TPlainCounts counts = [] {
    TPlainCounts c;
    TPlainRows plain;
    plain.Start(kRows);
    c.All[1 + kModulus - 1] = 1;
    for (int n = 1; n < kRows; ++n) {
      plain.Advance(n, kK, kL, kM, kModulus, true);
      const auto row = plain.Row();
      for (int k = 0; k <= n; ++k) ++c.All[static_cast<std::size_t>(row[static_cast<std::size_t>(k)] + kModulus - 1)];
      if (n < kFirstRow) continue;
      const TEntrySpan s = SpanOf(n);
      for (std::int64_t k = s.First; k <= s.Last; ++k) {
        ++c.Spans[static_cast<std::size_t>(row[static_cast<std::size_t>(k)] + kModulus - 1)];
      }
    }
    return c;
  }();
  return counts;
}

TEST_P(RowByRowOnStretches, WrappingRulesAgreeWithThePlainLoop) {
  TWorkers workers(GetParam());
  const TPlainCounts& plain = PlainCountsOfTheWrappingRule();
  const auto expect = [](const TValueCounts& counts, const std::vector<std::uint64_t>& plainCounts) {
    TCellCount total = 0;
    for (std::int32_t v = -(kModulus - 1); v < kModulus; ++v) {
      const std::uint64_t cells = plainCounts[static_cast<std::size_t>(v + kModulus - 1)];
      ASSERT_EQ(counts.Of(v), cells) << "value " << v;
      total += cells;
    }
    EXPECT_EQ(counts.Total(), total);
  };
  expect(CountRowByRow(kK, kL, kM, kModulus, true, kRows, &workers), plain.All);
  expect(CountRowByRowIn(kK, kL, kM, kModulus, true, kFirstRow, kRows - 1, SpanOf, &workers), plain.Spans);
}

// Residues of whole rows under a prime large enough for the digit rows'
// convolutions to be split between threads, against Pascal's rule mod p.
TEST_P(RowByRowOnStretches, ResiduesOfWholeRowsAgreeWithPascalsRule) {
  TWorkers workers(GetParam());
  constexpr std::uint32_t p = 1009;
  const std::uint64_t first = 1500;
  const std::uint64_t last = 3 * p + 77;  // two digits in base p
  std::vector<std::uint32_t> row(last + 2, 0);
  row[0] = 1;
  std::vector<TCellCount> all(p, 0);
  std::vector<TCellCount> range(p, 0);
  for (std::uint64_t n = 0; n <= last; ++n) {
    for (std::uint64_t k = n; k > 0 && n > 0; --k) row[k] = (row[k] + row[k - 1]) % p;
    for (std::uint64_t k = 0; k <= n; ++k) {
      ++all[row[k]];
      if (n >= first) ++range[row[k]];
    }
  }
  EXPECT_EQ(ResidueCountsInRows(p, last + 1, &workers), all);
  EXPECT_EQ(ResidueCountsInRowRange(p, first, last, &workers), range);
}

// Short ranges of deep rows, whose bounds share their top digits (or do not),
// against each row's residues summed one by one through Lucas' theorem.
TEST_P(RowByRowOnStretches, ResiduesOfShortDeepRangesAgreeWithTheRowsSummed) {
  TWorkers workers(GetParam());
  struct TCase {
    const char* Shows;
    std::uint32_t P;
    std::uint64_t First, Last;
  };
  constexpr std::uint64_t p = 1009;
  const TCase cases[] = {
      {"one deep row", 1009, 3 * p * p * p + 5 * p + 7, 3 * p * p * p + 5 * p + 7},
      {"within the lowest digit", 1009, p * p * p + 10, p * p * p + 20},
      {"across a carry into the third digit", 1009, p * p - 5, p * p + 4},
      {"across a carry into a new top digit", 1009, p * p * p - 3, p * p * p + 2},
      {"across a carry of the lowest digit only", 1009, 7 * p * p + 3 * p - 4, 7 * p * p + 3 * p + 3},
      {"from row 0", 1009, 0, 9},
      {"the lowest digit from 0 to its top", 1009, 5 * p * p, 5 * p * p + p - 1},
      {"prime 2, across carries", 2, (std::uint64_t{1} << 40) - 6, (std::uint64_t{1} << 40) + 5},
      {"prime 3, one row", 3, 1000000000000000ULL, 1000000000000000ULL},
  };
  for (const TCase& c : cases) {
    const TLucasResidues lucas(c.P);
    std::vector<TCellCount> expected(c.P, 0);
    for (std::uint64_t n = c.First; n <= c.Last; ++n) lucas.AddEntries(n, 0, n, expected);
    EXPECT_EQ(ResidueCountsInRowRange(c.P, c.First, c.Last, &workers), expected) << c.Shows;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, RowByRowOnStretches, testing::Values(1, 2, 3, 7),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

}  // namespace
