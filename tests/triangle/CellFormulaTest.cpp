// TCellFormula: which rules it takes, and for each taken rule every entry of a
// few hundred rows against the plain row loop, the row recurrence itself deep
// down, and Lock Ones switched during a drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz/PlainRows.h"
#include "triangle/CellFormula.h"

namespace {

// Checks TCellFormula, which gives single entries or batches of a row straight from the row and
// entry numbers, against TPlainRows, which builds each row from the one before. TCellFormula::For
// either takes a rule or returns nothing, and the case tables fix which outcome is due before
// entries are compared. Rows too deep to build are checked through the recurrence between
// neighbouring entries instead. The last test drives both sides in step while Lock Ones changes,
// so a switch must reach the formula before the plain rows advance.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
using TRule = TCellFormula::TRule;

struct TFormulaCase {
  std::string name;
  std::int32_t K, L, M, modulus;
  bool lockOnes;
  std::optional<TRule> rule;  // nothing: left to the row loop
};

// GoogleTest appends this to the test name, so the names within one table must be unique and made
// of letters and digits.
std::string CaseName(const ::testing::TestParamInfo<TFormulaCase>& info) { return info.param.name; }

class CellFormulaRules : public ::testing::TestWithParam<TFormulaCase> {};

// Every entry of rows 0 ... 299 (and the first entry past each row) against the
// plain rows, one at a time and a row at a time.
TEST_P(CellFormulaRules, TakesTheRuleExactlyWhenItsRowsMatchThePlainRows) {
  const TFormulaCase& c = GetParam();
  const auto formula = TCellFormula::For(c.K, c.L, c.M, c.modulus, c.lockOnes);
  // Has to stop the test on a mismatch, because the lines below dereference both optionals. A case
  // that expects a refusal is finished once this holds.
  ASSERT_EQ(formula.has_value(), c.rule.has_value());
  if (!formula) return;
  EXPECT_EQ(formula->Rule(), *c.rule);
  constexpr int kRows = 300;
  TPlainRows plain;
  plain.Start(kRows);
  // Row n is asked for entries 0 ... n+1, so the last row, 299, needs 301 positions and as many
  // places in the output.
  std::vector<std::uint64_t> ks(kRows + 1);
  for (int k = 0; k <= kRows; ++k) ks[static_cast<std::size_t>(k)] = static_cast<std::uint64_t>(k);
  std::vector<std::int32_t> out(kRows + 1);
  for (int n = 0; n < kRows; ++n) {
    // Row 0 comes from Start; Advance(n) then turns row n-1 into row n, so the rows have to be
    // visited in order.
    if (n > 0) plain.Advance(n, c.K, c.L, c.M, c.modulus, c.lockOnes);
    const auto row = plain.Row();
    const auto un = static_cast<std::uint64_t>(n);
    formula->Row(un, {ks.data(), static_cast<std::size_t>(n) + 2}, out);
    for (int k = 0; k <= n; ++k) {
      ASSERT_EQ(formula->Value(un, static_cast<std::uint64_t>(k)), row[static_cast<std::size_t>(k)]) << "n=" << n << " k=" << k;
      ASSERT_EQ(out[static_cast<std::size_t>(k)], row[static_cast<std::size_t>(k)]) << "row batch, n=" << n << " k=" << k;
    }
    // Positions past the end of a row must read as 0, through the single lookup as well as through
    // the batch.
    ASSERT_EQ(formula->Value(un, un + 1), 0);
    ASSERT_EQ(out[static_cast<std::size_t>(n) + 1], 0);
  }
}

// Deep down, the values still obey the recurrence they stand for:
// entry (n+1, k+1) = (K (n, k) + L (n, k+1) + M) mod m, and the left edge.
TEST_P(CellFormulaRules, DeepValuesObeyTheRecurrence) {
  const TFormulaCase& c = GetParam();
  const auto formula = TCellFormula::For(c.K, c.L, c.M, c.modulus, c.lockOnes);
  if (!formula || c.modulus == 1) return;  // modulus 1: all shown above
  std::mt19937_64 rng(17);
  const auto m = static_cast<std::int64_t>(c.modulus);
  // The % of C++ keeps the sign of the dividend, so m is added before a second reduction: with m =
  // 10, x = -3 gives -3, then 7, then 7. The result is always in 0 ... m-1.
  const auto reduce = [m](std::int64_t x) { return static_cast<std::int32_t>(((x % m) + m) % m); };
  std::vector<std::uint64_t> ks(64);
  std::vector<std::int32_t> out(ks.size());
  for (int t = 0; t < 400; ++t) {
    // Even trials sit just above 10^18; odd ones spread below 2^62, which leaves room for n + 1
    // and n + 3 without wrapping.
    const std::uint64_t n = t % 2 == 0 ? 1000000000000000000ULL + rng() % 1000 : (rng() >> 2);
    // Every fourth trial stays within entries 0 ... 4, next to the left edge, which a uniform draw
    // at this depth would practically never reach. The others keep k below n, so k + 1 is still
    // inside row n.
    const std::uint64_t k = t % 4 == 0 ? rng() % 5 : rng() % n;
    const std::int64_t upperLeft = formula->Value(n, k);
    const std::int64_t above = formula->Value(n, k + 1);
    // The two entries are held in 64 bits, so the products are too: a coefficient near 2^30 times
    // an entry would not fit in 32.
    ASSERT_EQ(formula->Value(n + 1, k + 1), reduce(c.K * upperLeft + c.L * above + c.M)) << "n=" << n << " k=" << k;
    // The edge has no upper-left neighbour, so K drops out. Lock Ones replaces the whole step by
    // 1, which is already reduced because modulus 1 returned earlier.
    const std::int32_t edge = c.lockOnes ? 1 : reduce(c.L * static_cast<std::int64_t>(formula->Value(n, 0)) + c.M);
    ASSERT_EQ(formula->Value(n + 1, 0), edge) << "n=" << n;
    // Unlike the consecutive positions of the previous test, these come in no order and may
    // repeat; each output must still match its own position.
    for (auto& x : ks) x = rng() % (n + 3);  // some past the row
    formula->Row(n, ks, out);
    for (std::size_t j = 0; j < ks.size(); ++j) ASSERT_EQ(out[j], formula->Value(n, ks[j])) << "n=" << n << " k=" << ks[j];
  }
}

// The bound cases turn on whether (K + L)(m - 1) + M, the largest sum before reduction, fits in a
// signed 32-bit integer. With m = 10000 and L = 200000, K = 14769 gives 214769 * 9999 =
// 2147475231, which fits under 2147483647, while K = 14770 gives 2147485230 and is refused. A
// locked weighted rule is taken only where L mod m is 1, as with 11 mod 10, since the edge then
// stays 1 by itself.
INSTANTIATE_TEST_SUITE_P(
    Rules, CellFormulaRules,
    ::testing::Values(
        // Binomials, with or without Lock Ones.
        TFormulaCase{"BinomialMod2", 1, 1, 0, 2, false, TRule::Binomial},
        TFormulaCase{"BinomialMod10000Locked", 1, 1, 0, 10000, true, TRule::Binomial},
        TFormulaCase{"BinomialMod9973", 1, 1, 0, 9973, false, TRule::Binomial},
        TFormulaCase{"BinomialMod65535", 1, 1, 0, 65535, false, TRule::Binomial},
        TFormulaCase{"BinomialModTooLargeForTheTables", 1, 1, 0, 65536, false, std::nullopt},
        // Modulus 1: any coefficients; a locked edge stays 1.
        TFormulaCase{"Modulus1", 1, 1, 0, 1, false, TRule::ModulusOne},
        TFormulaCase{"Modulus1Locked", 1, 1, 0, 1, true, TRule::ModulusOne},
        TFormulaCase{"Modulus1AnyCoefficientsLocked", kIntMin, -7, kIntMax, 1, true, TRule::ModulusOne},
        TFormulaCase{"Modulus1AnyCoefficients", 3, kIntMin, -5, 1, false, TRule::ModulusOne},
        TFormulaCase{"Modulus0Refused", 1, 1, 0, 0, false, std::nullopt},
        // Weighted binomials.
        TFormulaCase{"Weighted2And3Mod1000", 2, 3, 0, 1000, false, TRule::Weighted},
        TFormulaCase{"Weighted7And5Mod9973", 7, 5, 0, 9973, false, TRule::Weighted},
        TFormulaCase{"WeightedZeroK", 0, 5, 0, 7, false, TRule::Weighted},
        TFormulaCase{"WeightedZeroL", 4, 0, 0, 9, false, TRule::Weighted},
        TFormulaCase{"WeightedBothZero", 0, 0, 0, 12, false, TRule::Weighted},
        TFormulaCase{"WeightedLargeCoefficientsMod8", 123456789, 98765431, 0, 8, false, TRule::Weighted},
        TFormulaCase{"WeightedLargeCoefficientsMod16Refused", 123456789, 98765431, 0, 16, false, std::nullopt},
        TFormulaCase{"WeightedSumExactly2To31Minus1", 1 << 30, (1 << 30) - 1, 0, 2, false, TRule::Weighted},
        TFormulaCase{"WeightedSumExactly2To31Refused", 1 << 30, 1 << 30, 0, 2, false, std::nullopt},
        TFormulaCase{"WeightedMod10000AtTheBound", 14769, 200000, 0, 10000, false, TRule::Weighted},
        TFormulaCase{"WeightedMod10000PastTheBound", 14770, 200000, 0, 10000, false, std::nullopt},
        TFormulaCase{"WeightedLockedEdgeAlreadyOne", 3, 11, 0, 10, true, TRule::Weighted},
        TFormulaCase{"WeightedLockedLargeLOneModM", 6, 1000001, 0, 1000, true, TRule::Weighted},
        TFormulaCase{"WeightedLockedEdgeChangesRefused", 2, 3, 0, 1000, true, std::nullopt},
        TFormulaCase{"NegativeKRefused", -1, 1, 0, 10, false, std::nullopt},
        TFormulaCase{"NegativeLRefused", 2, -3, 0, 97, false, std::nullopt},
        // K = L = 1 with M > 0.
        TFormulaCase{"InjectedM7Mod10000", 1, 1, 7, 10000, false, TRule::Injected},
        TFormulaCase{"InjectedM1Mod2", 1, 1, 1, 2, false, TRule::Injected},
        TFormulaCase{"InjectedM5Mod6", 1, 1, 5, 6, false, TRule::Injected},
        TFormulaCase{"InjectedMLargerThanModulus", 1, 1, 1234567, 625, false, TRule::Injected},
        TFormulaCase{"InjectedMod9973", 1, 1, 9972, 9973, false, TRule::Injected},
        TFormulaCase{"InjectedSumExactly2To31Minus1", 1, 1, kIntMax - 2 * 9999, 10000, false, TRule::Injected},
        TFormulaCase{"InjectedSumExactly2To31Refused", 1, 1, kIntMax - 2 * 9999 + 1, 10000, false, std::nullopt},
        TFormulaCase{"InjectedLockedRefused", 1, 1, 7, 10000, true, std::nullopt},
        TFormulaCase{"NegativeMRefused", 1, 1, -1, 10, false, std::nullopt},
        // Everything else.
        TFormulaCase{"GeneralRuleRefused", 2, 3, 1, 97, false, std::nullopt},
        TFormulaCase{"WeightedWithMRefused", 1, 2, 1, 10, false, std::nullopt}),
    CaseName);

// The M > 0 identity and the weighted binomials over many moduli and
// coefficients, 60 rows each, against the plain rows.
TEST(CellFormula, ManyModuliAndCoefficientsMatchThePlainRows) {
  constexpr int kRows = 60;
  std::vector<std::vector<std::int32_t>> coefficients;  // K, L, M
  // For some moduli M reduces to 0, such as M = 100 with m = 10, and the rows must then fall back
  // to plain binomials.
  for (const std::int32_t M : {1, 2, 3, 5, 7, 11, 100, 1000, 65535, 999999}) coefficients.push_back({1, 1, M});
  // K = 0 leaves only the left edge nonzero and L = 0 only the last entry of each row, so a zero
  // coefficient raised to the power 0 has to count as 1.
  for (const std::int32_t K : {0, 1, 2, 5}) {
    for (const std::int32_t L : {0, 1, 3, 4}) coefficients.push_back({K, L, 0});
  }
  std::vector<std::int32_t> moduli;
  for (std::int32_t m = 2; m <= 128; ++m) moduli.push_back(m);
  for (const std::int32_t m : {243, 625, 1000, 1024, 4096, 6561, 9973, 9999, 10000, 65535}) moduli.push_back(m);
  for (const std::int32_t m : moduli) {
    for (const auto& c : coefficients) {
      const auto formula = TCellFormula::For(c[0], c[1], c[2], m, false);
      // No combination here may be refused: the largest sum before reduction is 2 * 65534 + 999999
      // = 1131067, far inside 32 bits.
      ASSERT_TRUE(formula.has_value());
      TPlainRows plain;
      plain.Start(kRows);
      for (int n = 1; n < kRows; ++n) {
        plain.Advance(n, c[0], c[1], c[2], m, false);
        const auto row = plain.Row();
        for (int k = 0; k <= n; ++k) {
          ASSERT_EQ(formula->Value(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k)), row[static_cast<std::size_t>(k)])
              << "K=" << c[0] << " L=" << c[1] << " M=" << c[2] << " m=" << m << " n=" << n << " k=" << k;
        }
      }
    }
  }
}

