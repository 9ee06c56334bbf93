/*
 * Adds the palette actions to the window and carries them out on the palette the window shows. A
 * change is preceded by Record, which puts the outgoing state in the history; Undo and Redo swap
 * the current state with a kept one and hand it to the window. Favourites go through
 * TExploreConfig, and a timer drives the cycling. Undo, Redo and a successful Recall stop the
 * cycling first, so that no tick alters the palette they set.
 */
#include "explore/PaletteTools.h"

#include <QAction>
#include <QStatusBar>
#include <QTimer>

#include "explore/ExploreWindow.h"
#include "platform/Application.h"

TPaletteTools::TPaletteTools(TExploreWindow& window) : QObject(&window), window_(window) {
  const auto make = [&window](const char* name, const QString& text, const QString& tip, const QKeySequence& key) {
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(tip);
    action->setShortcut(key);
    // Added to the window itself, so the shortcut works without a menu or button.
    window.addAction(action);
    return action;
  };
  undo_ = make("undoPalette", QStringLiteral("&Undo palette change"),
               QStringLiteral("goes back to the palette before the last Shuffle, swatch, favourite or cycling"),
               QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_ = make("redoPalette", QStringLiteral("&Redo palette change"), QStringLiteral("does the palette change undone again"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  connect(undo_, &QAction::triggered, this, Guarded([this](auto&&...) { Undo(); }));
  connect(redo_, &QAction::triggered, this, Guarded([this](auto&&...) { Redo(); }));
  for (int slot = 1; slot <= TExploreConfig::kFavourites; ++slot) {
    // The digit keys have consecutive codes, so slot 3 gives Key_3. Slots count from 1 and the
    // arrays from 0.
    const auto digit = static_cast<Qt::Key>(Qt::Key_0 + slot);
    QAction* store = make(qPrintable(QStringLiteral("storePalette%1").arg(slot)), QStringLiteral("Keep as %1").arg(slot),
                          QStringLiteral("keeps the palette as favourite %1").arg(slot), QKeySequence(Qt::CTRL | digit));
    QAction* recall = make(qPrintable(QStringLiteral("recallPalette%1").arg(slot)), QStringLiteral("Favourite %1").arg(slot),
                           QStringLiteral("shows favourite palette %1").arg(slot), QKeySequence(digit));
    // One line of the help for each set of nine.
    store->setProperty("helpGroup", QStringLiteral("Keep as favourite: keeps the palette shown on that number key, "
                                                   "in the explorer's settings"));
    recall->setProperty("helpGroup", QStringLiteral("Favourite palette: shows the palette kept on that number key"));
    // The slot is captured by value, because the loop variable changes and then ends.
    connect(store, &QAction::triggered, this, Guarded([this, slot](auto&&...) { Store(slot); }));
    connect(recall, &QAction::triggered, this, Guarded([this, slot](auto&&...) { Recall(slot); }));
    store_[static_cast<std::size_t>(slot - 1)] = store;
    recall_[static_cast<std::size_t>(slot - 1)] = recall;
  }
  cycle_ = make("cycleColors", QStringLiteral("&Cycle colours"),
                QStringLiteral("moves the colours through the residues, one entry on every tenth of a second, "
                               "until pressed again"),
                QKeySequence(Qt::Key_C));
  cycle_->setCheckable(true);
  connect(cycle_, &QAction::toggled, this, Guarded([this](bool on) { SetCycling(on); }));
  timer_ = new QTimer(this);
  timer_->setInterval(kCycleMs);
  connect(timer_, &QTimer::timeout, this, Guarded([this](auto&&...) { CycleStep(); }));
  // Gives undo and redo their "(none)" texts while the history is empty.
  UpdateActions();
}

void TPaletteTools::Say(const QString& text) { window_.statusBar()->showMessage(text, kMessageMs); }

void TPaletteTools::UpdateActions() {
  // Always enabled (a key with nothing to do says so); the text says whether there is a step.
  undo_->setText(history_.CanUndo() ? QStringLiteral("&Undo palette change") : QStringLiteral("&Undo palette change (none)"));
  redo_->setText(history_.CanRedo() ? QStringLiteral("&Redo palette change") : QStringLiteral("&Redo palette change (none)"));
}

void TPaletteTools::Record() { Record(window_.Palette()); }

void TPaletteTools::Record(const TPaletteState& before) {
  history_.Record(before);
  UpdateActions();
}

bool TPaletteTools::Undo() {
  SetCycling(false);
  // The current palette is passed in so that Redo can return to it. After cycling, that is the
  // colours at the moment it stopped.
  const std::optional<TPaletteState> before = history_.Undo(window_.Palette());
  UpdateActions();
  if (!before) {
    // Reached also when the key had nothing to undo, since the action stays enabled.
    Say(QStringLiteral("No palette change to undo"));
    return false;
  }
  window_.SetPalette(*before);
  return true;
}

bool TPaletteTools::Redo() {
  SetCycling(false);
  const std::optional<TPaletteState> after = history_.Redo(window_.Palette());
  UpdateActions();
  if (!after) {
    Say(QStringLiteral("No palette change to redo"));
    return false;
  }
  window_.SetPalette(*after);
  return true;
}

bool TPaletteTools::Store(int slot) {
  QString error;
  if (!TExploreConfig::SetFavourite(slot, window_.Palette(), error)) {
    Say(QStringLiteral("Favourite %1 not kept: %2").arg(slot).arg(error));
    return false;
  }
  Say(QStringLiteral("Palette kept as favourite %1: press %1 to bring it back").arg(slot));
  return true;
}

bool TPaletteTools::Recall(int slot) {
  QString error;
  // An empty result has two meanings: with no error text the slot is unused, otherwise the
  // favourite could not be had.
  const std::optional<TPaletteState> kept = TExploreConfig::Favourite(slot, error);
  if (!kept) {
    Say(error.isEmpty() ? QStringLiteral("No palette is kept as favourite %1: Ctrl+%1 keeps the one shown").arg(slot)
                        : QStringLiteral("Favourite %1 not shown: %2").arg(slot).arg(error));
    return false;
  }
  SetCycling(false);
  // A favourite already shown counts as success but adds no step, so an undo never appears to do
  // nothing because of it.
  if (*kept == window_.Palette()) return true;
  // Must come before SetPalette, or the history would keep the new palette instead of the one
  // left.
  Record();
  window_.SetPalette(*kept);
  return true;
}

bool TPaletteTools::Cycling() const { return timer_->isActive(); }

void TPaletteTools::SetCycling(bool on) {
  // Makes repeated calls harmless: callers may stop cycling without asking whether it runs, and a
  // second start records no second step.
  if (on == Cycling()) return;
  if (on) {
    Record();  // undo goes back to the colours before the cycling
    timer_->start();
  } else {
    timer_->stop();
  }
  // Setting the check would emit toggled and call this method again. The earlier blocking state is
  // put back afterwards, not simply cleared.
  const bool was = cycle_->blockSignals(true);
  cycle_->setChecked(on);
  cycle_->blockSignals(was);
}

// Records nothing here: the step kept when cycling started covers the whole run, so one undo
// leaves it, however many ticks have passed.
void TPaletteTools::CycleStep() { window_.CycleColors(1); }
