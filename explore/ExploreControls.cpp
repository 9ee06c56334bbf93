/*
 * Builds the lines of the help overlay from two sources: a fixed table for input that has no menu
 * entry, and the actions, whose keys and texts are read when HelpRows is called. The table's rows
 * come first, then the actions in the order All() gives them. An action whose shortcut changes is
 * therefore shown correctly at the next call, while the table has to be edited by hand.
 */
#include "explore/ExploreControls.h"

#include <QAction>
#include <QKeySequence>

#include "explore/ExploreActions.h"

namespace {

using TKind = TExploreControl::TKind;

// A row has room for four keys, which the arrows fill; places not given are 0.
const TExploreControl kControls[] = {
    {TKind::Mouse, "Wheel", "zooms about the pointer, gliding over a few frames; a burst of steps is one step back"},
    {TKind::Mouse, "Left drag", "pans"},
    {TKind::Mouse, "Right drag, Shift+left drag", "frames a region with a rubber band"},
    {TKind::Mouse, "Double click", "zooms in by two about the pointer"},
    {TKind::Mouse, "Middle button held, with Shift", "zooms in smoothly about the pointer, with Shift out"},
    {TKind::Mouse, "Pointer held still",
     "a tooltip: row and entry, C(n, k) in full (up to 300 digits) with its residue, n and k in base p"},
    {TKind::ViewKey, "Arrows", "pan by an eighth of the view; held down, pan on smoothly", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}},
    {TKind::ViewKey, "+, =, Page Up", "zoom in by two", {Qt::Key_Plus, Qt::Key_Equal, Qt::Key_PageUp}},
    {TKind::ViewKey, "-, Page Down", "zoom out by two", {Qt::Key_Minus, Qt::Key_PageDown}},
    {TKind::HeldKey, "Z, X held", "zoom in, out smoothly about the pointer (the picture must have the keys)",
     {Qt::Key_Z, Qt::Key_X}},
    {TKind::ViewKey, "Home", "shows the whole triangle of the \"Home rows\" field", {Qt::Key_Home}},
    {TKind::ViewKey, "Backspace", "goes back to the view before", {Qt::Key_Backspace}},
    {TKind::ViewKey, "B", "snaps to the enclosing block of p^j rows; again: the next power", {Qt::Key_B}},
    {TKind::ViewKey, "Escape", "cancels a rubber band; closes this help", {Qt::Key_Escape}},
    {TKind::Focus, "Tab, Shift+Tab",
     "move between the controls; the view's keys work wherever the focus is but in a text field",
     {Qt::Key_Tab, Qt::Key_Backtab}},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const TExploreControl> ExploreControls() { return kControls; }

std::vector<THelpRow> HelpRows(const TExploreActions& actions) {
  std::vector<THelpRow> rows;
  for (const TExploreControl& c : kControls) rows.push_back({QString::fromUtf8(c.Input), QString::fromUtf8(c.Does)});
  QStringList grouped;
  for (QAction* a : actions.All()) {
    if (a->shortcuts().isEmpty()) continue;
    // A set of actions on neighbouring keys (the favourites' 1 ... 9) is one line.
    const QString group = a->property("helpGroup").toString();
    // The first action of a group that has a key sets the place of the group's line and gathers
    // the keys of the whole group; later ones find the group in `grouped` and add nothing. Nine
    // actions on 1 to 9 give one row, "1, 2, 3" and so on, described by the group's name.
    if (!group.isEmpty()) {
      if (grouped.contains(group)) continue;
      grouped << group;
      QStringList keys;
      for (QAction* b : actions.All()) {
        if (b->property("helpGroup").toString() != group) continue;
        for (const QKeySequence& k : b->shortcuts()) keys << k.toString(QKeySequence::NativeText);
      }
      rows.push_back({keys.join(QStringLiteral(", ")), group});
      continue;
    }
    QStringList keys;
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::NativeText);
    // The tab and what follows go first, or the dots would not be at the end: "&Open...\tCtrl+O"
    // becomes "&Open...", then "Open...", then "Open".
    QString name = a->text().section(QLatin1Char('\t'), 0, 0);
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QStringLiteral("..."))) name.chop(3);
    // A tooltip that begins a sentence goes on after the name in lower case.
    QString does = a->toolTip();
    // The second letter is tested so that an abbreviation keeps its capitals: "Saves it" becomes
    // "saves it", but "PNG file" stays.
    if (does.size() > 1 && does[0].isUpper() && does[1].isLower()) does[0] = does[0].toLower();
    rows.push_back({keys.join(QStringLiteral(", ")), QStringLiteral("%1: %2").arg(name, does)});
  }
  return rows;
}
