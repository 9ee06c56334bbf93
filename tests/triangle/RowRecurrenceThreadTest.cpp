// TRowRecurrence on several threads: AdvanceRows, blocks of rows computed by
// stretches of entries with their halos, against the plain row loop and
// against the same engine stepped by single Advance calls on one thread.
// Rules small, huge, negative and extreme; moduli 1, 2, 2^k, primes, 97, 9973,
// 10000 and random; Lock Ones on, off and random; thread counts 1, 2, 3 and
// the hardware's; stretches as narrow as one entry, counts that do not
// divide the rows, blocks that cross a change of form or of kernel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/PlainRows.h"
#include "tests/support/RandomRule.h"
#include "triangle/RowDriver.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

using TValues = std::vector<std::int32_t>;

struct TRule {
  std::int32_t K, L, M, m;
};

std::string Describe(const TRule& c) {
  return "K=" + std::to_string(c.K) + " L=" + std::to_string(c.L) + " M=" + std::to_string(c.M) +
         " m=" + std::to_string(c.m);
}

TRule RandomRule(std::mt19937& rng) {
  const TRandomRule r = DrawRandomRule(rng, {1, 2, 3, 5, 97, 9973, 10000, 32768}, 4);
  return {r.K, r.L, r.M, r.m};
}

int HardwareThreads() { return static_cast<int>(std::max(1U, std::thread::hardware_concurrency())); }

// How the rows are split: the measured defaults, or stretches down to one
// entry in odd counts, so that short rows already take every path.
std::vector<TRowRecurrence::TSplit> Splits(std::mt19937& rng) {
  return {TRowRecurrence::TSplit{},
          TRowRecurrence::TSplit{1, 1, 0},
          TRowRecurrence::TSplit{1, 1, std::uniform_int_distribution<int>(2, 17)(rng)},
          TRowRecurrence::TSplit{std::uniform_int_distribution<int>(1, 300)(rng), 1, 0}};
}

// The multi-row engine, a one-thread engine stepped row by row and the plain
// loop, driven over the same rows in chunks of random lengths.
class TThreeWays {
 public:
  TThreeWays(TWorkers& workers, TRowRecurrence::TSplit split, int range, std::vector<int> samples)
      : range_(range), samples_(std::move(samples)) {
    blocked_.UseWorkers(&workers, split);
    if (samples_.empty()) {
      blocked_.Start(range);
      single_.Start(range);
    } else {
      blocked_.Start(range, samples_);
      single_.Start(range, samples_);
    }
    plain_.Start(range);
  }

  int Row() const { return single_.RowIndex(); }

  // Rows Row()+1 ... Row()+locks.size() with `rule`, compared row by row.
  void Advance(const TRule& c, const std::vector<std::uint8_t>& locks, bool withSampleRows) {
    const int first = Row() + 1;
    std::vector<std::int32_t> sampleRows(withSampleRows ? locks.size() * samples_.size() : 0, -7777777);
    blocked_.AdvanceRows(first, locks, c.K, c.L, c.M, c.m, sampleRows);
    for (std::size_t r = 0; r < locks.size(); ++r) {
      const int n = first + static_cast<int>(r);
      single_.Advance(n, c.K, c.L, c.M, c.m, locks[r] != 0);
      plain_.Advance(n, c.K, c.L, c.M, c.m, locks[r] != 0);
      if (!withSampleRows) continue;
      const auto plain = plain_.Row();
      for (std::size_t j = 0; j < samples_.size() && samples_[j] <= n; ++j) {
        ASSERT_EQ(sampleRows[r * samples_.size() + j], plain[static_cast<std::size_t>(samples_[j])])
            << "sample " << samples_[j] << " of row " << n << ", " << Describe(c);
      }
    }
    CompareCurrent(c);
  }

