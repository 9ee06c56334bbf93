#pragma once

#include <QLabel>
#include <QString>

// A status text over a fixed number of lines, so that the window's layout
// does not move as the text changes. The text is broken between its parts
// (" | "), a part too long for a line after one of its commas; what still
// does not fit (only in a window made very small) is shortened at the end,
// and the whole text is then the tooltip.
class TStatusLines : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusLines(int lines, QWidget* parent = nullptr);

  // The whole text, however it shows.
  const QString& Text() const { return text_; }
  void SetText(const QString& text);
  // Whether the text shows shortened.
  bool Shortened() const { return !toolTip().isEmpty(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Show();

  int lines_;
  QString text_;
};
