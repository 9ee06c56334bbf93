// Every row kernel, in every set this processor runs, against the plain rule
// NextEntry per cell, on random rows inside the bounds the kernel is used in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "triangle/RowArithmetic.h"
#include "triangle/RowKernelEntries.h"
#include "triangle/RowKernels.h"

namespace {

// Random rows go through a kernel taken from a set and come back to be compared entry by entry
// with the plain rule, while marker values around the output show stray writes. The coefficients
// are drawn first and the largest entry is worked out from them, so that the 16-bit kernels meet
// only sums inside their ranges; a row is then filled, run and checked with the same step and
// length. The parameterized tests run once per kernel set, and the tests at the end call the
// single-entry functions directly over long ranges of sums.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The portable set comes first and is in the list on every machine. The AVX2 set joins only when
// its getter gives a non-null pointer, so elsewhere its tests are not instantiated at all, rather
// than skipped.
std::vector<const TRowKernels*> KernelSets() {
  std::vector<const TRowKernels*> sets{&PortableKernels()};
  if (Avx2Kernels() != nullptr) sets.push_back(Avx2Kernels());
  return sets;
}

// GoogleTest uses the result as the test's suffix, so the sets' names must be distinct, non-empty
// and valid in a test name.
std::string SetName(const ::testing::TestParamInfo<const TRowKernels*>& info) { return info.param->Name; }

// Lengths around every vector width and some long rows.
std::vector<int> RowLengths() {
  std::vector<int> n;
  // Row n has n + 1 entries, so these lengths give runs of 2 to 71 entries and leave every
  // possible remainder after whole vectors of 8, 16, 32 or 64 entries.
  for (int i = 1; i <= 70; ++i) n.push_back(i);
  for (int i : {127, 128, 129, 255, 256, 257, 1000, 4099}) n.push_back(i);
  return n;
}

// A row n-1 with entries drawn from lo ... hi in the kernels' layout, and
// the row below filled with a marker that must survive past entry n.
template <class T>
struct TCase {
  // Entry i of either row lies at index i + 1. The new entry i thus reads above[i] as its upper
  // left and above[i + 1] as the one above it. For n = 3 the values fill indices 1 to 3, and the
  // zeros at 0 and 4 stand for the missing parents of entries 0 and 3.
  std::vector<T> above;
  std::vector<T> below;
  static constexpr T kMarker = static_cast<T>(0x5A5A);

  TCase(std::mt19937& rng, int n, std::int64_t lo, std::int64_t hi) {
    // Two elements are the zero edges and 40 are slack. A kernel that stores a whole vector too
    // far still lands inside the vector's memory, where Check finds the lost marker.
    above.assign(static_cast<std::size_t>(n) + 2 + 40, 0);
    below.assign(above.size(), kMarker);
    // Drawing in 64 bits lets one distribution serve both entry types, the full 32-bit range
    // included. The caller must keep lo ... hi within T, or the cast below would change the
    // values.
    std::uniform_int_distribution<std::int64_t> value(lo, hi);
    for (int i = 0; i < n; ++i) above[static_cast<std::size_t>(i) + 1] = static_cast<T>(value(rng));
  }

