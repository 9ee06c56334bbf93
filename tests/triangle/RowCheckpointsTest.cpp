// The rows of a rule kept at checkpoints (TRowCheckpoints) and computed from
// them (TCheckpointedRows), on one thread and on several: every row reached,
// going down, back up and from a checkpoint, equals the plain row loop's
// from row 0; the kept rows stay within their memory bound; a computation
// stopped part way goes on exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/PlainRows.h"
#include "triangle/CheckpointedRows.h"
#include "triangle/RowCheckpoints.h"
#include "triangle/Workers.h"

namespace {

struct TCheckpointCase {
  const char* Name;
  TRowRule Rule;
  bool LockOnes;
};

std::ostream& operator<<(std::ostream& out, const TCheckpointCase& c) { return out << c.Name; }

// The rows asked for, in an order that goes down, back up above checkpoints,
// to row 0 and to the last row.
const std::vector<std::uint64_t> kVisits{4100, 300, 5999, 256, 257, 2047, 0, 5000, 4100, 1, 5999, 3333};
constexpr std::uint64_t kLastRow = 5999;
constexpr std::uint64_t kSpacing = 256;

// The plain loop's rows at the rows visited, from row 0 in one pass.
std::map<std::uint64_t, std::vector<std::int32_t>> PlainRowsAt(const TCheckpointCase& c) {
  std::vector<std::uint64_t> wanted = kVisits;
  std::sort(wanted.begin(), wanted.end());
  std::map<std::uint64_t, std::vector<std::int32_t>> rows;
  TPlainRows plain;
  plain.Start(static_cast<int>(kLastRow) + 1);
  std::uint64_t n = 0;
  for (const std::uint64_t to : wanted) {
    while (n < to) {
      ++n;
      plain.Advance(static_cast<int>(n), c.Rule.K, c.Rule.L, c.Rule.M, c.Rule.Modulus, c.LockOnes);
    }
    rows[to].assign(plain.Row().begin(), plain.Row().end());
  }
  return rows;
}

class CheckpointedRowsExact : public testing::TestWithParam<TCheckpointCase> {};

TEST_P(CheckpointedRowsExact, EveryRowReachedEqualsThePlainLoop) {
  const TCheckpointCase& c = GetParam();
  const auto expected = PlainRowsAt(c);
  for (const int threads : {0, 3}) {
    std::unique_ptr<TWorkers> workers = threads > 0 ? std::make_unique<TWorkers>(threads) : nullptr;
    TCheckpointedRows rows(c.Rule, c.LockOnes, kLastRow, TRowCheckpoints::kDefaultMaxBytes, kSpacing);
    std::uint64_t deepest = 0;
    for (const std::uint64_t n : kVisits) {
      // Above the rows reached, the computation starts from the kept row
      // nearest above n, not from row 0.
      if (rows.Started() && n < rows.Row()) {
        EXPECT_EQ(rows.StartFor(n), std::min(n, deepest) / kSpacing * kSpacing) << "row " << n;
      }
      // Only the rows from there are computed.
      const std::uint64_t from = rows.StartFor(n);
      const std::uint64_t before = rows.RowsComputed();
      ASSERT_TRUE(rows.MoveTo(n, workers.get()));
      ASSERT_EQ(rows.Row(), n);
      EXPECT_EQ(rows.RowsComputed() - before, n - from) << "row " << n;
      const std::vector<std::int32_t> got(rows.CurrentRow().begin(), rows.CurrentRow().end());
      ASSERT_EQ(got, expected.at(n)) << "row " << n << " on " << threads << " threads";
      deepest = std::max(deepest, n);
    }
    EXPECT_EQ(rows.Checkpoints().Count(), kLastRow / kSpacing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckpointedRowsExact,
    testing::Values(
        // Entries 0 and 1: kept one bit each.
        TCheckpointCase{"PascalModTwo", {1, 1, 0, 2}, false},
        TCheckpointCase{"ParityWithOffset", {1, 1, 1, 2}, false},
        // 16-bit entries, negative ones among them.
        TCheckpointCase{"LargestModulus", {1, 1, 0, 10000}, false},
        TCheckpointCase{"NegativeRemainders", {-3, 5, -7, 9973}, false},
        TCheckpointCase{"LockOnes", {3, 5, 2, 7}, true},
        TCheckpointCase{"ModulusOne", {2, 3, 1, 1}, false},
        // Remainders past 16 bits: kept as 32-bit entries.
        TCheckpointCase{"WideModulus", {7, 11, 3, 1000003}, false},
        TCheckpointCase{"WrappingCoefficients", {2147483647, -2147483647 - 1, 12345, 65537}, true}),
    [](const testing::TestParamInfo<TCheckpointCase>& info) { return std::string(info.param.Name); });

// A bound too small for every fourth row's entries: the spacing doubles as
// the rows go down, the kept rows never pass the bound, and rows computed
// from the thinned checkpoints are still exact.
TEST(RowCheckpoints, StayWithinTheirBoundByThinning) {
  const TCheckpointCase c{"bound", {3, 5, 2, 9973}, false};
  constexpr std::size_t kBound = 40000;  // bytes; row 5999 alone takes 12000
  TCheckpointedRows rows(c.Rule, c.LockOnes, kLastRow, kBound, 16);
  const auto expected = PlainRowsAt(c);
  for (const std::uint64_t n : kVisits) {
    ASSERT_TRUE(rows.MoveTo(n, nullptr));
    EXPECT_LE(rows.Checkpoints().Bytes(), kBound) << "row " << n;
    EXPECT_EQ(rows.StartFor(n > 0 ? n - 1 : 0) % rows.Checkpoints().Spacing(), 0U);
    const std::vector<std::int32_t> got(rows.CurrentRow().begin(), rows.CurrentRow().end());
    ASSERT_EQ(got, expected.at(n)) << "row " << n;
  }
  // Rows to 5999 of 16-bit entries (2 (n + 1) bytes each) in 40000 bytes:
  // every 512th row would take 2 (512 (1 + ... + 11) + 11) = 67606 bytes,
  // every 1024th 2 (1024 (1 + ... + 5) + 5) = 30730, so the spacing ends at 1024.
  EXPECT_EQ(rows.Checkpoints().Spacing(), 1024U);
  EXPECT_GT(rows.Checkpoints().Count(), 0U);
  // One row larger than the whole bound is not kept.
  TRowCheckpoints tiny(100, 16);
  const std::vector<std::int32_t> row(200, 5);
  tiny.Keep(16, row);
  EXPECT_EQ(tiny.Count(), 0U);
  EXPECT_EQ(tiny.Bytes(), 0U);
}

// Kept rows come back as they went in, in each of the forms they are kept in.
TEST(RowCheckpoints, NearestGivesTheKeptRowAtOrAbove) {
  TRowCheckpoints kept(1 << 20, 4);
  const std::vector<std::int32_t> bits{1, 0, 1, 1, 0, 0, 0, 1, 1};
  std::vector<std::int32_t> wide(13);
  std::vector<std::int32_t> narrow(17);
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::int32_t>(i * 1000003) - 4000000;
  for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<std::int32_t>(i) * 7 - 60;
  EXPECT_FALSE(kept.Wants(0));
  EXPECT_FALSE(kept.Wants(6));
  kept.Keep(8, bits);
  kept.Keep(12, wide);
  kept.Keep(16, narrow);
  EXPECT_FALSE(kept.Wants(12));
  EXPECT_EQ(kept.Bytes(), 2U + 13 * 4 + 17 * 2);
  std::uint64_t row = 0;
  std::vector<std::int32_t> entries;
  EXPECT_FALSE(kept.Nearest(7, row, entries));
  ASSERT_TRUE(kept.Nearest(8, row, entries));
  EXPECT_EQ(row, 8U);
  EXPECT_EQ(entries, bits);
  ASSERT_TRUE(kept.Nearest(15, row, entries));
  EXPECT_EQ(row, 12U);
  EXPECT_EQ(entries, wide);
  ASSERT_TRUE(kept.Nearest(1000, row, entries));
  EXPECT_EQ(row, 16U);
  EXPECT_EQ(entries, narrow);
}

// Stopped between blocks, the rows are left at a row on the way, and the
// next request goes on from there (or a checkpoint) to the exact rows.
TEST(CheckpointedRows, StoppedComputationGoesOnExactly) {
  const TCheckpointCase c{"stop", {2, 3, 1, 97}, false};
  const auto expected = PlainRowsAt(c);
  TWorkers workers(3);
  TCheckpointedRows rows(c.Rule, c.LockOnes, kLastRow, TRowCheckpoints::kDefaultMaxBytes, kSpacing);
  std::vector<std::uint64_t> seen;
  ASSERT_FALSE(rows.MoveTo(5999, &workers, [&](std::uint64_t row) {
    seen.push_back(row);
    return seen.size() < 4;
  }));
  ASSERT_EQ(seen.size(), 4U);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(rows.Row(), seen.back());
  EXPECT_LT(rows.Row(), 5999U);
  EXPECT_EQ(rows.StartFor(5999), rows.Row());
  ASSERT_TRUE(rows.MoveTo(5999, &workers));
  const std::vector<std::int32_t> got(rows.CurrentRow().begin(), rows.CurrentRow().end());
  EXPECT_EQ(got, expected.at(5999));
}

}  // namespace
