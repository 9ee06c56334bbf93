#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "render/RenderJob.h"
#include "triangle/CellCounts.h"

// Cells counted row by row at most, for --stats: those of rows 0 ... 199999
// (about 15 s on 15 threads of a shared machine; bench figures in the report).
inline constexpr std::int64_t kMaxStatsCells = 20'000'100'000;

// Which cells the counts by value cover.
enum class TCountedCells {
  Every,   // every cell of the rows
  Pixels,  // the cells the picture's pixels show (too many cells to count)
};

struct TCellStats {
  int Rows = 0;              // rows 0 ... Rows-1, every entry
  TCellCount AllCells = 0;   // Rows (Rows + 1) / 2
  TValueCounts Counts{1};    // by value, over the cells `Counted` says
  TCountedCells Counted = TCountedCells::Every;
  std::string Method;        // how they were counted, in a few words
};

// Counts the values of the cells of the job's rows 0 ... range-1:
//  - binomials (K = L = 1, M = 0, Lock Ones or not) under a prime modulus p:
//    every cell, at any range, by Lucas' theorem digit by digit (the residues
//    of the rows 0 ... N-1 from those of the rows of one digit; see
//    ResidueCountsInRows); modulus 1: every cell (all 0 but row 0 and a locked edge);
//  - otherwise, up to maxCells cells: every cell, row by row on the workers;
//  - beyond: the cells the pixels of the sampled picture show (each pixel row
//    shows the last row painted over it, each pixel column one entry of it),
//    each cell counted once.
TCellStats CountCells(const TRenderJob& job, const std::function<void(int row, int range)>& progress = {},
                      std::int64_t maxCells = kMaxStatsCells);

// The counts as a table for people, or as CSV (header "value,cells,share,counted").
std::string StatsTable(const TCellStats& stats);
std::string StatsCsv(const TCellStats& stats);
