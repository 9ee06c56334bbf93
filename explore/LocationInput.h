#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMimeData;
class TExploreWindow;

// Locations that come into the explorer from outside: "Paste location"
// (Ctrl+V) opens the location string on the clipboard, and a location string
// or a PNG that carries one (saved by the explorer or corvana-render),
// dropped onto the window, opens its view. Text that is not a location, or a
// picture without one, leaves the view as it is and says why on the window's
// status bar. A text field with the focus keeps Ctrl+V and drops of text for
// itself.
class TLocationInput : public QObject {
  Q_OBJECT

 public:
  explicit TLocationInput(TExploreWindow& window);

  QAction* PasteAction() const { return paste_; }

  // Opens the text as a location; false, saying why on the status bar, when
  // it is not one. `from` names where it came from ("the clipboard").
  bool OpenText(const QString& text, const QString& from);
  // Opens what was dropped: the first local file as a picture, else the text.
  bool OpenDropped(const QMimeData& data);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Say(const QString& text);

  TExploreWindow& window_;
  QAction* paste_ = nullptr;
};
