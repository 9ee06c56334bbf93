#pragma once

#include <QString>
#include <array>
#include <span>
#include <vector>

struct TExploreActions;

// The one list of the explorer's controls that the help overlay shows and
// the tests hold against the window: the mouse, the keys the picture itself
// takes (TExploreCanvas::ViewKey) and, from the actions, every key that a
// menu entry has.
struct TExploreControl {
  enum class TKind {
    Mouse,    // done with the mouse on the picture
    ViewKey,  // keys ViewKey takes, wherever the focus is but in a text field
    Focus,    // keys that move the focus
    HeldKey,  // keys held down over the picture while it has the focus
  };
  TKind Kind;
  const char* Input;  // as the help shows it
  const char* Does;
  // The keys of a ViewKey row (0 for none).
  std::array<int, 4> Keys{};
};

// The mouse, the view's keys and the focus keys, in the order the help shows them.
std::span<const TExploreControl> ExploreControls();

// A line of the help: what to press or do, and what it does.
struct THelpRow {
  QString Input;
  QString Does;
};
// Every line of the help: the table above, then each action that has a key,
// in the menus' order, with its keys as the menus show them.
std::vector<THelpRow> HelpRows(const TExploreActions& actions);
