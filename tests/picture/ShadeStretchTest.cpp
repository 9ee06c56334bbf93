// The pieces that paint a thread's stretch of a row of entries, against
// plain loops: the masks made from a stretch that starts anywhere in a word
// (MaskStretch, with the zero mask and without), and the darkness of entries coloured one by one
// (AddValueColumns) summed cell by cell in whole numbers, also where a
// pixel column holds more cells of a row than one packed sum may add, and
// from a window of the row that holds just the cells the columns cover.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "picture/ShadeColumns.h"

namespace {

struct TStretchMaskCase {
  std::string Name;
  std::int64_t From = 0;
  int Count = 0;
  int NegativeEvery = 0;  // every so many entries negative; 0: none
};

void PrintTo(const TStretchMaskCase& c, std::ostream* os) { *os << c.Name; }

class StretchMasks : public ::testing::TestWithParam<TStretchMaskCase> {};

template <class T>
void CheckMasks(const TStretchMaskCase& c) {
  std::mt19937 random(static_cast<unsigned>(c.From * 131 + c.Count));
  std::vector<T> entries(static_cast<std::size_t>(c.Count));
  bool anyNegative = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Zeros often, in runs and alone, so that both masks have bits in most words.
    const unsigned r = random();
    T v = r % 3 == 0 ? T{0} : static_cast<T>(1 + r % 9000);
    if (c.NegativeEvery > 0 && (i + 1) % static_cast<std::size_t>(c.NegativeEvery) == 0) v = static_cast<T>(-1 - r % 50);
    entries[i] = v;
    anyNegative = anyNegative || v < 0;
  }
  const auto head = static_cast<std::size_t>(c.From % 64);
  const std::size_t words = (head + entries.size() + 63) / 64 + 1;  // one word more, to be cleared
  std::vector<std::uint64_t> zero(words, ~std::uint64_t{0});
  std::vector<std::uint64_t> positive(words, ~std::uint64_t{0});
  const bool negative = MaskStretch(std::span<const T>(entries), c.From, zero, positive);
  std::vector<std::uint64_t> expectedZero(words, 0);
  std::vector<std::uint64_t> expectedPositive(words, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = head + i;
    if (entries[i] == 0) expectedZero[at / 64] |= std::uint64_t{1} << (at % 64);
    if (entries[i] > 0) expectedPositive[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  EXPECT_EQ(negative, anyNegative);
  for (std::size_t k = 0; k < words; ++k) {
    EXPECT_EQ(zero[k], expectedZero[k]) << "zero mask, word " << k;
    EXPECT_EQ(positive[k], expectedPositive[k]) << "positive mask, word " << k;
  }
  // The positive mask alone, as made where no zero mask is asked for.
  std::vector<std::uint64_t> alone(words, ~std::uint64_t{0});
  EXPECT_EQ(MaskStretch(std::span<const T>(entries), c.From, {}, alone), anyNegative) << "positive mask alone";
  for (std::size_t k = 0; k < words; ++k) EXPECT_EQ(alone[k], expectedPositive[k]) << "positive mask alone, word " << k;
}

TEST_P(StretchMasks, HoldTheEntriesBitsAtTheirPlaces) {
  CheckMasks<std::int16_t>(GetParam());
  CheckMasks<std::int32_t>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchMasks,
    ::testing::Values(TStretchMaskCase{"StartOfAWord", 640, 1000},
                      TStretchMaskCase{"OneIntoAWord", 641, 1000},
                      TStretchMaskCase{"LastOfAWord", 703, 1000, 97},
                      TStretchMaskCase{"InsideTheFirstWord", 5, 40},
                      TStretchMaskCase{"UpToTheFirstWordsEnd", 21, 43},
                      TStretchMaskCase{"JustPastTheFirstWord", 21, 44, 7},
                      TStretchMaskCase{"WholeWordsOnly", 128, 256},
                      TStretchMaskCase{"NegativeInTheFirstWordOnly", 100, 20, 13},
                      TStretchMaskCase{"NegativeLateInALongStretch", 33, 5000, 4999},
                      TStretchMaskCase{"Empty", 77, 0}),
    [](const ::testing::TestParamInfo<TStretchMaskCase>& info) { return info.param.Name; });

enum class TDarkness { Black, Random, SomePastTheTable };

struct TValueCase {
  std::string Name;
  int Range = 0;  // row Range - 1
  int Width = 0;
  int FirstColumn = -1;  // of the row's columns; -1: its first
  int LastColumn = -1;   // -1: its last
  TDarkness Darkness = TDarkness::Random;
  bool Divisible = false;
};

void PrintTo(const TValueCase& c, std::ostream* os) { *os << c.Name; }

class ValueColumns : public ::testing::TestWithParam<TValueCase> {};

template <class T>
void CheckValues(const TValueCase& c) {
  const TShadeGeometry g(c.Range, c.Width, 1);
  const int n = c.Range - 1;
  const int x0 = c.FirstColumn >= 0 ? c.FirstColumn : g.FirstColumn(n);
  const int x1 = c.LastColumn >= 0 ? c.LastColumn : g.LastColumn(n);
  ASSERT_LE(g.FirstColumn(n), x0);
  ASSERT_LE(x0, x1);
  ASSERT_LE(x1, g.LastColumn(n));
  std::mt19937 random(static_cast<unsigned>(c.Range + c.Width));
  constexpr int kColors = 300;
  std::vector<TPackedDark> dark(kColors);
  for (auto& d : dark) d = PackedDarkOf(c.Darkness == TDarkness::Black ? 0 : static_cast<std::int32_t>(random() & 0xFFFFFF));
  const auto count = static_cast<std::size_t>(n) + 1;
  std::vector<T> row(count + 1, T{0});
  for (std::size_t j = 0; j < count; ++j) {
    const unsigned r = random();
    row[j] = static_cast<T>(r % kColors);
    if (c.Darkness == TDarkness::SomePastTheTable && r % 5 == 0) row[j] = static_cast<T>(r % 7 == 0 ? -3 : kColors + 4);
  }
  // Cell by cell: the overlap of cell j, [W(D-n-1) + 2Wj, ... + 2W), with column x, [2Dx, 2D(x+1)).
  const std::int64_t d = g.Slots();
  const std::int64_t w = c.Width;
  std::vector<std::int64_t> expected(3 * static_cast<std::size_t>(c.Width), 0);
  for (std::size_t j = 0; j < count; ++j) {
    const T v = row[j];
    const std::int64_t index = c.Divisible && v > 0 ? 1 : v;
    if (index < 0 || index >= kColors) continue;
    const std::array<std::int64_t, 3> channels = Unpack(dark[static_cast<std::size_t>(index)]);
    const std::int64_t left = w * (d - n - 1) + 2 * w * static_cast<std::int64_t>(j);
    for (std::int64_t x = std::max<std::int64_t>(x0, left / (2 * d)); x <= x1; ++x) {
      const std::int64_t across = std::min(left + 2 * w, 2 * d * (x + 1)) - std::max(left, 2 * d * x);
      if (across <= 0) break;
      for (std::size_t ch = 0; ch < 3; ++ch) expected[3 * static_cast<std::size_t>(x) + ch] += channels[ch] * across;
    }
  }
  // The whole row, and a window of just the cells the columns cover: from
  // the first column's left cell to the cell the last column's right
  // boundary cuts, if it cuts one.
  const TShadeGeometry::TBoundary first = g.Boundary(n, x0);
  const TShadeGeometry::TBoundary end = g.Boundary(n, x1 + 1);
  const std::int64_t origin = first.Cell;
  const std::int64_t past = end.Offset > 0 ? end.Cell + 1 : end.Cell;
  const std::vector<T> window(row.begin() + origin, row.begin() + past);
  for (const bool windowed : {false, true}) {
    std::vector<std::int64_t> acc(3 * static_cast<std::size_t>(c.Width), 0);
    if (windowed) {
      AddValueColumns(g, n, std::span<const T>(window), dark, c.Divisible, x0, x1, acc.data(), origin);
    } else {
      AddValueColumns(g, n, std::span<const T>(row), dark, c.Divisible, x0, x1, acc.data());
    }
    int wrong = 0;
    for (std::size_t i = 0; i < acc.size(); ++i) {
      if (acc[i] != expected[i] && ++wrong <= 3) {
        ADD_FAILURE() << (windowed ? "window" : "whole row") << ": column " << i / 3 << " channel " << i % 3 << ": "
                      << acc[i] << " against " << expected[i];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(ValueColumns, SumTheCellsDarknessCellByCell) {
  CheckValues<std::int16_t>(GetParam());
  CheckValues<std::int32_t>(GetParam());
}

// kPackedTerms cells add without a carry; the columns of a row of 30000
// cells on 3 pixels hold about 10000, and on 2 about 15000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueColumns,
    ::testing::Values(TValueCase{"BlackColumnsOfMoreCellsThanOnePackedSum", 30000, 3, -1, -1, TDarkness::Black},
                      TValueCase{"ColumnsOfMoreCellsThanOnePackedSum", 30000, 2},
                      TValueCase{"ColumnOfTwiceOnePackedSum", 2 * kPackedTerms + 1, 1, -1, -1, TDarkness::Black},
                      TValueCase{"ManyColumnsFewCellsEach", 5000, 997},
                      TValueCase{"CellsWiderThanColumns", 40, 301},
                      TValueCase{"InnerColumnsOfALongRow", 20000, 1001, 300, 420},
                      TValueCase{"IndicesPastTheTable", 9000, 77, -1, -1, TDarkness::SomePastTheTable},
                      TValueCase{"DivisibleWithNegatives", 9000, 77, 10, 50, TDarkness::SomePastTheTable, true}),
    [](const ::testing::TestParamInfo<TValueCase>& info) { return info.param.Name; });

}  // namespace
