#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "picture/CellStats.h"
#include "picture/TriangleView.h"
#include "triangle/RowDriver.h"

class TWorkers;

// Bounds on the work of counting a region's cells, each method's own.
struct TRegionCountLimits {
  std::int64_t RowByRowCells = kMaxStatsCells;  // cells of rows 0 ... last computed row by row
  std::uint64_t DirectCells = 200'000'000;      // cells read straight from n and k, one by one
  std::uint64_t SummedRows = 2'000'000;         // rows whose spans are counted one by one
  std::uint64_t LucasWork = 20'000'000'000;     // multiply-adds of Lucas' recursion over parts of rows
  // Multiply-adds of the residue counts of whole rows under a prime p (about
  // 2 p^2 (d + 1) for d digits in base p): unbounded for --stats, bounded
  // where a count must not hold a window up (p = 9973 at row 10^12 takes
  // about 10^9, seconds on one thread).
  std::uint64_t WholeRowsWork = ~std::uint64_t{0};
  // Multiply-adds of the residue counts under a prime power p^e, e >= 2, row
  // by row by Granville's theorem (TPrimePowerResidues::Cost), or over whole
  // rows at once (TPrimePowerResidues::RowsCost).
  std::uint64_t GranvilleWork = 100'000'000'000;
};

// What a caller that has painted the view lends the count.
struct TRegionCountAids {
  // Once true, the count stops and throws TCountCancelled.
  const std::atomic<bool>* Cancel = nullptr;
  // The value of the cell pixel (x, y) shows, false where it shows none (a row
  // not computed): the cells the pixels show are read here, not computed again.
  std::function<bool(int x, int y, std::int32_t& value)> PixelValue;
};

// Thrown by CountRegionCells when cancelled.
struct TCountCancelled {};

// Counts the values of the cells of a region, those any part of which lies
// within the view's picture (TTriangleView::LastCoveredRow, CoveredEntries),
// the first way that applies:
//  - binomials under a prime p, whole rows F ... L: every cell, at any depth,
//    ResidueCountsInRowRange(F, L);
//  - binomials under a prime, part of each of up to SummedRows rows: every
//    cell, row by row by TLucasResidues, while its work stays within LucasWork;
//  - binomials under a prime power p^e, whole rows F ... L: every cell, at
//    any depth, by TPrimePowerResidues::AddRows while its RowsCost stays
//    within GranvilleWork;
//  - binomials under a prime power p^e, up to SummedRows rows: every cell,
//    row by row by TPrimePowerResidues, while its work stays within GranvilleWork;
//  - modulus 1, whole rows or up to SummedRows rows: every cell (0 but row 0
//    and a locked edge);
//  - a rule with a closed form, at most DirectCells cells: every cell, each
//    read straight from n and k, on the workers;
//  - rows to L < kMaxComputedRange whose rows 0 ... L hold at most
//    RowByRowCells cells: every cell, row by row on the workers;
//  - otherwise the cells the pixels show (each pixel line's row once, each
//    entry of TTriangleView::Runs across it one cell); under a prime, up to
//    SummedRows rows, zero and not zero still over every cell by Fine's count
//    per row (NonZeroInRowSpan), and only the residues over the pixels' cells;
//    likewise under a prime power p^e by the valuation programme (below e or
//    not, NonZeroUnderPrimePower): whole rows at any depth, or up to
//    SummedRows rows. Under a modulus of two or more different primes the
//    stats' Note says why no digit count applies.
// progress(done, total) is told on the calling thread now and then. A rule
// without a closed form deeper than kMaxRowByRowRow throws std::invalid_argument
// (unless aids.PixelValue reads the pixels' cells).
TCellStats CountRegionCells(const TTriangleView& view, const TRowRule& rule, bool lockOnes, TWorkers* workers,
                            const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {},
                            const TRegionCountLimits& limits = {}, const TRegionCountAids& aids = {});
