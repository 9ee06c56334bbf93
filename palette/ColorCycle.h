#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"

// Palette cycling: entries first ... first+count-1 of `colors` rotated by
// `steps` (negative: the other way); the others as they are. One step moves
// every colour to the next entry, the last one's to entry `first`: value i
// takes the colour value i-1 had. A range past the table is cut to it.
std::vector<TColor> CycledColors(std::span<const TColor> colors, std::size_t first, std::size_t count,
                                 std::int64_t steps);
