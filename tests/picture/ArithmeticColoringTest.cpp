// The colourings by arithmetic as the one painter paints them, pixel by
// pixel, against colour indices worked out apart from the engine: primitive
// roots, logarithms and orders by brute force, the character by Euler's
// criterion, the last non-zero digit and the unit part from exact 128-bit
// binomials on small rows and by Anton's formula deep down, and the plain
// row loop for rules without the binomials' closed form. Also their names in
// the location text, and the moduli and rules each refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PlainPicture.h"
#include "picture/ArithmeticColoring.h"
#include "picture/Bitmap.h"
#include "picture/ViewLocation.h"
#include "picture/ViewPainter.h"
#include "tests/support/ArithmeticOracles.h"
#include "tests/support/NumberTheoryOracles.h"
#include "triangle/Workers.h"

namespace {

// One picture to paint and check. Rows and entries are given by their first and last, both
// included; Width and Height are the pixels the region is painted into.
struct TArithmeticCase {
  const char* Name;
  TColoring Coloring;
  TRowRule Rule;
  bool LockOnes;
  std::uint64_t FirstRow, LastRow, FirstEntry, LastEntry;
  int Width, Height;
};

void PrintTo(const TArithmeticCase& c, std::ostream* os) { *os << c.Name; }

// The prime of m = p^e.
std::uint64_t PrimeOf(std::uint64_t m) {
  // The smallest divisor from 2 up is prime, and for a prime power it is the prime: 343 gives 7. m
  // must be at least 2, as 1 has no divisor to stop the loop.
  for (std::uint64_t p = 2;; ++p) {
    if (m % p == 0) return p;
  }
}

// The colour index of a cell with value v (its residue) and, for the
// binomials, the exact C(n, k) where it fits in 128 bits (small rows).
class TExpected {
 public:
  // The members are initialised in the order they are declared: m_ first, then p_ from m_, then
  // root_ from p_. Moving the declarations about would read a value before it is set.
  explicit TExpected(const TArithmeticCase& c)
      : c_(c), m_(static_cast<std::uint64_t>(c.Rule.Modulus)), p_(PrimeOf(m_)),
        root_(oracle::BrutePrimitiveRoot(p_)) {
    // Collected in rising order, which fixes the colour index of each order. For p = 31 the list
    // is 1, 2, 3, 5, 6, 10, 15, 30.
    for (std::uint64_t d = 1; d < p_; ++d) {
      if ((p_ - 1) % d == 0) divisors_.push_back(d);
    }
  }

  // Gives the index into the recipe's colours, with 0 for a zero residue under the log, order and
  // character. exact may be null except for UnitPart, which dereferences it.
  int Index(std::uint64_t n, std::uint64_t k, std::uint64_t v, const oracle::TUint128* exact) const {
    switch (c_.Coloring) {
      case TColoring::DiscreteLog:
        // Logarithms run from 0 to p - 2 and are shifted by one to keep 0 for the zero residue, so
        // the value 1, with logarithm 0, gets index 1.
        return v == 0 ? 0 : oracle::BruteLog(v, root_, p_) + 1;
      case TColoring::Order: {
        if (v == 0) return 0;
        // The order of a non-zero residue divides p - 1, so the search finds it. Under 31 an order
        // of 5 is at position 3 and gets index 4.
        const auto at = std::find(divisors_.begin(), divisors_.end(), oracle::BruteOrder(v, p_));
        return 1 + static_cast<int>(at - divisors_.begin());
      }
      case TColoring::Character: {
        // Squares get 1 and non-squares 2: under 11, 3 is a square since 5 * 5 = 25 leaves 3,
        // while 2 is none.
        const int c = oracle::EulerCharacter(v, p_);
        return c == 0 ? 0 : (c > 0 ? 1 : 2);
      }
      case TColoring::LastDigit:
        // The source matters, since a residue of 0 hides the digit of a binomial divisible by m.
        // The exact number is used where there is one, Anton's formula for binomials deep down,
        // and the residue only for other rules: 6 under 9 is 20 in base 3, so its digit is 2.
        if (exact != nullptr) return static_cast<int>(oracle::UnitOf(*exact, p_, p_));
        if (Binomial()) return static_cast<int>(oracle::AntonDigit(n, k, p_));
        return v == 0 ? 0 : static_cast<int>(oracle::UnitOf(v, p_, p_));
      default:
        // Reached for UnitPart, which keeps the unit modulo the whole of m, not just modulo p as
        // the digit does.
        return static_cast<int>(oracle::UnitOf(*exact, p_, m_));
    }
  }
  // True for the plain sum of the two entries above. With Lock Ones set the case goes through the
  // row loop instead, which needs no closed form.
  bool Binomial() const { return c_.Rule.K == 1 && c_.Rule.L == 1 && c_.Rule.M == 0 && !c_.LockOnes; }

