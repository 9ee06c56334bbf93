/*
 * Answers questions about a rule by building its TCellFormula anew on each call; an empty optional
 * means the rule has no closed form.
 */
#include "picture/RuleForm.h"

#include "triangle/CellFormula.h"

namespace {

std::optional<TCellFormula> FormulaOf(const TRowRule& rule, bool lockOnes) {
  return TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes);
}

}  // namespace

bool HasClosedForm(const TRowRule& rule, bool lockOnes) { return FormulaOf(rule, lockOnes).has_value(); }

std::optional<std::int32_t> ClosedFormValue(const TRowRule& rule, bool lockOnes, std::uint64_t n, std::uint64_t k) {
  const std::optional<TCellFormula> formula = FormulaOf(rule, lockOnes);
  if (!formula) return std::nullopt;
  return formula->Value(n, k);
}

bool BinomialRule(const TRowRule& rule, bool lockOnes) {
  const std::optional<TCellFormula> formula = FormulaOf(rule, lockOnes);
  // Testing the optional first makes a rule without a formula give false.
  return formula && formula->Rule() == TCellFormula::TRule::Binomial;
}
