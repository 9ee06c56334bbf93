#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "palette/Color.h"

class QWidget;

// The colour chooser: a modal dialog preset to Color that reports whether the
// user confirmed and, if so, leaves the chosen colour in Color. Qt's own
// dialog on every desktop; its custom colours last as long as the program.
class TColorDialog : public QObject {
  Q_OBJECT

 public:
  explicit TColorDialog(QWidget* owner);

  TColor Color = clBlack;

  bool Execute();

  // Stands in for the user: given the preset colour, returns the chosen one, or
  // nothing for Cancel. Empty restores the real dialog. Returns the one before.
  using Answer = std::function<std::optional<TColor>(TColor preset)>;
  static Answer SetAnswer(Answer answer);

 private:
  QWidget* owner_;
};