 private:
  TArithmeticCase c_;
  std::uint64_t m_;
  std::uint64_t p_;
  std::uint64_t root_;
  std::vector<std::uint64_t> divisors_;
};

class ArithmeticPictures : public testing::TestWithParam<TArithmeticCase> {};

TEST_P(ArithmeticPictures, PaintEachCellInTheColourOfItsArithmetic) {
  const TArithmeticCase& c = GetParam();
  // Maps pixels to cells for both the painter and the check below, so the two speak of the same
  // cell at each pixel.
  const TTriangleView view = TTriangleView::OfRegion(c.FirstRow, c.LastRow, c.FirstEntry, c.LastEntry, c.Width, c.Height);
  TViewSettings settings;
  settings.Recipe.Rule = c.Rule;
  settings.Recipe.LockOnes = c.LockOnes;
  settings.Recipe.Coloring = c.Coloring;
  // A colour of its own for each index (an odd multiplier is one to one mod 2^24).
  for (std::int32_t i = 0; i < c.Rule.Modulus; ++i) {
    settings.Recipe.Colors.push_back(static_cast<TColor>((0x2F3B1U * static_cast<unsigned>(i) + 0x123456U) & 0xFFFFFFU));
  }
  TBitmap picture(view.Width(), view.Height());
  TWorkers workers(2);
  TViewPass pass;
  pass.Workers = &workers;
  ASSERT_TRUE(TViewPainter(settings).Paint(view, picture.View(), {}, pass));

  const TExpected expected(c);
  // Rows up to 128 fit: C(128, 64) is about 2.4e37, below the 3.4e38 that 128 bits can hold.
  const bool smallRows = c.LastRow < 129;
  const auto exact = expected.Binomial() && smallRows ? oracle::ExactRows(static_cast<int>(c.LastRow) + 1)
                                                      : std::vector<std::vector<oracle::TUint128>>();
  // Builds every row from the top down to LastRow, so a case with another rule has to stay at
  // small rows.
  const std::vector<std::vector<std::int32_t>> rows =
      expected.Binomial() ? std::vector<std::vector<std::int32_t>>() : PlainRowsTo(c.Rule, c.LockOnes, c.LastRow);
  const auto m = static_cast<std::uint64_t>(c.Rule.Modulus);
  int cells = 0;
  std::vector<bool> seen(m, false);
  for (int y = 0; y < view.Height(); ++y) {
    for (int x = 0; x < view.Width(); ++x) {
      std::uint64_t n = 0, k = 0;
      // White is what is expected where a pixel meets no cell, so the ground beside the triangle
      // is checked too.
      TColor color = clWhite;
      // RowAt has to succeed first, as it sets the n that EntryAt takes.
      if (view.RowAt(y, n) && view.EntryAt(x, n, k)) {
        const oracle::TUint128* big = exact.empty() ? nullptr : &exact[n][k];
        std::uint64_t v = 0;
        if (!expected.Binomial()) {
          v = static_cast<std::uint64_t>(rows[n][k]);
        } else {
          // The exact number is reduced where it is known; deep rows go through LucasBinomial. In
          // the one deep case with a composite modulus, 25, Index takes the digit from n and k and
          // does not look at v.
          v = big != nullptr ? static_cast<std::uint64_t>(*big % m) : LucasBinomial(n, k, m);
        }
        const int index = expected.Index(n, k, v, big);
        seen[static_cast<std::size_t>(index)] = true;
        color = settings.Recipe.Colors[static_cast<std::size_t>(index)];
        ++cells;
      }
      ASSERT_EQ(picture.Pixel(x, y), color) << "pixel " << x << ", " << y << " row " << n << " entry " << k;
    }
  }
  // Guards against a view that misses the triangle, where every pixel would match as white and
  // nothing would have been tested.
  EXPECT_GT(cells, 0);
  // A picture of several colours, within the count the colouring documents.
  const auto used = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), true));
  // (Under a power of 2 the last non-zero binary digit is always 1.)
  EXPECT_GE(used, c.Coloring == TColoring::LastDigit && c.Rule.Modulus % 2 == 0 ? 1U : 2U);
  // Indices from count on must not turn up in any cell, which ties the documented count to what
  // was really painted.
  const std::size_t count = ArithmeticColorCount(c.Coloring, c.Rule.Modulus);
  for (std::size_t i = count; i < seen.size(); ++i) EXPECT_FALSE(seen[i]) << "index " << i << " past " << count;
}