  // Compares entries 0 ... n with NextEntry and checks nothing else was written.
  void Check(const TStep& s, int n) const {
    // A failed ASSERT leaves only Check, not the test that called it, so the caller's loop goes on
    // to the next length.
    for (int i = 0; i <= n; ++i) {
      const auto ul = static_cast<std::int32_t>(above[static_cast<std::size_t>(i)]);
      const auto up = static_cast<std::int32_t>(above[static_cast<std::size_t>(i) + 1]);
      ASSERT_EQ(static_cast<std::int32_t>(below[static_cast<std::size_t>(i) + 1]),
                NextEntry(s.K, s.L, s.M, s.Modulus, ul, up))
          << "entry " << i << " of row " << n << ", K=" << s.K << " L=" << s.L << " M=" << s.M
          << " m=" << s.Modulus << " upper-left " << ul << " above " << up;
    }
    ASSERT_EQ(below[0], kMarker) << "wrote left of the row";
    // Entry n lies at index n + 1, so the 40 slack elements start at n + 2.
    for (std::size_t i = static_cast<std::size_t>(n) + 2; i < below.size(); ++i) {
      ASSERT_EQ(below[i], kMarker) << "wrote past the row at " << i;
    }
  }
};

class RowKernels : public ::testing::TestWithParam<const TRowKernels*> {
 protected:
  // GoogleTest builds a new fixture for each test, so the seed starts afresh and each kernel set
  // is tried on the same coefficients and rows.
  std::mt19937 rng{12345};
  std::int32_t Pick(std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); }
  // A modulus up to `most`, often one of the awkward ones.
  std::int32_t Modulus(std::int32_t most) {
    // About one call in three draws evenly from 2 ... most; the others take a table value cut down
    // to most. With most = 9973 the last three table values also become 9973. The result is never
    // 1, and most must be at least 2.
    static constexpr std::int32_t kSpecial[] = {2, 3, 4, 7, 8, 97, 128, 256, 1024, 4096, 9973, 10000, 32767, 32768};
    if (Pick(0, 2) == 0) return Pick(2, most);
    std::int32_t m = kSpecial[Pick(0, static_cast<std::int32_t>(std::size(kSpecial)) - 1)];
    return std::min(m, most);
  }
};

TEST_P(RowKernels, ParityMatchesThePlainRule) {
  const TRowKernels& kernels = *GetParam();
  // Counts only the accepted coefficients, so the rejected draws below do not reduce the number of
  // rules tried.
  int tried = 0;
  while (tried < 200) {
    const std::int32_t K = Pick(0, 5) == 0 ? Pick(kIntMin, kIntMax) : Pick(-3, 3);
    const std::int32_t L = Pick(0, 5) == 0 ? Pick(kIntMin, kIntMax) : Pick(-3, 3);
    const std::int32_t M = Pick(0, 5) == 0 ? Pick(kIntMin, kIntMax) : Pick(-1, 3);
    // The four possible pairs of parents give every sum the rule can produce. A negative one is
    // refused because its remainder may be -1, which one bit cannot hold: K = -1, L = 1, M = 0
    // gives -1 for the parents 1 and 0.
    const auto sum = [&](std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(row_entries::WrappedSum(TStep::Of(K, L, M, 2), a, b)); };
    if (sum(0, 0) < 0 || sum(1, 0) < 0 || sum(0, 1) < 0 || sum(1, 1) < 0) continue;
    ++tried;
    const TStep step = TStep::Of(K, L, M, 2);
    // The last length runs from 1001 to 1200 as tried grows, which meets every position of the
    // row's end within a 64-bit word.
    for (int n : {1, 5, 63, 64, 65, 127, 128, 255, 256, 257, 300, 1000 + tried}) {
      // Bits of row n-1, and the plain entries they stand for.
      const std::size_t words = static_cast<std::size_t>(n) / 64 + 2;
      // Word 0 is padding on the left, and entry i is bit i % 64 of word i / 64 + 1, so entry 70
      // is bit 6 of word 2. The zero top bit of word 0 serves as the upper left of entry 0.
      std::vector<std::uint64_t> above(words + 4, 0), below(words + 4, ~std::uint64_t{0});
      // The extra last element stays 0: row n-1 has no entry above entry n.
      std::vector<std::int32_t> plain(static_cast<std::size_t>(n) + 1, 0);
      for (int i = 0; i < n; ++i) {
        plain[static_cast<std::size_t>(i)] = Pick(0, 1);
        if (plain[static_cast<std::size_t>(i)] != 0) above[static_cast<std::size_t>(i) / 64 + 1] |= std::uint64_t{1} << (i % 64);
      }
      // This is both the index of the word holding entry n and the number of words to write, since
      // the output starts at word 1. It is 1 for n = 63 and 2 for n = 64.
      const std::size_t last = static_cast<std::size_t>(n) / 64 + 1;
      kernels.Parity(above, std::span(below).subspan(1, last), step);
      // Bits after entry n in the last word are not compared. Their parents are 0, so an odd M
      // sets them.
      for (int i = 0; i <= n; ++i) {
        const std::int32_t expected = NextEntry(K, L, M, 2, i == 0 ? 0 : plain[static_cast<std::size_t>(i) - 1],
                                                plain[static_cast<std::size_t>(i)]);
        const auto bit = static_cast<std::int32_t>((below[static_cast<std::size_t>(i) / 64 + 1] >> (i % 64)) & 1U);
        ASSERT_EQ(bit, expected) << "entry " << i << " of row " << n << ", K=" << K << " L=" << L << " M=" << M;
      }
      // Nothing outside the words asked for is written.
      ASSERT_EQ(below[0], ~std::uint64_t{0});
      for (std::size_t w = last + 1; w < below.size(); ++w) ASSERT_EQ(below[w], ~std::uint64_t{0});
    }
  }
}

