#pragma once

#include <cstdint>
#include <vector>

#include "palette/Color.h"

// The colour part of the explorer's recipe, kept whole wherever a palette is
// stored (favourites, undo and redo): what a palette choice changes and
// restores. A field for a named palette goes here.
struct TPaletteState {
  std::int64_t Drawing = 1;  // the palette of the main window's Nth "Draw It"
  bool BlackZero = true;
  // The window's own table (a swatch was chosen, or it came from elsewhere);
  // empty: the drawing's colours.
  std::vector<TColor> Colors;

  friend bool operator==(const TPaletteState&, const TPaletteState&) = default;
};
