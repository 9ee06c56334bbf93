#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

class TForm1;

// A double click on the main window's drawing area opens corvana-explore at
// the cell under the pointer, with the window's settings and colours: a
// location string centred on that cell at the drawing's scale, and the
// colour table. Nothing else of the window changes.
void InstallExploreLauncher(TForm1* form);

// The cell (row, entry) the drawing of the window's current Range shows at
// client pixel `at`, or nothing outside the triangle.
struct TDrawnCell {
  int Row = 0;
  int Entry = 0;
};
std::optional<TDrawnCell> DrawnCellAt(const TForm1& form, QPoint at);

// The explorer's arguments for that cell: --location=... --colors=...
QStringList ExploreArguments(const TForm1& form, TDrawnCell cell);

// The corvana-explore program beside the running one (or, in a build tree, in
// explore/ beside window/), else the name for a search of PATH.
QString ExploreProgram();
