#pragma once

#include <cstddef>
#include <vector>

#include "palette/Color.h"
#include "picture/PictureRecipe.h"

// How many colours the recipe's colouring uses, the colours a named palette
// spreads over: 2 for divisibility (0 and the rest), m for residues (0 ...
// m-1), and for valuation the exponents 0 ... e the painter shows (e the
// exponent of p in m, or for binomials the most carries a row up to 10^18
// has, as TViewPainter counts them).
std::size_t PaletteSpan(const TPictureRecipe& recipe);

// The colour table the recipe's palette choice gives: its own Colors with
// OwnColors, else the named palette (or the Nth drawing's) over
// PaletteSpan; colour 0 black with BlackZero. Both the explorer and
// corvana-render make their tables here, so a location gives the same
// colours in either.
std::vector<TColor> RecipeColors(const TPictureRecipe& recipe);