TEST_P(RowKernels, AddReduce16MatchesThePlainRule) {
  const TRowKernels& kernels = *GetParam();
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t m = Modulus(32768);
    const bool binomial = trial % 3 == 0;
    const std::int32_t K = binomial ? 1 : Pick(0, 4);
    const std::int32_t L = binomial ? 1 : Pick(0, 4);
    const std::int32_t M = binomial ? 0 : Pick(0, m - 1);
    // A zero weight would divide by zero in the bound below. Otherwise K = L = 4, M = 0 and m =
    // 32768 allow entries up to 65535 / 8 = 8191, whose largest sum is 65528. Pascal's rule allows
    // every residue up to m - 1.
    if (K + L == 0) continue;
    // Largest entry keeping every sum within 0 ... 2m-1.
    const std::int64_t most = std::min<std::int64_t>(m - 1, (2LL * m - 1 - M) / (K + L));
    const TStep step = TStep::Of(K, L, M, m);
    for (int n : RowLengths()) {
      TCase<std::int16_t> c(rng, n, 0, most);
      kernels.AddReduce16(c.above, std::span(c.below).subspan(1, static_cast<std::size_t>(n) + 1), step);
      c.Check(step, n);
    }
  }
}

TEST_P(RowKernels, General16MatchesThePlainRule) {
  const TRowKernels& kernels = *GetParam();
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t m = Modulus(32768);
    // Now and then a coefficient far outside 16 bits, which the bounds then
    // allow only on entries of 0.
    const std::int32_t K = Pick(0, 9) == 0 ? Pick(kIntMin, kIntMax) : Pick(-300, 300);
    const std::int32_t L = Pick(0, 9) == 0 ? Pick(kIntMin, kIntMax) : Pick(-300, 300);
    const std::int32_t M = Pick(-2000, 2000);
    // The absolute values are taken in 64 bits because that of kIntMin does not fit in 32. The
    // floor of 1 avoids a division by zero when K and L are both 0. For K = 300, L = -300, M =
    // 2000 the entries reach 30767 / 600 = 51, and no sum passes 32600 in size.
    const std::int64_t weight = std::max<std::int64_t>(std::abs(std::int64_t{K}) + std::abs(std::int64_t{L}), 1);
    const std::int64_t most = std::min<std::int64_t>(m - 1, (32767 - std::abs(M)) / weight);
    const TStep step = TStep::Of(K, L, M, m);
    for (int n : RowLengths()) {
      TCase<std::int16_t> c(rng, n, -most, most);
      kernels.General16(c.above, std::span(c.below).subspan(1, static_cast<std::size_t>(n) + 1), step);
      c.Check(step, n);
    }
  }
}

TEST_P(RowKernels, Wide16MatchesThePlainRule) {
  const TRowKernels& kernels = *GetParam();
  for (int trial = 0; trial < 300; ++trial) {
    const std::int32_t m = Modulus(32768);
    // Half of the coefficients are divided by 100, since full-size ones leave room only for tiny
    // entries. With K = L = -32768 and M = 0 the bound is 2^20 / 65536 = 16, while K = L = -327
    // allow up to 1603.
    const std::int32_t K = Pick(-32768, 32767) / (Pick(0, 1) == 0 ? 1 : 100);
    const std::int32_t L = Pick(-32768, 32767) / (Pick(0, 1) == 0 ? 1 : 100);
    const std::int32_t M = Pick(-(1 << 19), 1 << 19);
    const std::int64_t weight = std::max<std::int64_t>(std::abs(std::int64_t{K}) + std::abs(std::int64_t{L}), 1);
    const std::int64_t most = std::min<std::int64_t>(m - 1, ((1 << 20) - std::abs(M)) / weight);
    const TStep step = TStep::Of(K, L, M, m);
    for (int n : RowLengths()) {
      TCase<std::int16_t> c(rng, n, -most, most);
      kernels.Wide16(c.above, std::span(c.below).subspan(1, static_cast<std::size_t>(n) + 1), step);
      c.Check(step, n);
    }
  }
}

