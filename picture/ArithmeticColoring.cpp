/*
 * Colours entries by number-theoretic properties of their residues instead of by the residues
 * themselves. A single table ties each such colouring to its name and message words, and
 * membership in it is what marks a colouring as arithmetic. The constructor refuses a recipe whose
 * modulus or rule does not fit, then builds the one helper its colouring needs; Index relies on
 * that helper and turns an entry into a colour number.
 */
#include "picture/ArithmeticColoring.h"

#include <stdexcept>
#include <vector>

#include "picture/RuleForm.h"
#include "triangle/NumberTheory.h"

namespace {

struct TNamed {
  TColoring Coloring;
  std::string_view Name;
  std::string_view Words;  // for messages
};
constexpr TNamed kColorings[] = {
    {TColoring::DiscreteLog, "log", "the discrete-logarithm colouring"},
    {TColoring::Order, "order", "the colouring by order"},
    {TColoring::Character, "character", "the colouring by quadratic character"},
    {TColoring::LastDigit, "digit", "the colouring by the last non-zero base-p digit"},
    {TColoring::UnitPart, "unit", "the colouring by unit part"},
};

const TNamed* Find(TColoring c) {
  for (const TNamed& n : kColorings) {
    if (n.Coloring == c) return &n;
  }
  return nullptr;
}

// The prime p with m = p^e (e >= 1); 0 for m = 1 and for m of two primes.
std::uint32_t PrimeOfPower(std::int32_t m) {
  if (m < 2) return 0;
  const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(m));
  // 12 has the primes 2 and 3 and gives 0; 9 has 3 alone and gives 3.
  return primes.size() == 1 ? primes[0] : 0;
}

}  // namespace

bool IsArithmeticColoring(TColoring coloring) { return Find(coloring) != nullptr; }

std::string_view ArithmeticColoringName(TColoring coloring) {
  const TNamed* n = Find(coloring);
  return n == nullptr ? std::string_view() : n->Name;
}

std::optional<TColoring> ArithmeticColoringNamed(std::string_view name) {
  for (const TNamed& n : kColorings) {
    if (n.Name == name) return n.Coloring;
  }
  return std::nullopt;
}

std::string ArithmeticColoringRefusal(TColoring coloring, const TRowRule& rule, bool lockOnes) {
  const TNamed* named = Find(coloring);
  // An empty string means no objection, also for a colouring that is not in the table.
  if (named == nullptr) return {};
  const std::string m = std::to_string(rule.Modulus);
  const std::uint32_t p = PrimeOfPower(rule.Modulus);
  const std::string words(named->Words);
  switch (coloring) {
    case TColoring::DiscreteLog:
    case TColoring::Order:
    case TColoring::Character:
      // 9 is refused here although p is 3: the prime must be the modulus itself.
      if (p == 0 || static_cast<std::int32_t>(p) != rule.Modulus) {
        return words + " needs a prime modulus; modulus " + m + " is not prime";
      }
      return {};
    case TColoring::LastDigit:
    case TColoring::UnitPart:
      if (p == 0) return words + " needs a prime power modulus p^e; modulus " + m + " is not one";
      if (coloring == TColoring::UnitPart && !BinomialRule(rule, lockOnes)) {
        return words + " needs the binomial rule (K=1, L=1, M=0): the residue mod " + m +
               " of another rule does not hold the unit part of a multiple of " + std::to_string(p);
      }
      return {};
    default:
      return {};
  }
}

std::size_t ArithmeticColorCount(TColoring coloring, std::int32_t modulus) {
  const auto m = static_cast<std::size_t>(modulus);
  switch (coloring) {
    case TColoring::Order: {
      std::size_t divisors = 0;
      // One colour goes to zero and one to each divisor of m - 1: for m = 7 the divisors 1, 2, 3
      // and 6 make five colours.
      for (std::size_t d = 1; d < m; ++d) divisors += (m - 1) % d == 0 ? 1 : 0;
      return 1 + divisors;
    }
    case TColoring::Character:
      return 3;
    case TColoring::LastDigit:
      // Colour 0 and the digits 1 ... p - 1.
      return PrimeOfPower(modulus);
    default:
      return m;  // the log: p; the unit part: p^e
  }
}

TArithmeticColors::TArithmeticColors(const TPictureRecipe& recipe)
    : coloring_(recipe.Coloring), modulus_(recipe.Rule.Modulus) {
  // Tested first because the refusal below is empty for a colouring outside the table.
  if (!IsArithmeticColoring(coloring_)) throw std::invalid_argument("not a colouring by the arithmetic of the entries");
  const std::string refusal = ArithmeticColoringRefusal(coloring_, recipe.Rule, recipe.LockOnes);
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  prime_ = PrimeOfPower(modulus_);
  binomial_ = BinomialRule(recipe.Rule, recipe.LockOnes);
  colors_ = ArithmeticColorCount(coloring_, modulus_);
  switch (coloring_) {
    case TColoring::DiscreteLog:
    case TColoring::Order:
    case TColoring::Character:
      // Index dereferences residues_ for these three colourings, so it must be filled here.
      residues_.emplace(prime_);
      break;
    case TColoring::LastDigit:
      // Built on p, not on the whole modulus as for the unit part.
      unit_.Build(static_cast<std::int32_t>(prime_));
      break;
    default:
      unit_.Build(modulus_);
      break;
  }
}

int TArithmeticColors::Index(std::uint64_t n, std::uint64_t k, std::int32_t v) const {
  if (v < 0 || v >= modulus_) return -1;
  const auto value = static_cast<std::uint32_t>(v);
  switch (coloring_) {
    case TColoring::DiscreteLog:
      return residues_->Log(value) + 1;  // 0 for value 0 (Log -1)
    case TColoring::Order:
      return residues_->OrderRank(value) + 1;
    case TColoring::Character: {
      const int c = residues_->Character(value);
      // Maps the character 0, 1, -1 to colours 0, 1, 2.
      return c == 0 ? 0 : (c > 0 ? 1 : 2);
    }
    case TColoring::LastDigit: {
      // Under the binomial rule n and k decide the digit; v serves for the range check alone.
      if (binomial_) return static_cast<int>(unit_.UnitPart(n, k));
      if (value == 0) return 0;
      // Zero has left already, or the dividing would never end. With p = 3, value 18 goes to 6,
      // then 2, and gives 2.
      std::uint32_t r = value;
      while (r % prime_ == 0) r /= prime_;
      return static_cast<int>(r % prime_);
    }
    default:
      return static_cast<int>(unit_.UnitPart(n, k));
  }
}
