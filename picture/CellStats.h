#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "triangle/CellCounts.h"

struct TRenderJob;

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
  std::string Note;             // why no exact way applied, when there is more to say
};

// Why binomials under m = 6, 10000 and the like are counted over the pixels'
// cells: divisibility by m joins conditions in the digits of unrelated bases.
std::string TwoPrimesNote(std::int32_t modulus);

// Counts the values of the cells of the job's rows 0 ... range-1:
//  - binomials (K = L = 1, M = 0, Lock Ones or not) under a prime modulus p:
//    every cell, at any range, by Lucas' theorem digit by digit (the residues
//    of the rows 0 ... N-1 from those of the rows of one digit; see
//    ResidueCountsInRows); modulus 1: every cell (all 0 but row 0 and a locked edge);
//  - otherwise, up to maxCells cells: every cell, row by row on the workers;
//  - binomials under a prime power p^e, e >= 2, beyond: every cell by
//    Granville's theorem over the digits of n and k together
//    (TPrimePowerResidues::AddRows), or else row by row, while the work
//    stays within granvilleWork;
//  - beyond: the cells the pixels of the sampled picture show (each pixel row
//    shows the last row painted over it, each pixel column one entry of it),
//    each cell counted once; under a prime power zero and not zero still over
//    every cell at any range (NonZeroUnderPrimePower, Split).
TCellStats CountCells(const TRenderJob& job, const std::function<void(int row, int range)>& progress = {},
                      std::int64_t maxCells = kMaxStatsCells, std::uint64_t granvilleWork = 100'000'000'000);

// The share of the cells that are not zero: of every cell when zero and not
// zero were counted over every cell (Every, Split), of the pixels' cells otherwise.
struct TCellShare {
  TCellCount NonZero = 0;
  TCellCount Cells = 0;  // with SamplesPerPixel: the samples on cells
  bool Exact = false;
  // More than 0: counted over that many samples a pixel, not over cells.
  int SamplesPerPixel = 0;
};
TCellShare NonZeroShare(const TCellStats& stats);

// How a count covers its cells, in the one word every report uses: "exact"
// (every cell was counted) or "sampled" (only the cells the pixels show).
const char* CountedWord(bool exact);

// The share for people, with CountedWord's word: "non-zero 3.15% exact, of
// 19390000 cells" (percent to two places); over samples "non-zero 3.15%
// sampled, of 7680000 samples, 16 a pixel".
std::string NonZeroShareText(const TCellShare& share);
