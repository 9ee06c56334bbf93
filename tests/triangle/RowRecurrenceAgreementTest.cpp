// TRowRecurrence, with every kernel set and in both ways of reading rows,
// against rows built from the plain rule NextEntry, one cell at a time: many
// coefficient sets (negative, huge, INT_MIN/INT_MAX), moduli (1, 2, 2^k,
// primes, 9973, 10000, random), ranges and Lock Ones sequences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/PlainRows.h"
#include "tests/support/RandomRule.h"
#include "triangle/RowRecurrence.h"

namespace {

// Computes the same rows twice, by TRowRecurrence and by TPlainRows, and gives up at the first
// difference. CheckAgreement is the shared loop: callbacks hand it the coefficients and the lock
// flag of each row, so the named cases, the random trials and the changing plans differ only in
// what they pass. Samples, lock flags and looked-up entries come from one seeded generator per
// test, so the order of the draws decides what is tested. The last test compares no values, only
// the form in which the engine holds its final row.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

using Row = std::vector<std::int32_t>;

// Row n from row n-1 by the rule as stated.

struct TCoefficients {
  // Entry i is K times entry i-1 of the row above, plus L times its entry i, plus M, wrapped to 32
  // bits and then reduced by m. Entries outside the row above count as 0, and the remainder keeps
  // its sign: K=-1, L=1, M=0, m=5 turns [1] into [1, -1].
  std::int32_t K, L, M, m;
};

// A locked row has entry 0 set to 1 instead of the computed value, and the next row builds on that
// 1. Random draws the flag anew for each row.
enum class TLock { Off, On, Random };

struct TAgreementCase {
  // Names the test and also seeds its generator, so renaming a case changes its samples and locks.
  std::string name;
  TCoefficients c;
  int range;
  TLock lock;
  int samples;  // entries sampled per row; 0 reads whole rows
};

std::string Describe(const TCoefficients& c) {
  return "K=" + std::to_string(c.K) + " L=" + std::to_string(c.L) + " M=" + std::to_string(c.M) +
         " m=" + std::to_string(c.m);
}

// Drives the engine and the plain rows side by side and compares every row.
void CheckAgreement(const TRowKernels& kernels, int range, int sampleCount, std::mt19937& rng,
                    const std::function<TCoefficients(int)>& coefficientsOf, const std::function<bool(int)>& lockOf) {
  std::vector<int> samples;
  if (sampleCount > 0) {
    std::uniform_int_distribution<int> entry(0, range - 1);
    for (int j = 0; j < sampleCount; ++j) samples.push_back(entry(rng));
    // Entry 0 exists from the first row on, entry range - 1 only in the last row. Drawn positions
    // may repeat, and the duplicates are kept, so the engine must answer for each of them.
    samples.push_back(0);
    samples.push_back(range - 1);
    // The count below stops at the first sample past row n, which works only on an ascending list.
    std::sort(samples.begin(), samples.end());
  }
  TRowRecurrence engine;
  engine.UseKernels(kernels);
  if (sampleCount > 0) {
    engine.Start(range, samples);
  } else {
    engine.Start(range);
  }
  TPlainRows plainRows;
  plainRows.Start(range);
  for (int n = 1; n < range; ++n) {
    const TCoefficients c = coefficientsOf(n);
    // Asked once per row and kept, because the callback may draw from the generator: a second call
    // could give the two sides different flags.
    const bool lock = lockOf(n);
    plainRows.Advance(n, c.K, c.L, c.M, c.m, lock);
    const Row plain(plainRows.Row().begin(), plainRows.Row().end());
    engine.Advance(n, c.K, c.L, c.M, c.m, lock);
    if (sampleCount > 0) {
      const auto got = engine.SampleValues();
      // Only samples inside row n have values. With samples 0, 12, 40, 40, 250 and 299, row 100
      // must give four, the repeated 40 counted twice.
      std::size_t expectedCount = 0;
      while (expectedCount < samples.size() && samples[expectedCount] <= n) ++expectedCount;
      ASSERT_EQ(got.size(), expectedCount) << "row " << n;
      for (std::size_t j = 0; j < got.size(); ++j) {
        ASSERT_EQ(got[j], plain[static_cast<std::size_t>(samples[j])])
            << "row " << n << " entry " << samples[j] << ", " << Describe(c) << (lock ? " locked" : "");
      }
    } else {
      const auto row = engine.Row();
      ASSERT_EQ(Row(row.begin(), row.end()), plain) << "row " << n << ", " << Describe(c) << (lock ? " locked" : "");
    }
    // Single entries agree with the row, in whatever form it is held.
    std::uniform_int_distribution<int> entry(0, n);
    const int i = entry(rng);
    ASSERT_EQ(engine.Value(i), plain[static_cast<std::size_t>(i)]) << "Value(" << i << ") of row " << n;
  }
}

std::vector<const TRowKernels*> KernelSets() {
  std::vector<const TRowKernels*> sets{&PortableKernels()};
  // Without this set the suites run on the portable kernels alone.
  if (Avx2Kernels() != nullptr) sets.push_back(Avx2Kernels());
  return sets;
}

std::vector<TAgreementCase> NamedCases() {
  std::vector<TAgreementCase> cases;
  // Each rule is entered twice, for whole rows and for 4 drawn samples, to which CheckAgreement
  // adds the two ends.
  const auto both = [&](const std::string& name, TCoefficients c, int range, TLock lock) {
    cases.push_back({name + "_WholeRows", c, range, lock, 0});
    cases.push_back({name + "_Sampled", c, range, lock, 4});
  };
  // Binomial rows under primes are read directly once long enough (4+2
  // samples: from row 384, or 768 for modulus 2).
  both("BinomialMod2", {1, 1, 0, 2}, 1100, TLock::Random);
  both("BinomialMod3", {1, 1, 0, 3}, 1100, TLock::Random);
  both("BinomialMod7", {1, 1, 0, 7}, 800, TLock::Off);
  both("BinomialMod97", {1, 1, 0, 97}, 800, TLock::On);
  both("BinomialMod9973", {1, 1, 0, 9973}, 800, TLock::Random);
  both("BinomialMod65521", {1, 1, 0, 65521}, 600, TLock::Off);
  both("BinomialMod10000", {1, 1, 0, 10000}, 600, TLock::Random);
  both("BinomialMod4096", {1, 1, 0, 4096}, 600, TLock::Random);
  both("BinomialMod1", {1, 1, 0, 1}, 300, TLock::Random);
  both("BinomialMod65537", {1, 1, 0, 65537}, 500, TLock::Off);
  both("BinomialModIntMax", {1, 1, 0, kIntMax}, 300, TLock::Off);
  both("ParityWithOffset", {1, 1, 1, 2}, 500, TLock::Random);
  both("ParityOddCoefficients", {3, 5, 0, 2}, 500, TLock::Random);
  both("NegativeUnderModulus2", {-1, 1, 0, 2}, 400, TLock::Random);
  both("Coefficients351Mod97", {3, 5, 1, 97}, 500, TLock::Random);
  both("Coefficients3m25Mod9973", {3, -2, 5, 9973}, 500, TLock::Random);
  both("NegativeKMod5", {-1, 1, 0, 5}, 400, TLock::Off);
  both("LargeCoefficientsMod10000", {1000, -999, 12345, 10000}, 400, TLock::Random);
  both("ProductsWrap", {65536, 65536, 0, 100000}, 300, TLock::Random);
  both("ExtremeCoefficients", {kIntMax, kIntMin, 7, 10}, 400, TLock::Random);
  // An unlocked row 1 starts with 1 - 2^31 = -2147483647, whose remainder by 9973 is -7530.
  both("OffsetIntMin", {1, 1, kIntMin, 9973}, 300, TLock::Random);
  both("OffsetIntMax", {2, 3, kIntMax, 32768}, 300, TLock::Random);
  both("ModulusIntMax", {kIntMax, kIntMax, kIntMax, kIntMax}, 300, TLock::Random);
  both("ModulusPowerOfTwo", {7, -3, 11, 1 << 20}, 300, TLock::Random);
  // A remainder by 1 is 0 for negative sums too, so only a locked entry 0 can differ from 0.
  both("ModulusOneNegative", {-5, 3, -7, 1}, 200, TLock::Random);
  return cases;
}

class RowRecurrenceAgreement
    : public ::testing::TestWithParam<std::tuple<const TRowKernels*, TAgreementCase>> {};

TEST_P(RowRecurrenceAgreement, EveryRowMatchesThePlainRule) {
  const auto& [kernels, c] = GetParam();
  // The seed depends on the case name alone, so each kernel set meets the same samples and lock
  // flags.
  std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>{}(c.name)));
  std::bernoulli_distribution flip(0.3);
  CheckAgreement(
      *kernels, c.range, c.samples, rng, [&](int) { return c.c; },
      [&](int) { return c.lock == TLock::On || (c.lock == TLock::Random && flip(rng)); });
}

