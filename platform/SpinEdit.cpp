/*
 * Holds the number as text in the line edit: writing formats it and reading parses it. Value is
 * therefore more than a getter, as it may rewrite the text, and both stepping and losing the focus
 * rely on that. The base class's own checking is bypassed by accepting whatever is typed. One
 * proxy style, shared by the edits, lays out the narrow buttons and the thin frame.
 */
#include "platform/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <limits>

#include "platform/IntegerText.h"

namespace {

// The application's style with narrow up and down buttons and a one-pixel
// frame, so that the small edits of a dialog-sized layout leave room for the
// longest integer they can hold.
class TCompactSpinStyle : public QProxyStyle {
 public:
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    if (control != CC_SpinBox || spin == nullptr) return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect r = option->rect;
    const int frame = spin->frame ? TCSpinEdit::kFrameWidth : 0;
    const int buttons = spin->buttonSymbols == QAbstractSpinBox::NoButtons ? 0 : TCSpinEdit::kButtonWidth;
    const int inner = r.height() - 2 * frame;
    // QRect::right() is the last pixel inside, hence the + 1. At width 50 with frame 1 and buttons
    // 9 this gives 49 - 1 - 9 + 1 = 40: the text takes pixels 1 to 39, the buttons 40 to 48 and
    // the frame 49.
    const int buttonLeft = r.right() - frame - buttons + 1;
    QRect result;
    switch (sub) {
      case SC_SpinBoxFrame:
        result = r;
        break;
      case SC_SpinBoxEditField:
        result = QRect(r.left() + frame, r.top() + frame, r.width() - 2 * frame - buttons, inner);
        break;
      case SC_SpinBoxUp:
        result = QRect(buttonLeft, r.top() + frame, buttons, inner / 2);
        break;
      case SC_SpinBoxDown:
        // The down button takes the odd pixel: an inner height of 21 splits into 10 and 11.
        result = QRect(buttonLeft, r.top() + frame + inner / 2, buttons, inner - inner / 2);
        break;
      default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    // Mirrors the left-to-right result for right-to-left layouts.
    return visualRect(option->direction, r, result);
  }
};

QStyle* CompactSpinStyle() {
  // One for the application, gone with it.
  static QPointer<TCompactSpinStyle> style;
  // setStyle does not take ownership, so the application owns the style. The QPointer turns null
  // when the style is deleted, and the next call then makes a new one.
  if (style.isNull()) {
    style = new TCompactSpinStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style.data();
}

}  // namespace

TCSpinEdit::TCSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setStyle(CompactSpinStyle());
  setAccelerated(false);
  setKeyboardTracking(true);
  SetValue(0);
}

// Leaves the text alone: new bounds take effect at the next read, write, step or loss of focus.
// When they differ, the minimum must be the smaller, as std::clamp requires.
void TCSpinEdit::SetBounds(std::int32_t minValue, std::int32_t maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
}

// Takes 64 bits so that a step up from 2147483647 arrives as 2147483648 and is clamped instead of
// overflowing.
std::int32_t TCSpinEdit::Clamped(std::int64_t value) const {
  if (Bounded()) return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minValue_, maxValue_));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TCSpinEdit::Value() {
  const QString text = Text();
  const std::optional<std::int32_t> parsed =
      ParseInt32(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
  // With bounds 1 to 10, "25" reads as 10 and "abc" as 1, and the text is rewritten to match.
  // "007" reads as 7 and stays as typed.
  const std::int32_t value = parsed ? Clamped(*parsed) : minValue_;
  if (!parsed || value != *parsed) SetValue(value);
  return value;
}

void TCSpinEdit::SetValue(std::int32_t value) { SetText(QString::number(Clamped(value))); }

void TCSpinEdit::SetAccessibleCaption(const QString& caption) {
  setAccessibleName(caption);
  lineEdit()->setAccessibleName(caption);
}

QString TCSpinEdit::Text() const { return lineEdit()->text(); }

void TCSpinEdit::SetText(const QString& text) {
  // QLineEdit::setText moves the cursor and clears the undo history, so an equal text is not set
  // again.
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

void TCSpinEdit::stepBy(int steps) {
  SetValue(Clamped(static_cast<std::int64_t>(Value()) + steps));
  selectAll();
}

QValidator::State TCSpinEdit::validate(QString& /*input*/, int& /*pos*/) const { return QValidator::Acceptable; }

void TCSpinEdit::fixup(QString& /*input*/) const {}

// Both directions stay enabled at a bound, where a step is clamped back to the same number.
QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  // Called for its effect on the text, not for the result.
  if (Bounded()) Value();
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepted and kept from the base class, so that Return does not also press a dialog's default
    // button.
    event->accept();
    emit ReturnPressed();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}
