#pragma once

class QAction;
class QWidget;
class TExploreCanvas;

// Back (Alt+Left; Backspace is also one of the view's keys) and Forward
// (Alt+Right) through the canvas's history, added to `window` so that their
// keys work with or without a menu, each enabled while it has somewhere to go.
struct THistoryActions {
  QAction* Back = nullptr;
  QAction* Forward = nullptr;
};

THistoryActions AddHistoryActions(QWidget& window, TExploreCanvas& canvas);
