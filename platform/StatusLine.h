#pragma once

#include <QLabel>
#include <QString>

// One line of text that tells what the program just did or is doing. A text
// too long for the line shows shortened in the middle, where paths are least
// telling, and whole as the tooltip.
class TStatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusLine(QWidget* parent = nullptr);

  // The whole text, however it shows.
  const QString& Text() const { return text_; }
  void SetText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show();

  QString text_;
};
