#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "palette/Color.h"

// The palettes a picture may be coloured with by name.
//
// Sequential maps (viridis, cividis, magma, inferno, plasma, turbo, greys)
// spread over the colours asked for: colour i of n is entry
// min(255, floor(i * 256 / (n - 1))) of the map's 256-entry table, so colour 0
// is the map's first entry and colour n - 1 its last (the points matplotlib's
// resampled(n) takes); one colour is the first entry.
//
// Categorical sets (okabe-ito, dark2, set2) give their colours in their order
// and then start again from their first: colour i of any n is entry i modulo
// the set's size.
//
// "random" is the window's table of its Nth "Draw It" and its Shuffle; it is
// not made here (ColorTableOfDrawing in palette/ColorTable.h), and a recipe
// names it with an empty palette.
inline constexpr std::string_view kRandomPalette = "random";

enum class TPaletteKind { Random, Sequential, Categorical };

struct TNamedPalette {
  std::string_view Name;
  TPaletteKind Kind;
  std::string_view Description;  // one line for menus and the manual
};

// Every palette, "random" first, in the order the explorer lists them.
std::span<const TNamedPalette> NamedPalettes();

// The palette of that name; nullptr for none.
const TNamedPalette* FindNamedPalette(std::string_view name);

// The names joined with ", " for messages: "random, viridis, ...".
std::string NamedPaletteList();

// `count` colours of the named sequential or categorical palette, as above;
// empty for "random" or a name that is none.
std::vector<TColor> NamedPaletteColors(std::string_view name, std::size_t count);
