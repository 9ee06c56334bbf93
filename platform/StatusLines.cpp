/*
 * Fills lines greedily, joining parts while they fit the width, and gives the label the result as
 * one text with line breaks. The breaking is redone from text_ on each new text and each resize,
 * since the label itself holds just the broken form. The height asked for depends on the line
 * count and the font, not on the text.
 */
#include "platform/StatusLines.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

const QString kPartBreak = QStringLiteral(" | ");
const QString kCommaBreak = QStringLiteral(", ");

}  // namespace

// At least one line, so that lines_ - 1 in Show is never negative.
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
  // The lines, and where each begins in the text.
  QStringList lines;
  // Kept in step with lines, so that an overflowing last line can be cut from text_ with its
  // separators intact.
  QList<qsizetype> starts;
  QString current;
  qsizetype currentStart = 0;
  qsizetype partStart = 0;
  for (const QString& whole : text_.split(kPartBreak)) {
    QString part = whole;
    qsizetype start = partStart;
    // For "ab | cd" the second part starts at 2 + 3 = 5.
    partStart += whole.size() + kPartBreak.size();
    const QString joined = current.isEmpty() ? part : current + kPartBreak + part;
    if (fits(joined)) {
      if (current.isEmpty()) currentStart = start;
      current = joined;
      continue;
    }
    if (!current.isEmpty()) {
      lines << current;
      starts << currentStart;
    }
    // A part too long on its own: broken after the last comma that leaves a line that fits.
    while (!fits(part)) {
      qsizetype at = part.lastIndexOf(kCommaBreak);
      while (at > 0 && !fits(part.left(at + 1))) at = part.lastIndexOf(kCommaBreak, at - 1);
      // No comma leaves a piece that fits: the part stays whole and is shortened further down.
      if (at <= 0) break;
      // The comma stays on this line and the space after it is dropped: "a, b" has its break at 1,
      // giving "a," and a rest that starts at 3.
      lines << part.left(at + 1);
      starts << start;
      part = part.mid(at + kCommaBreak.size());
      start += at + kCommaBreak.size();
    }
    current = part;
    currentStart = start;
  }
  lines << current;
  starts << currentStart;
  // More than the lines kept: the last holds the rest of the text, from where it begins.
  if (lines.size() > lines_) {
    lines = lines.mid(0, lines_ - 1);
    lines << text_.mid(starts[lines_ - 1]);
  }
  bool shortened = false;
  for (QString& line : lines) {
    if (fits(line)) continue;
    line = fm.elidedText(line, Qt::ElideRight, width);
    shortened = true;
  }
  setText(lines.join(QLatin1Char('\n')));
  setToolTip(shortened ? text_ : QString());
  setAccessibleDescription(text_);
}
