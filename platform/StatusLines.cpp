#include "platform/StatusLines.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

const QString kPartBreak = QStringLiteral(" | ");
const QString kCommaBreak = QStringLiteral(", ");

}  // namespace

TStatusLines::TStatusLines(int lines, QWidget* parent) : QLabel(parent), lines_(std::max(lines, 1)) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TStatusLines::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Show();
}

QSize TStatusLines::sizeHint() const {
  const QMargins m = contentsMargins();
  return {fontMetrics().averageCharWidth() * 40 + m.left() + m.right(),
          fontMetrics().lineSpacing() * lines_ + m.top() + m.bottom()};
}

QSize TStatusLines::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TStatusLines::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Show();
}

void TStatusLines::Show() {
  const QFontMetrics fm = fontMetrics();
  const int width = std::max(contentsRect().width(), 1);
  const auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width; };
  QStringList lines;
  QString current;
  for (QString part : text_.split(kPartBreak)) {
    const QString joined = current.isEmpty() ? part : current + kPartBreak + part;
    if (fits(joined)) {
      current = joined;
      continue;
    }
    if (!current.isEmpty()) lines << current;
    // A part too long on its own: broken after the last comma that leaves a line that fits.
    while (!fits(part)) {
      int at = part.lastIndexOf(kCommaBreak);
      while (at > 0 && !fits(part.left(at + 1))) at = part.lastIndexOf(kCommaBreak, at - 1);
      if (at <= 0) break;
      lines << part.left(at + 1);
      part = part.mid(at + kCommaBreak.size());
    }
    current = part;
  }
  if (!current.isEmpty() || lines.isEmpty()) lines << current;
  bool shortened = false;
  if (lines.size() > lines_) {
    const QString rest = lines.mid(lines_ - 1).join(QLatin1Char(' '));
    lines = lines.mid(0, lines_ - 1);
    lines << rest;
  }
  for (QString& line : lines) {
    if (fits(line)) continue;
    line = fm.elidedText(line, Qt::ElideRight, width);
    shortened = true;
  }
  setText(lines.join(QLatin1Char('\n')));
  setToolTip(shortened ? text_ : QString());
  setAccessibleDescription(text_);
}
