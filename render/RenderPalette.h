#pragma once

#include <cstdint>
#include <vector>

#include "palette/Color.h"
#include "render/ColorFile.h"

// The colour table of a render, as the window's `Colors` holds it at its
// `drawing`th "Draw It" of a run in which "Shuffle on Draw" stayed on and every
// drawing had this modulus m:
// - colour i for i < m is random colour number (drawing - 1) * m + i of the
//   program's fixed sequence (counting from 0; colours 0 and 1 of the sequence
//   are 0x5A9E88 and 0x1C96D6), each drawing having taken m colours;
// - colours from m up to the 24 swatches are black, the swatches' colour at
//   start-up (only the apex, colour 1, can show one: when m is 1);
// - an entry the colour file gives replaces the one above;
// - with blackZero ("Color 0 = Black") colour 0 is black, also over the file.
// The table has max(m, 24) entries.
std::vector<TColor> RenderColors(std::int32_t modulus, std::int64_t drawing, bool blackZero,
                                 const TGivenColors& given);
