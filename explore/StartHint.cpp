/*
 * Lays a label over the picture as its child and watches the picture's events through an event
 * filter. The filter returns false throughout, so the click or key that hides the hint still does
 * its usual work.
 */
#include "explore/StartHint.h"

#include <QEvent>
#include <QTimer>

namespace {

constexpr int kMargin = 8;

}  // namespace

TStartHint::TStartHint(QWidget* picture) : QLabel(picture) {
  setObjectName(QStringLiteral("startHint"));
  setText(QStringLiteral("Press F1 or ? for the mouse and keys; the Help menu has more."));
  setAccessibleName(QStringLiteral("Hint"));
  setFocusPolicy(Qt::NoFocus);
  // A click on the hint goes to the picture beneath, where eventFilter sees it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setMargin(4);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 225, 230));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  picture->installEventFilter(this);
  // With `this` as context the timer does nothing once the hint is destroyed.
  QTimer::singleShot(kShownMs, this, &QWidget::hide);
  Place();
}

void TStartHint::Place() {
  adjustSize();
  move(kMargin, kMargin);
}

bool TStartHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parentWidget()) return false;
  switch (event->type()) {
    case QEvent::Resize: Place(); break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress: hide(); break;
    default: break;
  }
  return false;
}