 private:
  void CompareCurrent(const TRule& c) {
    const int n = Row();
    const std::string where = "row " + std::to_string(n) + ", " + Describe(c);
    ASSERT_EQ(blocked_.RowIndex(), n) << where;
    ASSERT_EQ(blocked_.Form(), single_.Form()) << where;
    const auto plain = plain_.Row();
    if (samples_.empty()) {
      const auto row = blocked_.Row();
      ASSERT_EQ(TValues(row.begin(), row.end()), TValues(plain.begin(), plain.end())) << where;
    } else {
      const auto got = blocked_.SampleValues();
      const auto want = single_.SampleValues();
      ASSERT_EQ(TValues(got.begin(), got.end()), TValues(want.begin(), want.end())) << where;
      for (std::size_t j = 0; j < got.size(); ++j) ASSERT_EQ(got[j], plain[static_cast<std::size_t>(samples_[j])]) << where;
    }
    // The held forms read as the single steps leave them, bits past the row 0.
    if (blocked_.Form() == TRowRecurrence::TForm::Bits) {
      const auto a = blocked_.Bits();
      const auto b = single_.Bits();
      ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << where;
    }
    if (blocked_.Form() == TRowRecurrence::TForm::Int16) {
      const auto a = blocked_.Row16();
      const auto b = single_.Row16();
      ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << where;
    }
    for (const int i : {0, n / 2, n, std::min(n + 1, range_)}) {
      ASSERT_EQ(blocked_.Value(i), i <= n ? plain[static_cast<std::size_t>(i)] : 0) << "Value(" << i << "), " << where;
    }
  }

  int range_;
  std::vector<int> samples_;
  TRowRecurrence blocked_;
  TRowRecurrence single_;
  TPlainRows plain_;
};

std::vector<std::uint8_t> Locks(std::mt19937& rng, int count, int kind) {
  std::vector<std::uint8_t> locks(static_cast<std::size_t>(count));
  std::bernoulli_distribution flip(0.3);
  for (auto& l : locks) l = kind == 0 ? 0 : kind == 1 ? 1 : flip(rng) ? 1 : 0;
  return locks;
}

class RowRecurrenceThreads : public ::testing::TestWithParam<int> {};

TEST_P(RowRecurrenceThreads, RandomRulesInChunksOfRows) {
  TWorkers workers(GetParam());
  std::mt19937 rng(static_cast<unsigned>(1000 + GetParam()));
  for (int trial = 0; trial < 60; ++trial) {
    const TRule c = RandomRule(rng);
    const int range = std::vector<int>{2, 3, 70, 300, 700, 1300}[static_cast<std::size_t>(trial % 6)];
    std::vector<int> samples;
    if (trial % 3 == 1) {
      for (int j = 0; j < 1 + trial % 5; ++j) samples.push_back(std::uniform_int_distribution<int>(0, range - 1)(rng));
      std::sort(samples.begin(), samples.end());
      samples.erase(std::unique(samples.begin(), samples.end()), samples.end());
    }
    const auto splits = Splits(rng);
    const auto split = splits[static_cast<std::size_t>(trial) % splits.size()];
    SCOPED_TRACE(Describe(c) + " range " + std::to_string(range) + " tiles " + std::to_string(split.Tiles) +
                 " width " + std::to_string(split.MinTileElements));
    TThreeWays engines(workers, split, range, samples);
    while (engines.Row() < range - 1) {
      const int left = range - 1 - engines.Row();
      const int count = std::min(left, std::uniform_int_distribution<int>(1, trial % 2 == 0 ? 300 : 40)(rng));
      engines.Advance(c, Locks(rng, count, trial % 4), !samples.empty());
      if (HasFatalFailure()) return;
    }
  }
}

// Changes of form within a block of rows of one rule, and between calls with
// other rules: bits, 16-bit, 32-bit, an edge alone, binomials read directly.
TEST_P(RowRecurrenceThreads, BlocksAcrossChangesOfFormAndKernel) {
  TWorkers workers(GetParam());
  std::mt19937 rng(static_cast<unsigned>(77 + GetParam()));
  const std::vector<TRule> pool{{1, 1, 0, 2},       {1, 1, 0, 3},     {1, 1, 0, 9973},  {3, -2, 5, 9973},
                                {1, 1, 1, 2},       {7, 7, 0, 1},     {kIntMax, 3, -1, 1000},
                                {3, 5, 1, 97},      {1, 1, 0, 10000}, {-1, 1, 0, 5},
                                // 16-bit sums, then 2^20, then 32-bit: three kernels, two forms
                                {200, 200, 0, 30000}, {kIntMin, kIntMin, kIntMin, 2}};
  for (int trial = 0; trial < 24; ++trial) {
    const int range = 600;
    const auto splits = Splits(rng);
    const std::vector<int> samples = trial % 3 == 0 ? std::vector<int>{0, 5, 299, 599} : std::vector<int>{};
    TThreeWays engines(workers, splits[static_cast<std::size_t>(trial) % splits.size()], range, samples);
    while (engines.Row() < range - 1) {
      const TRule c = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
      const int count = std::min(range - 1 - engines.Row(), std::uniform_int_distribution<int>(1, 260)(rng));
      engines.Advance(c, Locks(rng, count, trial % 3 + (trial / 3) % 2), !samples.empty());
      if (HasFatalFailure()) return;
    }
  }
}

