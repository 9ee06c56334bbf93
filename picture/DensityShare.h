#pragma once

#include <optional>

#include "picture/CellStats.h"
#include "picture/TriangleView.h"
#include "triangle/RowDriver.h"

// The share of non-zero cells among the cells whose centre lies in the
// view's picture (the cells PaintDensity mixes into its pixels), exact at
// any depth: for the binomials under a power p^e of a prime TRegionDigitCounts
// counts by (2, 3, 5, 7), a cell is 0 mod p^e exactly when adding k and n - k
// in base p carries e times or more (Kummer), and the picture's rectangle is
// counted by digits in one programme. nullopt for any other rule or modulus.
std::optional<TCellShare> DensityNonZeroShare(const TTriangleView& view, const TRowRule& rule, bool lockOnes);
