/*
 * Holds TRowRecurrence to small rows worked out by hand and to the errors it must raise. Start
 * puts the engine at row 0, which is [1], and Advance then has to be called for rows 1, 2, 3 in
 * turn, since each row is computed from the one before. The tests read the result through Row,
 * Value, Bits or Row16 and expect an exception for a row out of order, a range too large or a form
 * the row is not held in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "triangle/RowRecurrence.h"

namespace {

using Row = std::vector<std::int32_t>;

struct RowsCase {
  std::string name;
  std::int32_t K, L, M, modulus;
  bool lockOnes;
  std::vector<Row> rows;  // rows 0, 1, 2, ... as worked out by hand
};

class RowRecurrenceRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(RowRecurrenceRows, MatchesHandWorkedRows) {
  const RowsCase& c = GetParam();
  TRowRecurrence engine;
  engine.Start(static_cast<int>(c.rows.size()) + 1);
  for (std::size_t n = 0; n < c.rows.size(); ++n) {
    // Row 0 is compared straight after Start, with no step taken.
    if (n > 0) engine.Advance(static_cast<int>(n), c.K, c.L, c.M, c.modulus, c.lockOnes);
    const auto row = engine.Row();
    EXPECT_EQ(Row(row.begin(), row.end()), c.rows[n]) << "row " << n;
  }
}

// In NegativeStaysNegative, row 4 follows from [1, -3, 3, -1]: entry 1 is -1 - 3 = -4 and keeps
// its sign, while entry 2 is 3 + 3 = 6, which leaves 1.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, RowRecurrenceRows,
    ::testing::Values(
        RowsCase{"BinomialMod2", 1, 1, 0, 2, false, {{1}, {1, 1}, {1, 0, 1}, {1, 1, 1, 1}}},
        RowsCase{"BinomialMod3", 1, 1, 0, 3, false, {{1}, {1, 1}, {1, 2, 1}, {1, 0, 0, 1}, {1, 1, 0, 1, 1}}},
        RowsCase{"Modulus1EverythingZero", 1, 1, 0, 1, false, {{1}, {0, 0}, {0, 0, 0}}},
        RowsCase{"Modulus1LockedEdgeStaysOne", 1, 1, 0, 1, true, {{1}, {1, 0}, {1, 0, 0}}},
        RowsCase{"OffsetWithLockedEdge", 1, 1, 1, 10, true, {{1}, {1, 2}, {1, 4, 3}}},
        RowsCase{"OffsetWithoutLock", 1, 1, 1, 10, false, {{1}, {2, 2}, {3, 5, 3}}},
        RowsCase{"NegativeStaysNegative", -1, 1, 0, 5, false, {{1}, {1, -1}, {1, -2, 1}, {1, -3, 3, -1}, {1, -4, 1, -4, 1}}},
        // 65536 * 65536 wraps to 0 in 32 bits before the remainder is taken
        // (in 64 bits it would leave 67296).
        RowsCase{"ProductWrapsBeforeRemainder", 65536, 65536, 0, 100000, false, {{1}, {65536, 65536}, {0, 0, 0}}},
        // 2^31 - 1 + 1 wraps to -2^31, and -2^31 rem 10 is -8.
        RowsCase{"SumWrapsToNegative", 0, 2147483647, 1, 10, false, {{1}, {-8, 1}}}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

TEST(RowRecurrence, RightEdgeIsComputedFromTheZeroBeyondTheRow) {
  // L*0 + K*a[n-1] + M at the right edge: with K = 2, L = 3, M = 1 row 1 is
  // [3*1+1, 2*1+1] = [4, 3].
  TRowRecurrence engine;
  engine.Start(4);
  // Unequal K and L show which neighbour each one multiplies: swapped, they would give [3, 4].
  engine.Advance(1, 2, 3, 1, 1000, false);
  EXPECT_EQ(engine.Value(0), 4);
  EXPECT_EQ(engine.Value(1), 3);
}

TEST(RowRecurrence, LockCanChangeFromRowToRow) {
  TRowRecurrence engine;
  engine.Start(5);
  engine.Advance(1, 1, 1, 1, 10, false);  // [2 2]
  engine.Advance(2, 1, 1, 1, 10, true);   // [1 5 3]
  // The locked 1 feeds this row: entry 0 is 1 + 1 = 2 and entry 1 is 1 + 5 + 1 = 7. From an
  // unlocked 3 they would be 4 and 9.
  engine.Advance(3, 1, 1, 1, 10, false);  // [2 7 9 4]
  const auto row = engine.Row();
  EXPECT_EQ(Row(row.begin(), row.end()), (Row{2, 7, 9, 4}));
}

TEST(RowRecurrence, StartRestartsFromRowZero) {
  TRowRecurrence engine;
  engine.Start(10);
  for (int n = 1; n < 10; ++n) engine.Advance(n, 3, 5, 1, 97, false);
  // A shorter range and another rule follow nine computed rows, so any entry left over from them
  // would show.
  engine.Start(3);
  engine.Advance(1, 1, 1, 0, 2, false);
  engine.Advance(2, 1, 1, 0, 2, false);
  const auto row = engine.Row();
  EXPECT_EQ(Row(row.begin(), row.end()), (Row{1, 0, 1}));
}

TEST(RowRecurrence, FullRangeRowsFitTheBuffers) {
  TRowRecurrence engine;
  engine.Start(TRowRecurrence::kMaxRange);
  EXPECT_EQ(engine.Row().size(), 1U);
  // kMaxRange itself is still accepted; one more is refused.
  EXPECT_THROW(engine.Start(TRowRecurrence::kMaxRange + 1), std::out_of_range);
}

// Bits() and Row16() give the rows as held, entry for entry as Row(), with the
// bits past the row 0; each refuses a row held another way.
TEST(RowRecurrence, HeldFormsMatchTheWholeRow) {
  TRowRecurrence bits;
  TRowRecurrence wide;
  constexpr int kRange = 200;
  bits.Start(kRange);
  wide.Start(kRange);
  for (int n = 1; n < kRange; ++n) {
    bits.Advance(n, 1, 1, 0, 2, n % 3 == 0);
    wide.Advance(n, 1, 1, 0, 5, false);
    ASSERT_EQ(bits.Form(), TRowRecurrence::TForm::Bits);
    ASSERT_EQ(wide.Form(), TRowRecurrence::TForm::Int16);
    const auto words = bits.Bits();
    // Row n has n + 1 entries, so row 63 fills one word and row 64 needs a second.
    ASSERT_EQ(words.size(), static_cast<std::size_t>(n / 64 + 1)) << "row " << n;
    const auto row = bits.Row();
    for (int i = 0; i < static_cast<int>(words.size()) * 64; ++i) {
      // Entry i is bit i % 64 of word i / 64, counted from the lowest; the shift binds tighter
      // than the &.
      const std::int32_t bit = static_cast<std::int32_t>(words[static_cast<std::size_t>(i / 64)] >> (i % 64) & 1U);
      ASSERT_EQ(bit, i <= n ? row[static_cast<std::size_t>(i)] : 0) << "row " << n << ", entry " << i;
    }
    const auto entries = wide.Row16();
    const auto expanded = wide.Row();
    ASSERT_EQ(Row(entries.begin(), entries.end()), Row(expanded.begin(), expanded.end())) << "row " << n;
  }
  EXPECT_THROW(static_cast<void>(bits.Row16()), std::logic_error);
  EXPECT_THROW(static_cast<void>(wide.Bits()), std::logic_error);
}

TEST(RowRecurrence, RefusesStepsOutOfOrderOrPastTheRange) {
  TRowRecurrence engine;
  engine.Start(3);
  EXPECT_THROW(engine.Advance(2, 1, 1, 0, 2, false), std::logic_error);
  // The refused call must leave the engine at row 0, or this step would throw too.
  engine.Advance(1, 1, 1, 0, 2, false);
  engine.Advance(2, 1, 1, 0, 2, false);
  // Row 3 is next in order, but a range of 3 ends at row 2.
  EXPECT_THROW(engine.Advance(3, 1, 1, 0, 2, false), std::logic_error);
}

}  // namespace
