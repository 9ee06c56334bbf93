#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "palette/Color.h"

// Colours given by value, over the table's own: entry i, when set, is value
// i's colour (corvana-render's colour file gives them).
using TGivenColors = std::vector<std::optional<TColor>>;

// The colour table of a render: the window's table at its `drawing`th "Draw
// It" of a run in which "Shuffle on Draw" stayed on and every drawing had this
// modulus (ColorTableOfDrawing in palette/ColorTable.h: colour 0 and 1 of the
// sequence are 0x5A9E88 and 0x1C96D6, colours from m up to the 24 swatches
// black); then an entry `given` sets replaces its colour; with blackZero
// ("Color 0 = Black") colour 0 is black, also over a given one. The table
// has max(m, 24) entries.
std::vector<TColor> RenderColors(std::int32_t modulus, std::int64_t drawing, bool blackZero,
                                 const TGivenColors& given);
