/*
 * Keeps the whole text in text_ and works out the shortened copy again whenever the text or the
 * label's size changes.
 */
#include "platform/StatusLine.h"

#include <QFontMetrics>

TStatusLine::TStatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setFocusPolicy(Qt::NoFocus);
}

void TStatusLine::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Show();
}

void TStatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Show();
}

void TStatusLine::Show() {
  const QString shown = fontMetrics().elidedText(text_, Qt::ElideMiddle, contentsRect().width());
  setText(shown);
  // An empty tooltip removes the one a longer text left behind.
  setToolTip(shown == text_ ? QString() : text_);
  setAccessibleDescription(text_);
}
