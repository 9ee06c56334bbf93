#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "palette/Color.h"

// The colour table of a palette choice, max(modulus, 24) entries or more:
// - an empty palette, or "random": the window's table of its `drawing`th
//   "Draw It" (ColorTableOfDrawing);
// - a named palette: entries 0 ... span-1 the palette's `span` colours
//   (NamedPaletteColors; span is how many colours the colouring uses), the
//   entries after them black;
// then with blackZero colour 0 black. Empty for a name that is no palette.
std::vector<TColor> PaletteTable(std::string_view palette, std::size_t span, std::int32_t modulus,
                                 std::int64_t drawing, bool blackZero);

// The table of the user's own colours: `own`, grown with black to
// max(modulus, 24) entries, colour 0 black with blackZero.
std::vector<TColor> OwnColorTable(std::span<const TColor> own, std::int32_t modulus, bool blackZero);

// Palette cycling, frame `frame` of `frames`: the n colours of values
// first ... span-1 turned floor(frame * n / frames) places, value i taking the
// colour value i + that had (first ... span-1 counted round); first is 1 with
// blackZero (colour 0 stays black), 0 otherwise. Frame `frames` would be frame
// 0 again, so the frames loop. The rest of the table is kept.
std::vector<TColor> CycledTable(std::span<const TColor> table, std::size_t span, bool blackZero, std::int64_t frame,
                                std::int64_t frames);