INSTANTIATE_TEST_SUITE_P(NamedCases, RowRecurrenceAgreement,
                         ::testing::Combine(::testing::ValuesIn(KernelSets()), ::testing::ValuesIn(NamedCases())),
                         [](const auto& info) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // kernel sets need different Names and case names can't hold spaces or
                           // dashes.
                           return std::string(std::get<0>(info.param)->Name) + "_" + std::get<1>(info.param).name;
                         });

// Random coefficient sets and moduli from mixed distributions.
class RowRecurrenceRandom : public ::testing::TestWithParam<const TRowKernels*> {};

TCoefficients RandomCoefficients(std::mt19937& rng) {
  const TRandomRule r = DrawRandomRule(rng, {2, 3, 5, 97, 9973, 10000, 32768, 65521});
  return {r.K, r.L, r.M, r.m};
}

TEST_P(RowRecurrenceRandom, RandomCoefficientsAndLocks) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 120; ++trial) {
    // Every fourth trial is the binomial rule under a drawn modulus. The choices below hang on the
    // same counter, so these trials also run unlocked and over whole rows.
    const TCoefficients c = trial % 4 == 0 ? TCoefficients{1, 1, 0, RandomCoefficients(rng).m} : RandomCoefficients(rng);
    const int range = std::vector<int>{2, 3, 40, 130, 300}[static_cast<std::size_t>(trial % 5)];
    const double lockChance = std::vector<double>{0.0, 1.0, 0.5, 0.05}[static_cast<std::size_t>(trial % 4)];
    std::bernoulli_distribution lock(lockChance);
    // Trial 13, for example, has range 130, lock chance 1.0 and 7 drawn samples besides the two
    // ends.
    const int samples = trial % 2 == 0 ? 0 : 1 + trial % 7;
    SCOPED_TRACE(Describe(c) + " range " + std::to_string(range));
    CheckAgreement(*GetParam(), range, samples, rng, [&](int) { return c; }, [&](int) { return lock(rng); });
    // A failed ASSERT leaves only CheckAgreement, so without this check the remaining trials would
    // still run after a mismatch.
    if (HasFatalFailure()) return;
  }
}