// Fits easily in 64 bits, yet the binomials of such rows are far beyond 128, so only the oracles
// that work from n and k can serve here.
constexpr std::uint64_t kDeep = 1000000000000000000ULL;

// A new case has to suit its oracle: a prime modulus for log, order and character, a prime power
// for digit and unit, and for the unit part also the binomials with a last row of at most 128,
// because its index is read from the exact number.
INSTANTIATE_TEST_SUITE_P(
    Table, ArithmeticPictures,
    testing::Values(
        TArithmeticCase{"LogOfBinomialsUnder13", TColoring::DiscreteLog, {1, 1, 0, 13}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"LogOfBinomialsUnder97NearRow1e18", TColoring::DiscreteLog, {1, 1, 0, 97}, false,
                        kDeep - 60, kDeep, 0, 60, 61, 61},
        TArithmeticCase{"LogRowByRowUnder7", TColoring::DiscreteLog, {2, 3, 1, 7}, false, 0, 100, 0, 100, 202, 101},
        TArithmeticCase{"OrderOfBinomialsUnder31", TColoring::Order, {1, 1, 0, 31}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"OrderWithLockOnesUnder11", TColoring::Order, {1, 3, 0, 11}, true, 0, 90, 0, 90, 182, 91},
        TArithmeticCase{"CharacterOfBinomialsUnder11", TColoring::Character, {1, 1, 0, 11}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"CharacterUnder9973NearRow1e18", TColoring::Character, {1, 1, 0, 9973}, false, kDeep - 40,
                        kDeep, 123456789, 123456829, 41, 41},
        TArithmeticCase{"DigitOfBinomialsUnder27", TColoring::LastDigit, {1, 1, 0, 27}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"DigitOfBinomialsUnder8", TColoring::LastDigit, {1, 1, 0, 8}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"DigitOfBinomialsUnder25NearRow1e18", TColoring::LastDigit, {1, 1, 0, 25}, false, kDeep - 50,
                        kDeep, 5000, 5050, 51, 51},
        TArithmeticCase{"DigitOfTheResidueOfAnotherRuleUnder9", TColoring::LastDigit, {1, 3, 0, 9}, false, 0, 100, 0,
                        100, 202, 101},
        TArithmeticCase{"UnitOfBinomialsUnder25", TColoring::UnitPart, {1, 1, 0, 25}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"UnitOfBinomialsUnder16", TColoring::UnitPart, {1, 1, 0, 16}, false, 0, 127, 0, 127, 256, 128},
        TArithmeticCase{"UnitOfBinomialsUnder343Zoomed", TColoring::UnitPart, {1, 1, 0, 343}, false, 100, 128, 40, 70,
                        31, 29}),
    [](const testing::TestParamInfo<TArithmeticCase>& info) { return std::string(info.param.Name); });

struct TNamedColoring {
  const char* Name;
  TColoring Coloring;
  std::int32_t Modulus;
};

class ArithmeticLocations : public testing::TestWithParam<TNamedColoring> {};

// Checks both directions of the text and both directions of the name table. The moduli are ones
// each colouring accepts, such as 6561 = 3^8 for the digit and 8192 = 2^13 for the unit.
TEST_P(ArithmeticLocations, RoundTripUnderTheirNames) {
  const TNamedColoring& c = GetParam();
  TViewLocation l;
  l.Recipe.Rule.Modulus = c.Modulus;
  l.Recipe.Coloring = c.Coloring;
  l.View = TTriangleView::OfRows(0, 99, 40, 30);
  const std::string text = FormatLocation(l);
  // The semicolons on both sides make this match the whole field, not a longer name that merely
  // begins the same way.
  EXPECT_NE(text.find(";mode=" + std::string(c.Name) + ";"), std::string::npos) << text;
  EXPECT_EQ(ParseLocation(text), l) << text;
  EXPECT_EQ(ArithmeticColoringNamed(c.Name), c.Coloring);
  EXPECT_EQ(ArithmeticColoringName(c.Coloring), c.Name);
}

