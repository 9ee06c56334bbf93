#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/Color.h"

// The colour part of the explorer's recipe, kept whole wherever a palette is
// stored (favourites, undo and redo): what a palette choice changes and
// restores.
struct TPaletteState {
  std::int64_t Drawing = 1;  // the palette of the main window's Nth "Draw It"
  bool BlackZero = true;
  // The named palette of the side panel's list (palette/NamedPalettes.h);
  // empty: "random", the drawing's colours.
  std::string Palette;
  // The window's own table (a swatch was chosen, or it came from elsewhere);
  // empty: the drawing's colours.
  std::vector<TColor> Colors;

  friend bool operator==(const TPaletteState&, const TPaletteState&) = default;
};
