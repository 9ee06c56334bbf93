#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

class TForm1;

// A double click on the main window's drawing area opens corvana-explore at
// the cell under the pointer, with the window's settings and colours: a
// location string centred on that cell at the drawing's scale, and the
// colour table. The status line says what was opened, or why nothing was;
// nothing else of the window changes.
void InstallExploreLauncher(TForm1* form);

// The cell (row, entry) the drawing of the window's current Range shows at
// client pixel `at`, or nothing outside the triangle.
struct TDrawnCell {
  int Row = 0;
  int Entry = 0;
};
std::optional<TDrawnCell> DrawnCellAt(const TForm1& form, QPoint at);

// The explorer's arguments for that cell: --location=... --colors=...
// --mark=ROW,ENTRY (the cell outlined at the middle of the explorer's view)
QStringList ExploreArguments(const TForm1& form, TDrawnCell cell);

// Where the explorer was looked for, and the program found there.
struct TExplorerSearch {
  QString Program;     // its absolute path; empty when none was found
  QStringList Places;  // the folders looked in, in order
};

// corvana-explore in `folder` (beside the running program), in
// folder/../explore (a build tree), else in the folders of `path` (as PATH
// lists them): the first executable file of that name.
TExplorerSearch FindExplorer(const QString& folder, const QString& path);
// The search a double click makes: beside the running program, then its PATH.
TExplorerSearch FindExplorer();

// Starts the program found, detached, with these arguments. Returns what the
// status line says: that it was opened at the cell, or why it was not (no
// program found and where it was looked for, or the reason it did not start).
QString StartExplorer(const TExplorerSearch& found, const QStringList& arguments, TDrawnCell cell);
