#pragma once

#include <string>

#include "picture/CellStats.h"

// The counts of --stats as a table for people, or as CSV (header
// "value,cells,share,counted", the last column CountedWord's word).
std::string StatsTable(const TCellStats& stats);
std::string StatsCsv(const TCellStats& stats);