// Rows long enough for the measured defaults to split them: the rules the
// engine is used for without a closed form.
TEST_P(RowRecurrenceThreads, LongRowsOnTheDefaultSplit) {
  TWorkers workers(GetParam());
  std::mt19937 rng(5);
  for (const TRule& c : {TRule{3, 5, 1, 97}, TRule{1, 1, 1, 10000}, TRule{1, 1, 0, 2}, TRule{1, 1, 0, 9973},
                         TRule{kIntMax, 3, 1, 10000}}) {
    const int range = 9000;
    TThreeWays engines(workers, {}, range, {});
    while (engines.Row() < range - 1) {
      const int count = std::min(range - 1 - engines.Row(), std::uniform_int_distribution<int>(1, 1500)(rng));
      engines.Advance(c, Locks(rng, count, 2), false);
      if (HasFatalFailure()) return;
    }
  }
}

// Rows long enough for the longest blocks between two meetings of the
// threads (and blocks that do not divide the rows asked for): resumed deep
// down from a random row, against the plain loop from the same row; bits,
// 16-bit and 32-bit rows, random Lock Ones, thread counts 2, 3 and the
// hardware's.
TEST(RowRecurrenceThreads, LongestBlocksOnLongRowsAgreeWithThePlainLoop) {
  constexpr int kFirst = 66000;
  constexpr int kRange = kFirst + 1200;
  std::mt19937 rng(11);
  for (const TRule& c : {TRule{3, 5, 1, 97}, TRule{123457, -98765, 11, 9999}, TRule{1, 1, 0, 2}}) {
    TValues start(static_cast<std::size_t>(kFirst) + 1);
    for (std::int32_t& v : start) v = std::uniform_int_distribution<std::int32_t>(0, c.m - 1)(rng);
    // Two calls: a block of the most rows and a few more, then a short one.
    const std::vector<std::vector<std::uint8_t>> locks{Locks(rng, 1030, 2), Locks(rng, 70, 2)};
    std::vector<TValues> expected;
    TValues cur(static_cast<std::size_t>(kRange) + 1, 0);
    std::copy(start.begin(), start.end(), cur.begin());
    TValues next = cur;
    int n = kFirst;
    for (const auto& callLocks : locks) {
      for (const std::uint8_t lock : callLocks) {
        ++n;
        next[0] = lock != 0 ? 1 : NextEntry(c.K, c.L, c.M, c.m, 0, cur[0]);
        for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) next[i] = NextEntry(c.K, c.L, c.M, c.m, cur[i - 1], cur[i]);
        std::swap(cur, next);
      }
      expected.emplace_back(cur.begin(), cur.begin() + n + 1);
    }
    for (const int threads : {2, 3, HardwareThreads()}) {
      TWorkers workers(threads);
      TRowRecurrence engine;
      engine.UseWorkers(&workers);
      engine.Resume(kRange, {}, kFirst, start);
      int row = kFirst + 1;
      for (std::size_t call = 0; call < locks.size(); ++call) {
        engine.AdvanceRows(row, locks[call], c.K, c.L, c.M, c.m);
        row += static_cast<int>(locks[call].size());
        const auto got = engine.Row();
        ASSERT_TRUE(std::equal(got.begin(), got.end(), expected[call].begin(), expected[call].end()))
            << Describe(c) << " on " << threads << " threads, row " << engine.RowIndex();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, RowRecurrenceThreads, ::testing::Values(1, 2, 3, HardwareThreads()),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

TEST(RowRecurrenceThreads, RefusesRowsOutOfOrderOrPastTheRange) {
  TWorkers workers(2);
  TRowRecurrence engine;
  engine.UseWorkers(&workers);
  engine.Start(10);
  const std::vector<std::uint8_t> three(3, 0);
  EXPECT_THROW(engine.AdvanceRows(2, three, 1, 1, 0, 2), std::logic_error);
  engine.AdvanceRows(1, three, 1, 1, 0, 2);
  EXPECT_THROW(engine.AdvanceRows(4, std::vector<std::uint8_t>(7, 0), 1, 1, 0, 2), std::logic_error);  // row 10
  std::vector<std::int32_t> values(3);
  EXPECT_THROW(engine.AdvanceRows(4, three, 1, 1, 0, 2, values), std::invalid_argument);  // no samples
  engine.AdvanceRows(4, std::vector<std::uint8_t>(5, 0), 1, 1, 0, 2);
  EXPECT_EQ(engine.RowIndex(), 8);
}

// AdvanceRows with a visitor: the stretches of each row, put together, are
// the row the plain loop gives, each element handed over once, the entry
// stretches split at multiples of 64; for bits, 16-bit and 32-bit rows,
// with and without Lock Ones, rows long enough to be split between threads.
TEST_P(RowRecurrenceThreads, VisitedStretchesMakeUpEachRow) {
  const TRule rules[] = {{1, 1, 0, 2}, {1, 1, 0, 9973}, {3, 5, 1, 97}, {-2, 3, -1, 11}, {7, -3, 5, 40000}};
  TWorkers workers(GetParam());
  constexpr int kRange = 6000;
  for (const TRule& c : rules) {
    for (const bool lock : {false, true}) {
      TRowRecurrence engine;
      engine.UseWorkers(&workers, {256, 1024, 0});
      engine.Start(kRange);
      TPlainRows plain;
      plain.Start(kRange);
      const int first = 4000;
      for (int n = 1; n < first; ++n) engine.Advance(n, c.K, c.L, c.M, c.m, lock);
      const int rows = 300;
      std::vector<TValues> seen(rows);
      std::vector<std::vector<int>> times(rows);
      for (int r = 0; r < rows; ++r) {
        seen[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(first + r) + 1, -1);
        times[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(first + r) + 1, 0);
      }
      std::mutex mutex;
      bool aligned = true;
      const std::vector<std::uint8_t> locks(rows, lock ? 1 : 0);
      engine.AdvanceRows(first, locks, c.K, c.L, c.M, c.m, [&](const TRowRecurrence::TStretch& s) {
        const std::lock_guard<std::mutex> hold(mutex);
        const auto r = static_cast<std::size_t>(s.Row - first);
        const bool bits = s.Form == TRowRecurrence::TForm::Bits;
        if (!bits && s.From % 64 != 0) aligned = false;
        for (int e = s.From; e < s.To; ++e) {
          for (int i = bits ? 64 * e : e; i < (bits ? 64 * e + 64 : e + 1) && i <= s.Row; ++i) {
            const int k = i - (bits ? 64 * s.From : s.From);
            const std::int32_t v = bits ? static_cast<std::int32_t>(s.Words()[k / 64] >> (k % 64) & 1U)
                                 : s.Form == TRowRecurrence::TForm::Int16 ? s.Entries16()[k]
                                                                          : s.Entries32()[k];
            seen[r][static_cast<std::size_t>(i)] = v;
            ++times[r][static_cast<std::size_t>(i)];
          }
        }
      });
      EXPECT_TRUE(aligned) << Describe(c);
      for (int n = 1; n < first; ++n) plain.Advance(n, c.K, c.L, c.M, c.m, lock);
      for (int r = 0; r < rows; ++r) {
        plain.Advance(first + r, c.K, c.L, c.M, c.m, lock);
        const auto i = static_cast<std::size_t>(r);
        const TValues expected(plain.Row().begin(), plain.Row().begin() + first + r + 1);
        ASSERT_EQ(seen[i], expected) << Describe(c) << " row " << first + r << (lock ? " locked" : "");
        ASSERT_EQ(std::count(times[i].begin(), times[i].end(), 1), first + r + 1) << Describe(c);
      }
    }
  }
}

// The row driver of the shaded pictures: blocks of visited rows between
// single rows moved to, Lock Ones changing from block to block, every row
// as the plain loop gives it, and the driver's row where the blocks end.
TEST_P(RowRecurrenceThreads, DriverVisitsBlocksOfRowsBetweenSingleRows) {
  const TRule rules[] = {{1, 1, 0, 2}, {1, 1, 0, 9973}, {3, 5, 1, 97}, {-2, 3, -1, 11}};
  TWorkers workers(GetParam());
  constexpr int kRange = 3000;
  for (const TRule& c : rules) {
    TRowDriver driver;
    driver.UseWorkers(&workers, {256, 1024, 0});
    driver.Start({c.K, c.L, c.M, c.m}, kRange, {}, TRowSource::RowByRow);
    TPlainRows plain;
    plain.Start(kRange);
    std::mt19937 random(static_cast<unsigned>(c.m));
    std::vector<TValues> seen;
    std::mutex mutex;
    int n = 0;
    while (n < kRange - 1) {
      const bool lock = random() % 2 == 0;
      if (random() % 3 == 0) {
        driver.MoveTo(++n, lock);
        plain.Advance(n, c.K, c.L, c.M, c.m, lock);
        ASSERT_EQ(TValues(driver.Recurrence().Row().begin(), driver.Recurrence().Row().end()),
                  TValues(plain.Row().begin(), plain.Row().end()))
            << Describe(c) << " row " << n;
        continue;
      }
      const int rows = std::min(kRange - 1 - n, 1 + static_cast<int>(random() % 150));
      const std::vector<std::uint8_t> locks(static_cast<std::size_t>(rows), lock ? 1 : 0);
      seen.assign(static_cast<std::size_t>(rows), {});
      for (int r = 0; r < rows; ++r) seen[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(n + r + 2), -1);
      const int first = n + 1;
      driver.VisitRows(locks, [&](const TRowRecurrence::TStretch& s) {
        const std::lock_guard<std::mutex> hold(mutex);
        const bool bits = s.Form == TRowRecurrence::TForm::Bits;
        TValues& row = seen[static_cast<std::size_t>(s.Row - first)];
        for (int e = s.From; e < s.To; ++e) {
          for (int i = bits ? 64 * e : e; i < (bits ? 64 * e + 64 : e + 1) && i <= s.Row; ++i) {
            const int k = i - (bits ? 64 * s.From : s.From);
            row[static_cast<std::size_t>(i)] = bits ? static_cast<std::int32_t>(s.Words()[k / 64] >> (k % 64) & 1U)
                                               : s.Form == TRowRecurrence::TForm::Int16 ? s.Entries16()[k]
                                                                                        : s.Entries32()[k];
          }
        }
      });
      for (int r = 0; r < rows; ++r) {
        plain.Advance(first + r, c.K, c.L, c.M, c.m, lock);
        ASSERT_EQ(seen[static_cast<std::size_t>(r)], TValues(plain.Row().begin(), plain.Row().end()))
            << Describe(c) << " row " << first + r << (lock ? " locked" : "");
      }
      n += rows;
      ASSERT_EQ(driver.Row(), n);
    }
  }
}

TEST(RowDriver, VisitsRowsOnlyWhenTheyAreComputedInFull) {
  const std::vector<std::uint8_t> locks(3, 0);
  const auto visit = [](const TRowRecurrence::TStretch&) {};
  TRowDriver direct;
  direct.Start({1, 1, 0, 10}, 100, {}, TRowSource::Best);  // binomials: read from n and k
  EXPECT_THROW(direct.VisitRows(locks, visit), std::logic_error);
  TRowDriver sampled;
  const int samples[] = {0, 5};
  sampled.Start({3, 5, 1, 97}, 100, samples, TRowSource::RowByRow);
  EXPECT_THROW(sampled.VisitRows(locks, visit), std::logic_error);
  TRowDriver whole;
  whole.Start({3, 5, 1, 97}, 4, {}, TRowSource::RowByRow);
  EXPECT_THROW(whole.VisitRows(std::vector<std::uint8_t>(4, 0), visit), std::logic_error);  // past row 3
  whole.VisitRows(locks, visit);
  EXPECT_EQ(whole.Row(), 3);
}

// With a layout, the caller's split holds (each thread computes its own
// elements of the block's last row and hands on the rows), and each visit
// holds exact entries from its stretch less the margin and the rows still to
// come; the entries it reads there agree with the plain row loop.
TEST_P(RowRecurrenceThreads, StretchesLaidOutByTheCallerReadLeftOfTheirOwn) {
  const TRule rules[] = {{1, 1, 0, 2}, {-1, 3, 0, 2}, {3, 5, 1, 97}};
  TWorkers workers(GetParam());
  constexpr int kRange = 6000;
  for (const TRule& c : rules) {
    for (const int margin : {0, 70, 200}) {
      TRowRecurrence engine;
      engine.UseWorkers(&workers, {16, 256, 0});
      engine.Start(kRange);
      const int first = 4000;
      const bool lock = margin == 70;
      for (int n = 1; n < first; ++n) engine.Advance(n, c.K, c.L, c.M, c.m, lock);
      const int rows = 250;
      std::vector<TValues> seen(rows);
      for (int r = 0; r < rows; ++r) seen[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(first + r) + 1, -1);
      std::mutex mutex;
      // The bounds of the block of each row, and whether the engine was told them.
      std::vector<std::vector<int>> blockBounds(rows);
      std::vector<int> blockLast(rows, -1);
      bool wrong = false;
      TRowRecurrence::TStretchLayout layout;
      layout.Margin = margin;
      layout.Split = [&](TRowRecurrence::TForm, int firstRow, int lastRow, std::span<int> bounds) {
        // Uneven stretches: each inner bound moved right by a third of a stretch.
        for (std::size_t k = 1; k + 1 < bounds.size(); ++k) {
          bounds[k] = std::min(bounds[k] + (bounds[k] - bounds[k - 1]) / 3, bounds.back());
        }
        for (int n = firstRow; n <= lastRow; ++n) {
          blockBounds[static_cast<std::size_t>(n - first)].assign(bounds.begin(), bounds.end());
          blockLast[static_cast<std::size_t>(n - first)] = lastRow;
        }
        return true;
      };
      const std::vector<std::uint8_t> locks(rows, lock ? 1 : 0);
      engine.AdvanceRows(
          first, locks, c.K, c.L, c.M, c.m,
          [&](const TRowRecurrence::TStretch& s) {
            const std::lock_guard<std::mutex> hold(mutex);
            const auto r = static_cast<std::size_t>(s.Row - first);
            const bool bits = s.Form == TRowRecurrence::TForm::Bits;
            const int per = bits ? 64 : 1;
            const std::vector<int>& b = blockBounds[r];
            if (s.Tile < 0 || static_cast<std::size_t>(s.Tile) + 1 >= b.size() ||
                s.To > b[static_cast<std::size_t>(s.Tile) + 1]) {
              wrong = true;
              return;
            }
            const int exact = std::max(0, per * b[static_cast<std::size_t>(s.Tile)] - margin - (blockLast[r] - s.Row));
            for (int i = std::max(exact, per * s.From); i < per * s.To && i <= s.Row; ++i) {
              const int k = i - per * s.From;
              const std::int32_t v = bits ? static_cast<std::int32_t>(s.Words()[k / 64] >> (k % 64) & 1U)
                                   : s.Form == TRowRecurrence::TForm::Int16 ? s.Entries16()[k]
                                                                            : s.Entries32()[k];
              std::int32_t& at = seen[r][static_cast<std::size_t>(i)];
              if (at != -1 && at != v) wrong = true;
              at = v;
            }
          },
          layout);
      EXPECT_FALSE(wrong) << Describe(c) << " margin " << margin;
      TPlainRows plain;
      plain.Start(kRange);
      for (int n = 1; n < first; ++n) plain.Advance(n, c.K, c.L, c.M, c.m, lock);
      for (int r = 0; r < rows; ++r) {
        plain.Advance(first + r, c.K, c.L, c.M, c.m, lock);
        const TValues expected(plain.Row().begin(), plain.Row().begin() + first + r + 1);
        ASSERT_EQ(seen[static_cast<std::size_t>(r)], expected)
            << Describe(c) << " margin " << margin << " row " << first + r;
      }
      // And the rows go on from the last as usual.
      engine.Advance(first + rows, c.K, c.L, c.M, c.m, lock);
      plain.Advance(first + rows, c.K, c.L, c.M, c.m, lock);
      for (int i = 0; i <= first + rows; i += 37) ASSERT_EQ(engine.Value(i), plain.Row()[static_cast<std::size_t>(i)]);
    }
  }
}

}  // namespace