INSTANTIATE_TEST_SUITE_P(Names, ArithmeticLocations,
                         testing::Values(TNamedColoring{"log", TColoring::DiscreteLog, 13},
                                         TNamedColoring{"order", TColoring::Order, 9973},
                                         TNamedColoring{"character", TColoring::Character, 2},
                                         TNamedColoring{"digit", TColoring::LastDigit, 6561},
                                         TNamedColoring{"unit", TColoring::UnitPart, 8192}),
                         [](const testing::TestParamInfo<TNamedColoring>& info) { return std::string(info.param.Name); });

// Which moduli and rules each colouring takes: a prime for the log, order and
// character, a prime power for the digit and the unit part, the binomials for the unit part.
TEST(ArithmeticColoring, TakesTheModuliAndRulesItsArithmeticNeeds) {
  const TRowRule binomials{1, 1, 0, 1};
  for (std::int32_t m = 1; m <= 200; ++m) {
    TRowRule rule = binomials;
    rule.Modulus = m;
    // Counts the different primes dividing m, while prime stays true only if m has no divisor from
    // 2 up but itself. 12 gives 2 and false, 27 gives 1 and false, 13 gives 1 and true; for 1 the
    // loop does not run, leaving 0 and false, so all five colourings must refuse it.
    int primes = 0;
    bool prime = m > 1;
    for (std::int32_t d = 2; d <= m; ++d) {
      if (m % d != 0) continue;
      bool dPrime = true;
      for (std::int32_t e = 2; e * e <= d; ++e) dPrime = dPrime && d % e != 0;
      primes += dPrime ? 1 : 0;
      prime = prime && (d == m);
    }
    for (const TColoring c : {TColoring::DiscreteLog, TColoring::Order, TColoring::Character}) {
      const std::string refusal = ArithmeticColoringRefusal(c, rule, false);
      EXPECT_EQ(refusal.empty(), prime) << "m=" << m << ": " << refusal;
      if (!prime) {
        // The space after the number keeps a message about modulus 12 from passing for modulus 1.
        EXPECT_NE(refusal.find("modulus " + std::to_string(m) + " "), std::string::npos) << refusal;
      }
    }
    for (const TColoring c : {TColoring::LastDigit, TColoring::UnitPart}) {
      EXPECT_EQ(ArithmeticColoringRefusal(c, rule, false).empty(), primes == 1) << "m=" << m;
    }
    if (primes == 1) {
      // The digit can be read from any rule's residue, even with Lock Ones, whereas the unit part
      // is tied to the binomials.
      EXPECT_TRUE(ArithmeticColoringRefusal(TColoring::LastDigit, {2, 3, 1, m}, true).empty());
      EXPECT_FALSE(ArithmeticColoringRefusal(TColoring::UnitPart, {2, 3, 1, m}, false).empty());
      // Lock Ones leaves the binomials as they are.
      EXPECT_TRUE(ArithmeticColoringRefusal(TColoring::UnitPart, rule, true).empty());
    }
  }
  // 12 has two primes, which all five arithmetic colourings refuse, so acceptance here shows that
  // these three are not held to their limits.
  for (const TColoring c : {TColoring::Divisibility, TColoring::Residue, TColoring::Valuation}) {
    EXPECT_TRUE(ArithmeticColoringRefusal(c, {1, 1, 0, 12}, false).empty());
    EXPECT_FALSE(IsArithmeticColoring(c));
  }
}

// A recipe its colouring refuses paints nothing rather than wrong colours.
TEST(ArithmeticColoring, ARefusedRecipePaintsNoCell) {
  TViewSettings settings;
  settings.Recipe.Rule = {1, 1, 0, 12};
  settings.Recipe.Coloring = TColoring::DiscreteLog;
  // A colour for each of the 12 residues, so the refusal comes from the modulus and not from a
  // table that is too short.
  settings.Recipe.Colors.assign(12, clBlack);
  const TViewPainter painter(settings);
  // The painter can still be built from such a recipe and answers -1, no colour, for a cell;
  // building TArithmeticColors directly throws instead.
  EXPECT_EQ(painter.ColorIndex(5, 2, 10), -1);
  EXPECT_THROW(TArithmeticColors{settings.Recipe}, std::invalid_argument);
}

}  // namespace
