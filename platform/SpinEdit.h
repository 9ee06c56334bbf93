#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

// An integer edit with up and down buttons (and the Up and Down keys) that step
// by 1. With MinValue != MaxValue the value is kept inside the bounds: when the
// edit loses the focus, when it is stepped and whenever it is read. With equal
// bounds it holds any 32-bit integer. Any text may be typed; reading a text that
// is not an integer replaces it by the minimum.
class TCSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // The up and down buttons are this narrow, and the frame this thin, so that
  // the text gets the rest of the edit's width.
  static constexpr int kButtonWidth = 9;
  static constexpr int kFrameWidth = 1;

  explicit TCSpinEdit(QWidget* parent = nullptr);

  void SetBounds(std::int32_t minValue, std::int32_t maxValue);
  std::int32_t MinValue() const { return minValue_; }
  std::int32_t MaxValue() const { return maxValue_; }
  bool Bounded() const { return minValue_ != maxValue_; }

  // The value of the text, put right in the text first where it is not one.
  std::int32_t Value();
  void SetValue(std::int32_t value);

  // The name screen readers give the edit and its text field: its caption.
  void SetAccessibleCaption(const QString& caption);

  QString Text() const;
  void SetText(const QString& text);

  void stepBy(int steps) override;

 signals:
  // Return or Enter was pressed in the edit.
  void ReturnPressed();

 public:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::int32_t Clamped(std::int64_t value) const;

  std::int32_t minValue_ = 0;
  std::int32_t maxValue_ = 0;
};
