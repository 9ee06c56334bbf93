#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "explore/ExploreView.h"
#include "explore/ViewPainter.h"

// A place in the triangle as a line of text to keep, share and reopen:
//   corvana:m=10000;K=1;L=1;M=0;lock=0;color=residue;p=2;rows=A..B;entries=C..D;size=WxH[;colors=RRGGBB,...]
// rows A ... B are the rows from the top of the view to its bottom, entries
// C ... D the entries of row B from the left edge to the right one (entries
// may lie beside the row: negative or above B); size the picture's in pixels.
// Opening it shows exactly rows A ... B over the height and the half cells of
// entries C ... D of row B over the width.
struct TExploreLocation {
  TExploreSettings Settings;
  bool HasColors = false;
  TExploreView View;
};

std::string FormatLocation(const TExploreLocation& location);
// The location, or nothing with a message in `error`.
std::optional<TExploreLocation> ParseLocation(std::string_view text, std::string& error);

// Colour values as RRGGBB hex, comma separated, and back.
std::string FormatColors(std::span<const TColor> colors);
bool ParseColors(std::string_view text, std::vector<TColor>& colors);