TEST_P(RowKernels, General32MatchesThePlainRuleForAnyInput) {
  const TRowKernels& kernels = *GetParam();
  static constexpr std::int32_t kEdge[] = {kIntMin, kIntMin + 1, -65536, -1, 0, 1, 2, 65536, 46341, kIntMax - 1, kIntMax};
  for (int trial = 0; trial < 400; ++trial) {
    // A quarter of the draws are edge values, a quarter small numbers and half anything in 32
    // bits, so many of the sums wrap.
    const auto coefficient = [&] {
      switch (Pick(0, 3)) {
        case 0: return kEdge[Pick(0, static_cast<std::int32_t>(std::size(kEdge)) - 1)];
        case 1: return Pick(-10, 10);
        default: return Pick(kIntMin, kIntMax);
      }
    };
    const std::int32_t K = coefficient();
    const std::int32_t L = coefficient();
    const std::int32_t M = coefficient();
    std::int32_t m = 1;
    switch (Pick(0, 3)) {
      case 0: m = Modulus(32768); break;
      case 1: m = std::vector<std::int32_t>{1, 2, 65536, 1 << 30, kIntMax, kIntMax - 1, 1000003}[static_cast<std::size_t>(Pick(0, 6))]; break;
      default: m = Pick(1, kIntMax); break;
    }
    // Now and then sums that are exact multiples of the modulus, where a
    // quotient from a reciprocal can come out one short.
    const bool multiples = trial % 4 == 0;
    const TStep step = multiples ? TStep::Of(0, 1, 0, m) : TStep::Of(K, L, M, m);
    for (int n : {1, 2, 7, 8, 9, 15, 16, 17, 100, 1001}) {
      // Entries anywhere in 32 bits: the kernel is exact for any input.
      TCase<std::int32_t> c(rng, n, kIntMin, kIntMax);
      if (multiples) {
        // Division truncates toward zero, so the multiple is never larger in size than v and
        // cannot overflow: v = -17 with m = 5 becomes -15. The rule is then just the entry above,
        // and every expected result is 0.
        for (auto& v : c.above) v = static_cast<std::int32_t>((v / m) * m);
      }
      kernels.General32(c.above, std::span(c.below).subspan(1, static_cast<std::size_t>(n) + 1), step);
      c.Check(step, n);
    }
  }
}

