#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "explore/MarkArgument.h"

#include "palette/Color.h"

class TExploreWindow;

// The explorer's place between runs: at the window's close (or at the
// application's quit, when that comes first) it keeps the location shown
// (the view and the settings a location string holds), the colour table
// when the window had one of its own, and the window's size
// (TExploreConfig); at the next start RestoreSize before the window is
// shown and RestoreView after bring them back. Only the program makes one:
// a window without it reads and writes nothing of the kind.
class TExploreSession : public QObject {
  Q_OBJECT

 public:
  explicit TExploreSession(TExploreWindow& window);

  // What the command line asks of the start.
  struct TStart {
    bool Home = false;         // --home: the whole triangle, not the place kept
    QString Location;          // --location: wins over the place kept
    std::vector<TColor> Colors;  // --colors: wins over the colours kept
    std::optional<TMarkedCell> Mark;  // --mark: outlined, at the middle of the view
  };
  // Shows the window: at the size kept, then at the place kept unless
  // `start` names another, then with the colours given. False, saying why
  // in `error`, when the location given does not open.
  bool Start(const TStart& start, QString& error);

  // The size kept, within the screen's room; nothing when none was kept.
  void RestoreSize();
  // The view, settings and colours kept; false when none were kept, or,
  // saying why on the status bar, when they cannot be read (the view then
  // stays as it is).
  bool RestoreView();
  // Keeps the window's place now; false, saying why in `error`, when the
  // configuration cannot be written.
  bool Save(QString& error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Save, a failure said on standard error.
  void Keep();

  TExploreWindow& window_;
  bool kept_ = false;
};