struct TLockSwitchCase {
  std::string name;
  std::int32_t K, L, M, modulus;
  bool startLocked;
  // When false, the first switch asked for must be refused.
  bool switchesKept;  // every switch of Lock Ones keeps the formula
};

class CellFormulaLockSwitch : public ::testing::TestWithParam<TLockSwitchCase> {};

// Lock Ones flipped at random rows, as a user may do during a drawing: where
// the formula takes the switch, its rows stay those of the plain loop.
TEST_P(CellFormulaLockSwitch, KeepsThePlainRowsOrRefusesTheSwitch) {
  const TLockSwitchCase& c = GetParam();
  auto formula = TCellFormula::For(c.K, c.L, c.M, c.modulus, c.startLocked);
  ASSERT_TRUE(formula.has_value());
  constexpr int kRows = 200;
  std::mt19937 rng(23);
  TPlainRows plain;
  plain.Start(kRows);
  bool lock = c.startLocked;
  bool refused = false;
  for (int n = 1; n < kRows; ++n) {
    if (rng() % 10 == 0) {
      lock = !lock;
      // Comes before Advance, so that row n is made under the new setting on both sides. Only the
      // newest row is compared, since older ones were made under earlier settings.
      if (!formula->SetLockOnes(lock)) {
        refused = true;
        // lock has already been flipped, so !lock is the setting from before the refused call.
        EXPECT_EQ(formula->LockOnes(), !lock);  // unchanged
        // From here the plain rows would follow a setting the formula did not take, so there is
        // nothing left to compare.
        break;
      }
    }
    plain.Advance(n, c.K, c.L, c.M, c.modulus, lock);
    const auto row = plain.Row();
    for (int k = 0; k <= n; ++k) {
      ASSERT_EQ(formula->Value(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k)), row[static_cast<std::size_t>(k)])
          << "n=" << n << " k=" << k << " lock=" << lock;
    }
  }
  // Also fails if a case due to refuse never meets a switch; the fixed seed makes the switch rows
  // the same on each run.
  EXPECT_EQ(refused, !c.switchesKept);
}

// Switches are kept where the edge can follow them: with L = 11 and m = 10 an edge of 1 stays 1
// either way. With L = 3 and m = 1000 it would go from 1 to 3, and with M = 7 from 1 to 8, so
// locking changes the rows below and is refused.
INSTANTIATE_TEST_SUITE_P(Switches, CellFormulaLockSwitch,
                         ::testing::Values(TLockSwitchCase{"Binomial", 1, 1, 0, 10000, false, true},
                                           TLockSwitchCase{"Modulus1", 5, -3, 9, 1, true, true},
                                           TLockSwitchCase{"WeightedEdgeAlreadyOne", 3, 11, 0, 10, false, true},
                                           TLockSwitchCase{"WeightedEdgeChanges", 2, 3, 0, 1000, false, false},
                                           TLockSwitchCase{"Injected", 1, 1, 7, 10000, false, false}),
                         [](const ::testing::TestParamInfo<TLockSwitchCase>& info) { return info.param.name; });

}  // namespace
