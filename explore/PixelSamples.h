#pragma once

#include "explore/ExploreSettings.h"
#include "picture/TriangleView.h"

// The samples a pixel the window's pictures mix where a pixel covers several
// cells: a 4 x 4 grid.
inline constexpr int kFrameSamples = 16;

// Whether a pixel of the view covers more than one cell: more than a row
// down it or more than a cell (two half cells) across it.
bool PixelCoversCells(const TTriangleView& view);

// The samples a pixel the explorer's final picture of the view mixes:
// settings.Samples where a pixel covers more than one cell, else 1; 1 too
// when the view cannot be refined that finely.
int FrameSamples(const TTriangleView& view, const TExploreSettings& settings);
