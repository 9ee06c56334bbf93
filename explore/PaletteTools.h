#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "explore/ExploreConfig.h"
#include "explore/PaletteHistory.h"

class QAction;
class QTimer;
class TExploreWindow;

// The explorer's palette tools, as actions of its window: undo and redo of
// the palette (Ctrl+Z, Ctrl+Shift+Z), favourite palettes kept on the keys
// (Ctrl+1 ... Ctrl+9 keep the palette shown, 1 ... 9 bring it back; in the
// explorer's configuration, TExploreConfig, beside the bookmarks) and
// palette cycling (C starts and stops it: a timer moves the colours one
// entry on at every tick, the picture recoloured from its cells' values).
// What was done, or why not, shows on the window's status bar.
class TPaletteTools : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCycleMs = 100;
  static constexpr int kMessageMs = 4000;

  explicit TPaletteTools(TExploreWindow& window);

  QAction* UndoAction() const { return undo_; }
  QAction* RedoAction() const { return redo_; }
  QAction* StoreAction(int slot) const { return store_[static_cast<std::size_t>(slot - 1)]; }
  QAction* RecallAction(int slot) const { return recall_[static_cast<std::size_t>(slot - 1)]; }
  QAction* CycleAction() const { return cycle_; }

  // Keeps the palette the window shows before a change, as a step to undo.
  void Record();
  // The same with the state to keep given (the palette list has changed already when it says so).
  void Record(const TPaletteState& before);
  bool Undo();
  bool Redo();
  // Keeps the window's palette as favourite `slot` (1 ... 9); false, saying
  // why on the status bar, when the configuration cannot be written.
  bool Store(int slot);
  // Shows favourite `slot`, a step to undo; false, saying why, when none is kept there.
  bool Recall(int slot);
  // Cycling on or off (the action's check follows).
  void SetCycling(bool on);
  bool Cycling() const;
  // One tick of cycling: the colours one entry on.
  void CycleStep();
  QTimer* CycleTimer() const { return timer_; }

 private:
  void UpdateActions();
  void Say(const QString& text);

  TExploreWindow& window_;
  TPaletteHistory history_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  std::array<QAction*, TExploreConfig::kFavourites> store_{};
  std::array<QAction*, TExploreConfig::kFavourites> recall_{};
  QAction* cycle_ = nullptr;
  QTimer* timer_ = nullptr;
};
