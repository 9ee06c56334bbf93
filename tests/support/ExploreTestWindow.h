#pragma once

// An explorer window for the window tests: its picture at the main window's
// drawing size, shown, and waits for its frames.

#include <QTest>
#include <memory>

#include "explore/ExploreWindow.h"

inline constexpr int kWidth = 592;
inline constexpr int kHeight = 506;

inline std::unique_ptr<TExploreWindow> NewWindow() {
  auto w = std::make_unique<TExploreWindow>();
  w->Canvas()->setFixedSize(kWidth, kHeight);
  w->show();
  if (!QTest::qWaitForWindowExposed(w.get())) qWarning("the window was not exposed");
  return w;
}

// True once the picture of the view asked for last is the final one.
inline bool WaitForFrame(TExploreWindow& w, int timeoutMs) {
  return QTest::qWaitFor([&] { return w.Canvas()->FrameCurrent(); }, timeoutMs);
}
