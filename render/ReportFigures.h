#pragma once

#include <cstddef>
#include <string>

#include "triangle/CellCounts.h"

// The figures of the count reports (--stats), shared by their tables and CSV.

// part / whole to six places ("0" when whole is 0).
std::string ShareText(TCellCount part, TCellCount whole);

// 100 · part / whole to four places with a percent sign ("0%" when whole is 0).
std::string PercentText(TCellCount part, TCellCount whole);

// The text right-aligned in width characters (as it is when it is longer).
std::string Padded(std::string text, std::size_t width);
