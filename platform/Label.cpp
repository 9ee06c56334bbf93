/*
 * Turns mouse presses, the Space, Return and Enter keys and the keyboard's context-menu request
 * into calls of one handler. A mouse press passes on its own position, while the keyboard paths go
 * through Press, which supplies the middle of the label. With no handler set, keys and menu
 * requests go on to QLabel. Both colours live in the widget's palette, where the painting reads
 * them.
 */
#include "platform/Label.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/Application.h"
#include "platform/QtColor.h"

void TLabel::mousePressEvent(QMouseEvent* event) {
  // Accepted even with no handler, so the press does not go on to the parent widget.
  event->accept();
  if (!onMouseDown_) return;
  const QPoint at = event->position().toPoint();
  Guarded([this, event, at] { onMouseDown_(this, event->button(), event->modifiers(), at.x(), at.y()); })();
}

void TLabel::Press(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (!onMouseDown_) return;
  const int x = width() / 2;
  const int y = height() / 2;
  Guarded([this, button, shift, x, y] { onMouseDown_(this, button, shift, x, y); })();
}

void TLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (onMouseDown_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    Press(Qt::LeftButton, event->modifiers());
    return;
  }
  QLabel::keyPressEvent(event);
}

void TLabel::contextMenuEvent(QContextMenuEvent* event) {
  // A right press by mouse has been reported already; the keyboard's comes here.
  if (event->reason() != QContextMenuEvent::Keyboard || !onMouseDown_) return QLabel::contextMenuEvent(event);
  event->accept();
  Press(Qt::RightButton, event->modifiers());
}

void TLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  // A one-pixel pen draws one pixel beyond the rectangle's size, so a 100x20 label needs 99x19 to
  // keep its right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TColor TLabel::Color() const { return FromQColor(palette().color(QPalette::Window)); }

void TLabel::SetColor(TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color));
  setPalette(p);
  // A child widget does not fill its background from the palette unless told to.
  setAutoFillBackground(true);
}

TColor TLabel::FontColor() const { return FromQColor(palette().color(QPalette::WindowText)); }

void TLabel::SetFontColor(TColor color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ToQColor(color));
  setPalette(p);
}
