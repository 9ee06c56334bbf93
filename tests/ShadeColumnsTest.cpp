// The shading's pixels of masks against whole-number rounding, and its
// counters (TMaskCounters) against the row-by-row measure (AddMaskColumns): rows added to bit-sliced counters and measured once must
// give every column the sums the rows give one at a time, for rows whose
// places shift by every amount within a word, masks handed over as windows
// of the row at any word, counts up to the counters' top plane, and both the
// processor's fastest loops and the plain ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "picture/ShadeColumns.h"

namespace {

// Pixels of masks alone, with the fastest loop and the plain one, against
// the rounding worked out in whole numbers: 255 - dark / area, halves up, is
// floor((511 area - 2 dark) / (2 area)). The measures are drawn so that the
// darkness falls on halves, on whole values and next to them, for areas up
// to the largest rows give and pixel counts that are not whole vectors.
class ShadeMaskPixelsTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShadeMaskPixelsTest, RoundAsWholeNumbers) {
  std::mt19937_64 random(11);
  const std::int64_t slots[] = {2, 3, 1001, 500001, (std::int64_t{1} << 21) + 1};
  for (const std::int64_t d : slots) {
    const std::int64_t area = 2 * d * d;
    for (const std::int64_t h : {std::int64_t{1}, std::int64_t{7}, std::int64_t{16384}}) {
      const std::array<std::int64_t, 3> zeroDark = {255, 255, 255};
      const std::array<std::int64_t, 3> positiveDark = {static_cast<std::int64_t>(random() % 256),
                                                        static_cast<std::int64_t>(random() % 256), 0};
      const int count = 37;
      std::vector<std::int64_t> zeroRows(count), zeroWeighted(count), positiveRows(count), positiveWeighted(count);
      std::vector<std::uint32_t> expected(count);
      for (int i = 0; i < count; ++i) {
        const auto x = static_cast<std::size_t>(i);
        // zero + positive <= area, split between rows of weight h and weighted rows.
        std::int64_t zero = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(area + 1));
        if (i % 3 == 0) zero = area / 2 + static_cast<std::int64_t>(random() % 3) - 1;  // around a half
        if (i == 1) zero = area;
        if (i == 2) zero = 0;
        const std::int64_t positive = i == 4 ? area - zero : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(area - zero + 1));
        zeroRows[x] = zero / h / 2;
        zeroWeighted[x] = zero - h * zeroRows[x];
        positiveRows[x] = positive / h;
        positiveWeighted[x] = positive - h * positiveRows[x];
        std::uint32_t color = 0xFF000000U;
        for (std::size_t c = 0; c < 3; ++c) {
          const std::int64_t dark = zeroDark[c] * zero + positiveDark[c] * positive;
          color |= static_cast<std::uint32_t>((511 * area - 2 * dark) / (2 * area)) << (8 * c);
        }
        expected[x] = color;
      }
      std::vector<std::uint32_t> pixels(count, 0);
      ShadeMaskPixels(area, h, zeroDark, positiveDark, zeroRows.data(), zeroWeighted.data(), positiveRows.data(),
                      positiveWeighted.data(), count, pixels.data(), GetParam());
      for (int i = 0; i < count; ++i) {
        const auto x = static_cast<std::size_t>(i);
        ASSERT_EQ(pixels[x], expected[x]) << "pixel " << i << ", D " << d << ", h " << h;
        ASSERT_EQ(zeroRows[x] | zeroWeighted[x] | positiveRows[x] | positiveWeighted[x], 0) << "pixel " << i << " not cleared";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, ShadeMaskPixelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Plain" : "Fastest"; });

enum class TBits { Random, AllSet, Sparse };

struct TCountersCase {
  std::string Name;
  int Range = 0;
  int Width = 0;
  int Height = 0;
  int Rows = 0;            // the rows Range - Rows ... Range - 1
  int FirstColumn = -1;    // of the last row's columns; -1: its first
  int LastColumn = -1;     // -1: its last
  TBits Bits = TBits::Random;
  int WindowSlack = 0;     // words of the row handed over beyond the columns' at most, each side
};

void PrintTo(const TCountersCase& c, std::ostream* os) { *os << c.Name; }

class ShadeCounters : public ::testing::TestWithParam<std::tuple<TCountersCase, TMaskCounters::TLoops>> {};

TEST_P(ShadeCounters, MeasureAsRowsOneByOne) {
  const TCountersCase& c = std::get<0>(GetParam());
  const TShadeGeometry g(c.Range, c.Width, c.Height);
  const int last = c.Range - 1;
  const int x0 = c.FirstColumn >= 0 ? c.FirstColumn : g.FirstColumn(last);
  const int x1 = c.LastColumn >= 0 ? c.LastColumn : g.LastColumn(last);
  ASSERT_LE(g.FirstColumn(last), x0);
  ASSERT_LE(x0, x1);
  ASSERT_LE(x1, g.LastColumn(last));
  std::mt19937_64 random(static_cast<std::uint64_t>(c.Range) * 7919 + static_cast<std::uint64_t>(c.Rows));
  const auto w = static_cast<std::size_t>(c.Width);
  std::vector<std::int64_t> set(w, 0), rest(w, 0), expectedSet(w, 0), expectedRest(w, 0);
  std::vector<std::uint32_t> prefix;
  TMaskCounters counters;
  counters.UseLoops(std::get<1>(GetParam()));
  counters.Reset(g, x0, x1);
  for (int n = c.Range - c.Rows; n <= last; ++n) {
    const int a = std::max(x0, g.FirstColumn(n));
    const int b = std::min(x1, g.LastColumn(n));
    if (a > b) continue;
    // Row n's words, bits past the row 0.
    const auto words = static_cast<std::size_t>(n) / 64 + 2;
    std::vector<std::uint64_t> row(words, 0);
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint64_t r = random();
      row[k] = c.Bits == TBits::AllSet ? ~std::uint64_t{0} : c.Bits == TBits::Sparse ? r & random() & random() : r;
    }
    const auto count = static_cast<std::size_t>(n) + 1;
    row[count / 64] &= (std::uint64_t{1} << (count % 64)) - 1;
    for (std::size_t k = count / 64 + 1; k < words; ++k) row[k] = 0;
    // A window of whole words that holds the columns' cells, and maybe a few more.
    const std::int64_t from = g.Boundary(n, a).Cell / 64;
    const std::int64_t to = g.Boundary(n, b + 1).Cell / 64 + 1;  // one past
    const auto slack = [&] { return c.WindowSlack == 0 ? 0 : static_cast<std::int64_t>(random() % (c.WindowSlack + 1)); };
    const std::int64_t origin = std::max<std::int64_t>(0, from - slack());
    const std::int64_t end = std::min(static_cast<std::int64_t>(words), to + slack());
    const std::span<const std::uint64_t> window(row.data() + origin, static_cast<std::size_t>(end - origin));
    // The words outside the window count as 0.
    std::vector<std::uint64_t> seen(words, 0);
    std::copy(window.begin(), window.end(), seen.begin() + origin);
    AddMaskColumns(g, n, seen, a, b, expectedSet.data(), expectedRest.data(), prefix);
    if (counters.Rows(n & 1) == TMaskCounters::kMaxRows) counters.Flush(set.data(), rest.data());
    counters.Add(n, window, origin);
  }
  counters.Flush(set.data(), rest.data());
  int wrong = 0;
  for (int x = x0; x <= x1; ++x) {
    const auto i = static_cast<std::size_t>(x);
    if ((set[i] != expectedSet[i] || rest[i] != expectedRest[i]) && ++wrong <= 3) {
      ADD_FAILURE() << "column " << x << ": set " << set[i] << " against " << expectedSet[i] << ", rest " << rest[i]
                    << " against " << expectedRest[i];
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadeCounters,
    ::testing::Combine(
        ::testing::Values(
            // Every place counted 255 times a parity: the top plane fills.
            TCountersCase{"AllSetToTheTopPlane", 5000, 37, 11, 2 * TMaskCounters::kMaxRows, -1, -1, TBits::AllSet},
            // More rows than the counters hold: measured once in between.
            TCountersCase{"MoreRowsThanTheCountersHold", 20000, 301, 7, 700, -1, -1, TBits::Random, 2},
            TCountersCase{"NarrowColumnsInsideLongRows", 100000, 8192, 7000, 300, 1000, 1500, TBits::Random, 3},
            TCountersCase{"OneColumnOfAFewCells", 100000, 8192, 7000, 71, 4000, 4000, TBits::Sparse, 1},
            TCountersCase{"LastColumnsOfTheRows", 60000, 1001, 777, 140, 900, -1, TBits::Random, 2},
            TCountersCase{"FirstColumnsOfTheRows", 60000, 1001, 777, 140, -1, 100, TBits::Sparse, 2},
            TCountersCase{"ShortRowsWiderThanTheirCells", 300, 1000, 9, 299, -1, -1, TBits::Random},
            TCountersCase{"FewRows", 33333, 333, 1, 3, -1, -1, TBits::Random, 1}),
        ::testing::Values(TMaskCounters::TLoops::Fastest, TMaskCounters::TLoops::Plain)),
    [](const ::testing::TestParamInfo<std::tuple<TCountersCase, TMaskCounters::TLoops>>& info) {
      return std::get<0>(info.param).Name +
             (std::get<1>(info.param) == TMaskCounters::TLoops::Plain ? "_PlainLoops" : "_FastestLoops");
    });

}  // namespace
