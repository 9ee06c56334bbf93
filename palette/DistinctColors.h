#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "palette/Color.h"

// A table of `count` colours no two of which are the same and none of which
// is white (the background): entry i is given[i] while that colour is not
// white and not taken by an entry before it; every other entry is the next
// colour of a fixed walk round the hues, light and dark in turn, that is not
// taken yet. The same inputs give the same table.
std::vector<TColor> DistinctColors(std::span<const TColor> given, std::size_t count);
