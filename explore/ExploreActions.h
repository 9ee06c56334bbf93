#pragma once

#include <QList>
#include <array>

class QAction;
class QMenuBar;
class THelpOverlay;
class TStartHint;
class TExploreWindow;

// The explorer's commands as actions of its window, each with its keys and
// a description as its tooltip. The keys the picture itself takes (Home, +,
// -, Backspace) are shown in the menus' text but are no shortcuts of the
// actions, so that every key is handled in one place. A null action is left
// out of the menus. Back, Forward, the bookmarks' and Paste location are the
// window's own (history, bookmarks, locations from outside), taken as they are.
struct TExploreActions {
  // File
  QAction* OpenLocation = nullptr;  // Ctrl+O
  QAction* OpenPicture = nullptr;   // a PNG's "Corvana location" text
  QAction* SaveView = nullptr;      // Ctrl+S
  QAction* RecordFlight = nullptr;  // a video of the flight from Home to the view
  QAction* CopyLocation = nullptr;  // Ctrl+Shift+C
  QAction* PasteLocation = nullptr;  // Ctrl+V
  QAction* CopyPicture = nullptr;   // Ctrl+C
  QAction* Quit = nullptr;          // Ctrl+Q
  // Edit: the palette's undo and redo and the favourite palettes (TPaletteTools)
  QAction* UndoPalette = nullptr;   // Ctrl+Z
  QAction* RedoPalette = nullptr;   // Ctrl+Shift+Z
  std::array<QAction*, 9> StorePalette{};   // Ctrl+1 ... Ctrl+9
  std::array<QAction*, 9> RecallPalette{};  // 1 ... 9
  // View
  QAction* Home = nullptr;
  QAction* Back = nullptr;          // Alt+Left (Backspace in the picture)
  QAction* Forward = nullptr;       // Alt+Right
  QAction* ZoomIn = nullptr;
  QAction* ZoomOut = nullptr;
  QAction* GoTo = nullptr;          // Ctrl+G: to the "Go to" row field
  QAction* AddBookmark = nullptr;   // Ctrl+D
  QAction* Bookmarks = nullptr;     // Ctrl+B: the list to open, rename, delete
  QAction* FullScreen = nullptr;    // F11
  // Overlays over the picture, each on and off
  QAction* Numbers = nullptr;       // N: row and entry numbers
  QAction* Grid = nullptr;          // G: the blocks of p^j rows
  QAction* Outline = nullptr;       // O: the cell under the pointer
  QAction* MixSamples = nullptr;    // Ctrl+M, checked: pixels over several cells mix samples
  QAction* Legend = nullptr;        // L, checked: the legend beside the picture
  QAction* CycleColors = nullptr;   // C, checked: palette cycling
  // Help
  QAction* Keys = nullptr;          // F1 and ?: the help overlay
  QAction* CloseHelp = nullptr;     // Escape, while the overlay shows
  QAction* Manual = nullptr;
  QAction* About = nullptr;

  THelpOverlay* Help = nullptr;
  // The line on the picture that says where the help is; it goes once the help opened.
  TStartHint* Hint = nullptr;

  // Every action above that is there, in the menus' order.
  QList<QAction*> All() const;
};

// The actions of `window`, connected to it, added to it (their keys work
// wherever the focus is in the window), the overlay of help over the picture
// and the hint to it.
TExploreActions MakeExploreActions(TExploreWindow& window);

// The menus File, Edit, View and Help, desktop fashion, and the help's list of
// controls with the keys of every action given.
void BuildExploreMenus(QMenuBar& bar, const TExploreActions& actions);
