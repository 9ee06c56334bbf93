/*
 * Builds the tooltip text of one cell: its position, its value with the modulus, the full
 * coefficient when BinomialRule accepts the rule, and one line of base digits for each prime of
 * the modulus.
 */
#include "explore/CellTip.h"

#include "explore/BinomialDigits.h"
#include "picture/RuleForm.h"
#include "triangle/NumberTheory.h"

namespace {

// Long digit strings broken every 60 digits so that the tooltip stays narrow.
QString Broken(const std::string& digits) {
  static constexpr int kLine = 60;
  QString text;
  // The newline goes before each piece but the first, so none trails: 130 digits give lines of 60,
  // 60 and 10.
  for (std::size_t i = 0; i < digits.size(); i += kLine) {
    if (i > 0) text += QLatin1Char('\n');
    text += QString::fromStdString(digits.substr(i, kLine));
  }
  return text;
}

}  // namespace

QString CellTip(const TExploreSettings& settings, std::uint64_t n, std::uint64_t k, std::optional<std::int32_t> value) {
  const TPictureRecipe& r = settings.Recipe;
  // A value handed in is used as it is. The closed form is tried only without one, and if it has
  // no answer either the text says "not computed".
  if (!value) value = ClosedFormValue(r.Rule, r.LockOnes, n, k);
  const QString residue = value ? QString::number(*value) : QStringLiteral("not computed");
  QString text = QStringLiteral("row %1, entry %2\n").arg(n).arg(k);
  if (BinomialRule(r.Rule, r.LockOnes)) {
    const std::optional<std::string> digits = BinomialDigits(n, k, kMaxTipDigits);
    text += QStringLiteral("C(%1, %2) = ").arg(n).arg(k);
    text += digits ? Broken(*digits) : QStringLiteral("(more than %1 digits)").arg(kMaxTipDigits);
    text += QStringLiteral("\n= %1 (mod %2)").arg(residue).arg(r.Rule.Modulus);
  } else {
    text += QStringLiteral("value %1 (mod %2)").arg(residue).arg(r.Rule.Modulus);
  }
  for (const std::uint32_t p : PrimeFactors(static_cast<std::uint32_t>(r.Rule.Modulus))) {
    text += QStringLiteral("\nbase %1: n = %2, k = %3")
                .arg(p)
                .arg(QString::fromStdString(BaseDigits(n, p)), QString::fromStdString(BaseDigits(k, p)));
  }
  return text;
}
