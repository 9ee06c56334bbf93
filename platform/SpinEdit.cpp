#include "platform/SpinEdit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "platform/IntegerText.h"

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setAccelerated(false);
  setKeyboardTracking(true);
  SetValue(0);
}

void TCSpinEdit::SetBounds(std::int32_t minValue, std::int32_t maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
}

std::int32_t TCSpinEdit::Clamped(std::int64_t value) const {
  if (Bounded()) return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minValue_, maxValue_));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TCSpinEdit::Value() {
  const QString text = Text();
  const std::optional<std::int32_t> parsed =
      ParseInt32(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  const std::int32_t value = parsed ? Clamped(*parsed) : minValue_;
  if (!parsed || value != *parsed) SetValue(value);
  return value;
}

void TCSpinEdit::SetValue(std::int32_t value) { SetText(QString::number(Clamped(value))); }

QString TCSpinEdit::Text() const { return lineEdit()->text(); }

void TCSpinEdit::SetText(const QString& text) {
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

void TCSpinEdit::stepBy(int steps) {
  SetValue(Clamped(static_cast<std::int64_t>(Value()) + steps));
  selectAll();
}

QValidator::State TCSpinEdit::validate(QString& /*input*/, int& /*pos*/) const { return QValidator::Acceptable; }

void TCSpinEdit::fixup(QString& /*input*/) const {}

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  if (Bounded()) Value();
}
