/*
 * Sets tooltips and accessible texts on widgets that already exist, so controls added after the
 * call get nothing from it. A constant table pairs a search key with a name and a tip; Find turns
 * each key into a widget. Swatches, scroll areas and the picture follow in steps of their own.
 */
#include "explore/ControlDescriptions.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QWidget>

namespace {

struct TDescription {
  const char* Find;  // object name, or a button's text
  const char* Name;
  const char* Tip;  // nullptr: none (the status lines keep theirs for text that does not fit)
};

// Each key must match the widget exactly, dots included: "Save view..." is not found as "Save
// view". A key that finds nothing is skipped without a message, so renaming a control means
// changing its row here too.
const TDescription kDescriptions[] = {
    {"modulus", "Modulus", "The modulus m: every cell is reduced by it (1 to 9973)"},
    {"K", "K", "K: the weight of the entry up and to the left, in new[i] = K*a[i-1] + L*a[i] + M"},
    {"L", "L", "L: the weight of the entry straight up, in new[i] = K*a[i-1] + L*a[i] + M"},
    {"M", "M", "M: the constant added to every new entry"},
    {"Lock Ones", "Lock Ones", "Keep the first and last entry of every row at 1"},
    {"coloring", "Colour",
     "Colour the cells by divisibility (0 or not), by remainder, by the valuation for p, or by arithmetic: the "
     "discrete log, the order or the quadratic character (prime m), the last non-zero base-p digit or the unit "
     "part (m = p^e)"},
    {"prime", "Prime p", "The prime factor of the modulus for the valuation colouring and for B"},
    {"Color 0 = Black", "Color 0 = Black", "Draw the cells whose value is 0 in black"},
    {"Shuffle", "Shuffle", "Take the colours of the main window's next drawing"},
    {"palette", "Palette",
     "Colour with a named palette: random (the main window's colours), sequential maps spread over the colours "
     "in use, or colour-blind-safe sets"},
    {"paletteFiles", "Palette files", "Load palette... (GIMP .gpl or Fractint .map) or Save palette... (.gpl)"},
    {"homeRows", "Home rows", "Home shows rows 0 ... this - 1"},
    {"saveWidth", "Save width", "The width of a saved picture in pixels (1 to 16384)"},
    {"saveHeight", "Save height", "The height of a saved picture in pixels (1 to 16384)"},
    {"Save view...", "Save view",
     "Write the view as a PNG of the size above, with its location in the file (Ctrl+S)"},
    {"Copy location", "Copy location", "Copy the view as a location string (Ctrl+Shift+C)"},
    {"goToRow", "Go to row", "The row to go to: 1e12, 10^12, 2^40, 3*7^14, 1,234,567, or a step such as +5000"},
    {"goToEntry", "Go to entry", "The entry of the row (empty: the middle of the row), or a step such as -1e6"},
    {"go", "Go", "Go to the row and entry typed (Return in a field does the same)"},
    {"saveFit", "Fit the view's region", "Scale a saved picture so that all the view shows fits"},
    {"goToMessage", "Go to message", nullptr},
    {"cellStatus", "The cell under the pointer", nullptr},
    {"viewStatus", "The view", nullptr},
    {"saveStatus", "How the last save ended", nullptr},
    {"note", "Note on the rule", nullptr},
};

// The description of the picture, for screen readers.
constexpr char kPictureDescription[] =
    "The triangle, every pixel exact. Arrows pan, plus and minus zoom, Home shows the whole triangle, "
    "Backspace goes back, B snaps to a block; F1 lists every control.";

// Object names go first, so a button's text counts only when no widget below the window has that
// name. Among buttons with the same text the first one found is taken; null means neither search
// matched.
QWidget* Find(QWidget& window, const QString& key) {
  if (auto* named = window.findChild<QWidget*>(key)) return named;
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
    if (b->text() == key) return b;
  }
  return nullptr;
}

}  // namespace

void DescribeExploreControls(QWidget& window) {
  for (const TDescription& d : kDescriptions) {
    QWidget* control = Find(window, QString::fromLatin1(d.Find));
    if (control == nullptr) continue;
    control->setAccessibleName(QString::fromLatin1(d.Name));
    // A row without a tip sets the name alone and leaves the widget's tooltip and description
    // untouched.
    if (d.Tip == nullptr) continue;
    // A tooltip set earlier wins over the table's. The description copies whichever tooltip stands
    // at this moment and does not follow later changes to it.
    if (control->toolTip().isEmpty()) control->setToolTip(QString::fromLatin1(d.Tip));
    control->setAccessibleDescription(control->toolTip());
  }
  // Swatches must be numbered from 0 without gaps, since the first missing number ends the loop:
  // with swatch0, swatch1 and swatch3, only the first two are described.
  for (int i = 0;; ++i) {
    auto* swatch = window.findChild<QAbstractButton*>(QStringLiteral("swatch%1").arg(i));
    if (swatch == nullptr) break;
    swatch->setToolTip(QStringLiteral("The colour of value %1: click to choose another").arg(i));
    swatch->setAccessibleName(QStringLiteral("Colour %1").arg(i));
    swatch->setAccessibleDescription(swatch->toolTip());
  }
  // The side panel's scroll area is passed over by Tab: its controls are
  // reached one by one, and each is scrolled into sight as it is.
  for (QScrollArea* scroll : window.findChildren<QScrollArea*>()) {
    // An area that already refuses focus is left unnamed, so a second call passes over the areas
    // changed by the first.
    if (scroll->focusPolicy() == Qt::NoFocus) continue;
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(QStringLiteral("Settings"));
  }
  if (auto* picture = window.findChild<QWidget*>(QStringLiteral("view"))) {
    picture->setAccessibleName(QStringLiteral("Triangle view"));
    picture->setAccessibleDescription(QString::fromLatin1(kPictureDescription));
  }
}
