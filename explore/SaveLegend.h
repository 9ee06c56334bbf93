#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picture/ColorLegend.h"
#include "picture/PixelView.h"

// The legend as a saved view shows it: a white box in the picture's top
// right corner, a swatch and a label a line ("(hidden)" after a hidden
// entry's), as many lines as the picture's height holds; the last of them
// says how many more there are when not all fit.
std::function<void(const TPixelView& pixels)> SaveLegendOverlay(TColorLegend legend,
                                                               std::vector<std::uint32_t> hidden);
