#pragma once

#include <string>

#include "picture/ValuationStats.h"

// --stats=valuation for people: for each prime p of the modulus, how many
// cells have C(n, k) with exponent j of p, and their share, j = 0, 1, ...
std::string ValuationTable(const TValuationStats& stats);
