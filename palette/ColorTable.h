#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"
#include "palette/Random.h"

// The colour table of a drawing: entry i is the colour of cell value i. Its
// first kSwatchCount entries are the window's swatches; the rule of how
// "Draw It", "Shuffle" and "Color 0 = Black" fill table and swatches is here,
// for the window and the renderer alike.
inline constexpr int kSwatchCount = 24;

// A swatch as the rule sees it: its colour and its caption's.
struct TSwatchColors {
  TColor Color = clBlack;
  TColor Caption = clWhite;
  friend bool operator==(const TSwatchColors&, const TSwatchColors&) = default;
};
using TSwatchRow = std::array<TSwatchColors, kSwatchCount>;

// "Draw It": the table grows to at least max(modulus, kSwatchCount) entries,
// new ones black, and never shrinks; entries 0 ... 23 take the swatches'
// colours; then entries from 24 (from 0 with shuffleOnDraw) up to modulus - 1
// take new random colours in that order, those below 24 also written to their
// swatches (captions kept); with blackZero colour 0 is black at the end.
void DrawColorTable(std::vector<TColor>& colors, TSwatchRow& swatches, std::int32_t modulus, bool shuffleOnDraw,
                    bool blackZero, TRandomSource& random);

// "Shuffle": each swatch in turn takes a new random colour, with the caption
// its parity gives, and entry i of the table the same; then blackZero as
// below. The table must have kSwatchCount entries or more.
void ShuffleSwatches(std::vector<TColor>& colors, TSwatchRow& swatches, bool blackZero, TRandomSource& random);

// "Color 0 = Black": colour 0 black; swatch 0, where given, black with a
// white caption.
void BlackenColorZero(std::span<TColor> colors, std::span<TSwatchColors> swatches = {});

// The table of the window's `drawing`th "Draw It" (counting from 1) in a run
// that started with black swatches, kept "Shuffle on Draw" on and drew every
// time with this modulus m: every drawing took m random colours, so entry i
// below m is colour (drawing - 1) * m + i of the program's fixed sequence;
// entries m ... 23 are the swatches' black. Has max(m, 24) entries.
std::vector<TColor> ColorTableOfDrawing(std::int32_t modulus, std::int64_t drawing, bool blackZero);
