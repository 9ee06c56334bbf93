/*
 * Ties the items of a combo box to TColoring by index. Greying out items and reading the choice
 * both ask ArithmeticColoringRefusal, where an empty string means the rule accepts the colouring.
 */
#include "explore/ColoringChoices.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <algorithm>
#include <string>

#include "picture/ArithmeticColoring.h"

void AddColoringChoices(QComboBox& box) {
  box.addItems({QStringLiteral("Divisible only"), QStringLiteral("Remainder"), QStringLiteral("Valuation (carries)"),
                QStringLiteral("Discrete log (prime m)"), QStringLiteral("Order (prime m)"),
                QStringLiteral("Quadratic character (prime m)"), QStringLiteral("Last non-zero digit (m = p^e)"),
                QStringLiteral("Unit part (m = p^e, binomials)")});
}

void EnableColoringChoices(QComboBox& box, const TRowRule& rule, bool lockOnes) {
  // Single items can be disabled only through a QStandardItemModel; with another kind of model the
  // box is left as it is.
  auto* model = qobject_cast<QStandardItemModel*>(box.model());
  if (model == nullptr) return;
  for (int i = 0; i < model->rowCount(); ++i) {
    const std::string refusal = ArithmeticColoringRefusal(static_cast<TColoring>(i), rule, lockOnes);
    QStandardItem* item = model->item(i);
    item->setEnabled(refusal.empty());
    item->setToolTip(refusal.empty() ? QString() : QString::fromStdString(refusal));
  }
}

TColoring ChosenColoring(const QComboBox& box, const TRowRule& rule, bool lockOnes, QString& refusal) {
  // currentIndex is -1 when nothing is selected; that counts as item 0.
  const auto chosen = static_cast<TColoring>(std::max(box.currentIndex(), 0));
  const std::string why = ArithmeticColoringRefusal(chosen, rule, lockOnes);
  refusal = QString::fromStdString(why);
  return why.empty() ? chosen : TColoring::Divisibility;
}