// Runs of entries anywhere in a row, as the engine gives each thread its own
// stretch: every start (aligned to a vector or not) and length, nothing
// written outside the run.
TEST_P(RowKernels, RunsStartingAnywhereMatchThePlainRule) {
  const TRowKernels& kernels = *GetParam();
  constexpr std::int16_t kMarker = 0x5A5A;
  for (int trial = 0; trial < 400; ++trial) {
    const int first = Pick(0, 70);
    // A count of 0 is drawn too; the kernel then gets one entry above and an empty output, and
    // must write nothing.
    const int count = Pick(0, trial % 4 == 0 ? 3000 : 90);
    const std::int32_t m = Modulus(9973);
    // Sums in 0 ... 2m-1 for AddReduce16, in 16 bits for General16, 2^20 for
    // Wide16; General32 takes anything.
    const std::int64_t most = std::min<std::int64_t>(m - 1, 16383);
    const TStep add = TStep::Of(1, 1, 0, m);
    const TStep general = TStep::Of(1, -1, 3, m);
    // Entries are clamped to an eighth of most for this rule. With m = 9973 that is 1246, so a sum
    // is at most 70 * 1246 + 1000 = 88220 in size, well inside 2^20.
    const TStep wide = TStep::Of(40, -30, 1000, m);
    const TStep any = TStep::Of(Pick(kIntMin, kIntMax), Pick(kIntMin, kIntMax), Pick(kIntMin, kIntMax), Pick(1, kIntMax));
    const auto size = static_cast<std::size_t>(first + count + 40);
    std::vector<std::int16_t> above16(size);
    std::vector<std::int32_t> above32(size);
    std::uniform_int_distribution<std::int64_t> value(0, most);
    for (std::size_t i = 0; i < size; ++i) {
      above16[i] = static_cast<std::int16_t>(value(rng));
      above32[i] = Pick(kIntMin, kIntMax);
    }
    // Each call clamps its own copy of the shared row and starts from a fresh output, so one
    // kernel's limits or writes do not affect the next check.
    const auto check16 = [&](TKernel16 kernel, const TStep& step, std::int64_t lo, std::int64_t hi) {
      std::vector<std::int16_t> a(above16), below(size, kMarker);
      for (auto& v : a) v = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, lo, hi));
      // The input needs one element more than the output, because output i takes a[i] and a[i +
      // 1]. The 40 spare elements keep that last read inside the array.
      kernel(std::span(a).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count) + 1),
             std::span(below).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)), step);
      for (std::size_t i = 0; i < size; ++i) {
        const bool inside = i >= static_cast<std::size_t>(first) && i < static_cast<std::size_t>(first + count);
        const std::int32_t want = inside ? NextEntry(step.K, step.L, step.M, step.Modulus, a[i], a[i + 1]) : kMarker;
        ASSERT_EQ(below[i], want) << "index " << i << " of a run of " << count << " from " << first << ", m=" << m;
      }
    };
    // With entries up to (m - 1) / 2 the sums stay at m - 1 or less, within the range this kernel
    // takes.
    check16(kernels.AddReduce16, add, 0, (m - 1) / 2);
    check16(kernels.General16, general, 0, most);
    check16(kernels.Wide16, wide, -most / 8, most / 8);
    {
      std::vector<std::int32_t> below(size, kMarker);
      kernels.General32(std::span(above32).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count) + 1),
                        std::span(below).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)), any);
      for (std::size_t i = 0; i < size; ++i) {
        const bool inside = i >= static_cast<std::size_t>(first) && i < static_cast<std::size_t>(first + count);
        const std::int32_t want = inside ? NextEntry(any.K, any.L, any.M, any.Modulus, above32[i], above32[i + 1]) : kMarker;
        ASSERT_EQ(below[i], want) << "index " << i << " of a run of " << count << " from " << first;
      }
    }
    {
      // Words: word j from word j+1 above and the top bit of word j.
      const TStep parity = TStep::Of(Pick(0, 3), Pick(0, 3), Pick(0, 1), 2);
      const std::size_t words = size / 8;
      const std::size_t from = static_cast<std::size_t>(first) / 8;
      // The spare 40 elements make at least five extra words, so the subtraction cannot wrap and
      // the minimum is count / 8. For first = 70 and count = 90 there are 25 words, from is 8 and
      // the run is 11 words.
      const std::size_t run = std::min(words - from - 1, static_cast<std::size_t>(count) / 8);
      std::vector<std::uint64_t> above(words), below(words, ~std::uint64_t{0});
      // Two 32-bit draws make one word. Going through an unsigned type keeps the sign of the low
      // draw from spreading into the high half.
      for (auto& w : above) w = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(Pick(kIntMin, kIntMax))) << 32) ^
                                static_cast<std::uint32_t>(Pick(kIntMin, kIntMax));
      kernels.Parity(std::span(above).subspan(from, run + 1), std::span(below).subspan(from, run), parity);
      for (std::size_t j = 0; j < words; ++j) {
        if (j < from || j >= from + run) {
          ASSERT_EQ(below[j], ~std::uint64_t{0}) << "word " << j;
          continue;
        }
        for (int b = 0; b < 64; ++b) {
          const auto up = static_cast<std::int32_t>(above[j + 1] >> b & 1U);
          // Bit 0 has its upper left in the word before, at bit 63; every other bit finds it one
          // place lower in the same word.
          const auto upperLeft = static_cast<std::int32_t>((b == 0 ? above[j] >> 63 : above[j + 1] >> (b - 1)) & 1U);
          ASSERT_EQ(static_cast<std::int32_t>(below[j] >> b & 1U), NextEntry(parity.K, parity.L, parity.M, 2, upperLeft, up))
              << "word " << j << " bit " << b;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySet, RowKernels, ::testing::ValuesIn(KernelSets()), SetName);

// The remainders of the entry rules over every sum they are used for, for a
// spread of moduli: the bounds the proofs in RowKernelEntries.h rely on.
TEST(RowKernelEntries, General16IsExactForEverySumInItsRange) {
  std::vector<std::int32_t> moduli;
  for (std::int32_t m = 2; m <= 130; ++m) moduli.push_back(m);
  for (std::int32_t m = 131; m < 32768; m += 1009) moduli.push_back(m);
  for (std::int32_t m : {255, 256, 257, 4096, 9973, 10000, 16384, 32767, 32768}) moduli.push_back(m);
  for (const std::int32_t m : moduli) {
    // The entry passed in is then the sum itself, so the loop reaches every sum directly. It
    // starts at -32767 to match the bound of 32767 on the size of a sum.
    const TStep step = TStep::Of(0, 1, 0, m);  // the sum is the entry above
    for (std::int32_t s = -32767; s <= 32767; ++s) {
      const auto got = row_entries::General16(step, 0, static_cast<std::int16_t>(s));
      // The C++ remainder takes the sign of the sum, so -7 rem 3 must give -1, not 2. FAIL ends
      // the test at the first wrong sum.
      if (got != s % m) FAIL() << s << " rem " << m << " gave " << got;
    }
  }
}

TEST(RowKernelEntries, Wide16IsExactForEverySumInItsRange) {
  std::vector<std::int32_t> moduli{2, 3, 5, 7, 10, 97, 127, 128, 129, 641, 1000, 4095, 4096, 9973, 10000, 32767, 32768};
  std::mt19937 rng(7);
  for (int i = 0; i < 12; ++i) moduli.push_back(std::uniform_int_distribution<std::int32_t>(2, 32768)(rng));
  for (const std::int32_t m : moduli) {
    for (std::int32_t s = -(1 << 20); s <= (1 << 20); ++s) {
      // Sums up to 2^20 do not fit a 16-bit entry, so M carries them and the step is built again
      // for each one.
      const TStep step = TStep::Of(0, 0, s, m);  // the sum is M
      const auto got = row_entries::Wide16(step, 0, 0);
      if (got != s % m) FAIL() << s << " rem " << m << " gave " << got;
    }
  }
}

TEST(RowKernelEntries, General32IsExactAtMultiplesAndExtremes) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> any(kIntMin, kIntMax);
  std::vector<std::int32_t> moduli{1, 2, 3, 10, 9973, 65535, 65536, 1000003, 1 << 30, kIntMax - 1, kIntMax};
  for (int i = 0; i < 200; ++i) moduli.push_back(std::uniform_int_distribution<std::int32_t>(1, i % 2 == 0 ? 40000 : kIntMax)(rng));
  for (const std::int32_t m : moduli) {
    // The argument is 64-bit because a neighbour of a multiple can fall just outside 32 bits: with
    // m = 1, q = kIntMax and d = 1 it is 2^31. Such values are dropped before the cast.
    const auto check = [&](std::int64_t s) {
      if (s < kIntMin || s > kIntMax) return;
      const TStep step = TStep::Of(0, 0, static_cast<std::int32_t>(s), m);
      const auto got = row_entries::General32(step, 0, 0);
      if (got != static_cast<std::int32_t>(s) % m) FAIL() << s << " rem " << m << " gave " << got;
    };
    for (std::int64_t s : {std::int64_t{kIntMin}, std::int64_t{kIntMin} + 1, std::int64_t{kIntMax}, std::int64_t{0}}) check(s);
    for (int i = 0; i < 5000; ++i) {
      // Tests a multiple of m and both its neighbours, where a quotient that is off by one shows.
      // For m = 10 a draw of 47 gives q = 4 and the sums 39, 40 and 41, with remainders 9, 0 and
      // 1.
      const std::int64_t q = any(rng) / m;
      for (std::int64_t d = -1; d <= 1; ++d) check(q * m + d);
      check(any(rng));
    }
  }
}

}  // namespace
