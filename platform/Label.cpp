#include "platform/Label.h"

#include <QMouseEvent>

#include "platform/Application.h"
#include "platform/QtColor.h"

void TLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!onMouseDown_) return;
  const QPoint at = event->position().toPoint();
  Guarded([this, event, at] { onMouseDown_(this, event->button(), event->modifiers(), at.x(), at.y()); })();
}

TColor TLabel::Color() const { return FromQColor(palette().color(QPalette::Window)); }

void TLabel::SetColor(TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color));
  setPalette(p);
  setAutoFillBackground(true);
}

TColor TLabel::FontColor() const { return FromQColor(palette().color(QPalette::WindowText)); }

void TLabel::SetFontColor(TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ToQColor(color));
  setPalette(p);
}
