#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "palette/Color.h"

// A colour table as text, RRGGBB hex values separated by commas, and back
// (false for anything else): the colours a saved view carries beside its
// location, and the explorer's --colors.
std::string FormatColorTable(std::span<const TColor> colors);
bool ParseColorTable(std::string_view text, std::vector<TColor>& colors);