// The coefficients may change from row to row: every change of form (bits,
// 16-bit, 32-bit, an edge alone, binomials read directly) keeps the values.
TEST_P(RowRecurrenceRandom, CoefficientsChangingBetweenRows) {
  std::mt19937 rng(99);
  const std::vector<TCoefficients> pool{{1, 1, 0, 2},    {1, 1, 0, 3},      {1, 1, 0, 9973}, {3, -2, 5, 9973},
                                        {1, 1, 1, 2},    {7, 7, 0, 1},      {kIntMax, 3, -1, 1000},
                                        {3, 5, 1, 97},   {1, 1, 0, 10000},  {-1, 1, 0, 5}};
  for (int trial = 0; trial < 40; ++trial) {
    // Long stretches of one set, so that each form settles in before the next change.
    std::vector<TCoefficients> plan;
    const int range = 900;
    // The last stretch may overshoot the range. Rows 1 to 899 read plan[n]; plan[0] and the
    // surplus stay unread.
    while (static_cast<int>(plan.size()) < range) {
      const TCoefficients c = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
      const int stretch = std::uniform_int_distribution<int>(1, 400)(rng);
      for (int i = 0; i < stretch; ++i) plan.push_back(c);
    }
    std::bernoulli_distribution lock(0.2);
    CheckAgreement(*GetParam(), range, trial % 2 == 0 ? 0 : 2, rng,
                   [&](int n) { return plan[static_cast<std::size_t>(n)]; }, [&](int) { return lock(rng); });
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(EverySet, RowRecurrenceRandom, ::testing::ValuesIn(KernelSets()),
                         [](const auto& info) { return std::string(info.param->Name); });

// The fast forms are the ones the speed of long drawings rests on: each case
// names the form its rows must settle in.
struct TFormCase {
  std::string name;
  TCoefficients c;
  int range;
  int samples;
  TRowRecurrence::TForm form;
};

class RowRecurrenceForms : public ::testing::TestWithParam<TFormCase> {};

TEST_P(RowRecurrenceForms, LongRowsSettleInTheFastForm) {
  const TFormCase& f = GetParam();
  TRowRecurrence engine;
  std::vector<int> samples;
  // Ascending, distinct positions: 10 samples in range 3000 give 0, 299, 599 and so on up to 2699.
  for (int j = 0; j < f.samples; ++j) samples.push_back(j * (f.range - 1) / std::max(f.samples, 1));
  if (f.samples > 0) {
    engine.Start(f.range, samples);
  } else {
    engine.Start(f.range);
  }
  for (int n = 1; n < f.range; ++n) engine.Advance(n, f.c.K, f.c.L, f.c.M, f.c.m, n % 3 == 0);
  EXPECT_EQ(engine.Form(), f.form);
}

// With samples, the binomial rule is read directly under the prime 9973 but stays in 16-bit
// entries under 10000, which is not prime. Without samples even the prime case computes its rows.
INSTANTIATE_TEST_SUITE_P(
    Forms, RowRecurrenceForms,
    ::testing::Values(TFormCase{"BinomialMod2InBits", {1, 1, 0, 2}, 3000, 0, TRowRecurrence::TForm::Bits},
                      TFormCase{"BinomialMod9973In16Bits", {1, 1, 0, 9973}, 3000, 0, TRowRecurrence::TForm::Int16},
                      TFormCase{"SampledBinomialMod9973ReadDirectly", {1, 1, 0, 9973}, 3000, 10, TRowRecurrence::TForm::Binomial},
                      TFormCase{"SampledBinomialMod2ReadDirectly", {1, 1, 0, 2}, 3000, 10, TRowRecurrence::TForm::Binomial},
                      TFormCase{"SampledBinomialMod10000In16Bits", {1, 1, 0, 10000}, 3000, 10, TRowRecurrence::TForm::Int16},
                      TFormCase{"General351Mod97In16Bits", {3, 5, 1, 97}, 3000, 0, TRowRecurrence::TForm::Int16},
                      TFormCase{"General3m25Mod9973In16Bits", {3, -2, 5, 9973}, 3000, 0, TRowRecurrence::TForm::Int16},
                      TFormCase{"HugeCoefficientsIn32Bits", {kIntMax, 3, 1, 10000}, 3000, 0, TRowRecurrence::TForm::Int32},
                      TFormCase{"Modulus1AsEdgeOnly", {5, 5, 5, 1}, 3000, 0, TRowRecurrence::TForm::Edge}),
    [](const auto& info) { return info.param.name; });

}  // namespace
