/*
 * Builds the Back and Forward actions of the window and ties them to the canvas: a trigger moves
 * through its history, and the canvas's historyChanged signal sets again which of the two is
 * enabled.
 */
#include "explore/HistoryActions.h"

#include <QAction>
#include <QWidget>

#include "explore/ExploreCanvas.h"

THistoryActions AddHistoryActions(QWidget& window, TExploreCanvas& canvas) {
  THistoryActions a;
  a.Back = new QAction(QStringLiteral("Back"), &window);
  a.Back->setObjectName(QStringLiteral("back"));
  a.Back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  a.Back->setToolTip(QStringLiteral("The view before (Alt+Left or Backspace)"));
  a.Forward = new QAction(QStringLiteral("Forward"), &window);
  a.Forward->setObjectName(QStringLiteral("forward"));
  a.Forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  a.Forward->setToolTip(QStringLiteral("The view gone back from (Alt+Right)"));
  QObject::connect(a.Back, &QAction::triggered, &canvas, [&canvas] { canvas.Back(); });
  QObject::connect(a.Forward, &QAction::triggered, &canvas, [&canvas] { canvas.Forward(); });
  // The struct of pointers is captured by value, because the local `a` is gone when the signal
  // arrives.
  const auto update = [a, &canvas] {
    a.Back->setEnabled(canvas.History().BackSize() > 0);
    a.Forward->setEnabled(canvas.History().ForwardSize() > 0);
  };
  QObject::connect(&canvas, &TExploreCanvas::historyChanged, a.Back, update);
  // Run once by hand, since no signal has yet set the enabled states.
  update();
  window.addAction(a.Back);
  window.addAction(a.Forward);
  return a;
}
