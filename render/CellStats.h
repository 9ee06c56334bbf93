#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "picture/TriangleView.h"
#include "picture/RenderJob.h"
#include "triangle/RowDriver.h"
#include "triangle/CellCounts.h"

// Cells counted row by row at most, for --stats: those of rows 0 ... 199999
// (about 15 s on 15 threads of a shared machine; bench figures in the report).
inline constexpr std::int64_t kMaxStatsCells = 20'000'100'000;

// Which cells the counts by value cover.
enum class TCountedCells {
  Every,   // every cell of the rows
  Pixels,  // the cells the picture's pixels show (too many cells to count)
  // Zero and not zero over every cell (ExactNonZero of AllCells), the values
  // by residue over the cells the pixels show (Counts).
  Split,
};

struct TCellStats {
  std::string Cells;          // which cells: "rows 0 to 7, every entry"
  TCellCount AllCells = 0;    // how many there are
  bool AllCellsKnown = true;  // false: too many rows to sum their spans
  TValueCounts Counts{1};     // by value, over the cells `Counted` says
  TCountedCells Counted = TCountedCells::Every;
  TCellCount ExactNonZero = 0;  // Split: the cells not zero of all AllCells
  std::string Method;           // how they were counted, in a few words
  std::string SplitMethod;      // Split: how zero and not zero were counted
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

// Bounds on the work of counting a region's cells, each method's own.
struct TRegionCountLimits {
  std::int64_t RowByRowCells = kMaxStatsCells;  // cells of rows 0 ... last computed row by row
  std::uint64_t DirectCells = 200'000'000;      // cells read straight from n and k, one by one
  std::uint64_t SummedRows = 2'000'000;         // rows whose spans are counted one by one
  std::uint64_t LucasWork = 20'000'000'000;     // multiply-adds of Lucas' recursion over parts of rows
};

// Counts the values of the cells of a region, those any part of which lies
// within the view's picture (TTriangleView::LastCoveredRow, CoveredEntries),
// the first way that applies:
//  - binomials under a prime p, whole rows F ... L: every cell, at any depth,
//    ResidueCountsInRows(L + 1) - ResidueCountsInRows(F);
//  - binomials under a prime, part of each of up to SummedRows rows: every
//    cell, row by row by TLucasResidues, while its work stays within LucasWork;
//  - modulus 1, whole rows or up to SummedRows rows: every cell (0 but row 0
//    and a locked edge);
//  - a rule with a closed form, at most DirectCells cells: every cell, each
//    read straight from n and k, on the workers;
//  - rows to L < kMaxComputedRange whose rows 0 ... L hold at most
//    RowByRowCells cells: every cell, row by row on the workers;
//  - otherwise the cells the pixels show (each pixel line's row once, each
//    entry of TTriangleView::Runs across it one cell); under a prime, up to
//    SummedRows rows, zero and not zero still over every cell by Fine's count
//    per row (NonZeroInRowUpTo), and only the residues over the pixels' cells.
// progress(done, total) is told on the calling thread now and then. A rule
// without a closed form deeper than kMaxRowByRowRow throws std::invalid_argument.
TCellStats CountRegionCells(const TTriangleView& view, const TRowRule& rule, bool lockOnes, TWorkers* workers,
                            const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
                            const TRegionCountLimits& limits = {});

// The counts as a table for people, or as CSV (header "value,cells,share,counted").
std::string StatsTable(const TCellStats& stats);
std::string StatsCsv(const TCellStats& stats);
