/*
 * Counts the residues of a triangle's cells for a render job and words the outcome. CountCells
 * picks the method: digit theorems for binomials where they apply and stay within the work
 * allowed, a walk over rows for small ranges, and otherwise a sample of just the cells the picture
 * shows. For the sample, the drawing layout is replayed without painting to find the visible rows
 * and entries, whose values then come from a closed formula or the row recurrence. The resulting
 * TCellStats records what its counts cover, and NonZeroShare reads that mark before
 * NonZeroShareText prints a percentage.
 */
#include "picture/CellStats.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "picture/DrawingLayout.h"
#include "picture/RenderJob.h"
#include "picture/PictureLimits.h"
#include "triangle/CellFormula.h"
#include "triangle/NumberTheory.h"
#include "triangle/PrimePowerResidues.h"
#include "triangle/ValuationCounts.h"
#include "triangle/Workers.h"
#include "triangle/RowRecurrence.h"

namespace {

// The rows and entries the sampled picture's pixels show: each pixel row shows
// the last row painted over it (rows are painted top to bottom, each as wide as
// the one above or wider), each of that row's painted items one entry.
struct TShownCells {
  std::vector<int> Rows;     // ascending
  std::vector<int> Entries;  // ascending, of the last row; row n shows those below Painted(n)
};

// Replays the row extents of the painting on pixel lines alone. Item j shows the same entry in
// every row, since EntryOf takes no row, so one entry list taken from the last row serves them
// all.
TShownCells ShownCells(const TRenderJob& job, const TDrawingLayout& layout, const TDrawingArea& area) {
  const int top = static_cast<int>(area.Top);
  // Indexed by pixel line below the area's top; -1 marks a line no row reaches. Later rows
  // overwrite earlier ones, just as painting does.
  std::vector<int> lastRow(static_cast<std::size_t>(job.Height), -1);
  const TRect apex = layout.ApexRect();
  for (int y = std::max(apex.Top, top); y < std::min(apex.Bottom, top + job.Height); ++y) {
    lastRow[static_cast<std::size_t>(y - top)] = 0;
  }
  // The tracker carries state from row to row, so it is asked for every row in order, even for
  // rows that end up covered.
  TRowTracker tracker(area, layout);
  for (int n = 1; n < job.Range; ++n) {
    const TRowExtent e = tracker.Next(n);
    for (int y = std::max(e.Top, top); y < std::min(e.Bottom, top + job.Height); ++y) {
      lastRow[static_cast<std::size_t>(y - top)] = n;
    }
  }
  TShownCells shown;
  for (const int n : lastRow) {
    if (n >= 0) shown.Rows.push_back(n);
  }
  // A row spanning several pixel lines occurs several times but must be counted once: lines {-1,
  // 0, 0, 1, 3, 3} give the rows {0, 1, 3}.
  std::sort(shown.Rows.begin(), shown.Rows.end());
  shown.Rows.erase(std::unique(shown.Rows.begin(), shown.Rows.end()), shown.Rows.end());
  const int last = job.Range - 1;
  // Entries past the last row's end are pulled back to it. The repeats this makes are neighbours,
  // which is what the unique below needs to drop them.
  for (int j = 0; j < layout.PaintedCount(last); ++j) shown.Entries.push_back(std::min(layout.EntryOf(j), last));
  shown.Entries.erase(std::unique(shown.Entries.begin(), shown.Entries.end()), shown.Entries.end());
  return shown;
}

// Counts each visible (row, entry) pair once, however many pixels show it. It fills the counts,
// their coverage and the method text; CountCells adds the fields describing the whole range.
TCellStats CountShown(const TRenderJob& job, const std::function<void(int, int)>& progress) {
  const TDrawingArea area = RenderArea(job.Width, job.Height);
  const TDrawingLayout layout(area, job.Range);
  const TShownCells shown = ShownCells(job, layout, area);
  const TDrawingSettings s = job.Settings();
  TCellStats stats;
  stats.Counts = TValueCounts(s.Modulus);
  stats.Counted = TCountedCells::Pixels;
  // Entries of row n that the row's painted items show.
  const auto entriesOf = [&](int n) {
    const int painted = layout.PaintedCount(n);
    const int lastEntry = n == 0 ? 0 : layout.EntryOf(painted - 1);
    // Entries is ascending, so the row's entries are a prefix and its length is enough. With
    // Entries {0, 2, 4, 6}, row 5 and a last painted entry of 4, the bound is 4 and the count 3.
    const auto end = std::upper_bound(shown.Entries.begin(), shown.Entries.end(), std::min(lastEntry, n));
    return static_cast<std::size_t>(end - shown.Entries.begin());
  };
  const std::optional<TCellFormula> formula = TCellFormula::For(s.K, s.L, s.M, s.Modulus, job.Recipe.LockOnes);
  if (formula) {
    std::vector<std::uint64_t> ks(shown.Entries.begin(), shown.Entries.end());
    std::vector<std::int32_t> values(ks.size());
    // The formula reaches a row directly, so hidden rows cost nothing here, unlike in the
    // recurrence below.
    for (const int n : shown.Rows) {
      const std::size_t count = entriesOf(n);
      formula->Row(static_cast<std::uint64_t>(n), {ks.data(), count}, {values.data(), count});
      for (std::size_t j = 0; j < count; ++j) stats.Counts.Add(values[j], 1);
      if (progress) progress(n, s.Range);
    }
  } else {
    TRowRecurrence rec;
    rec.UseWorkers(job.Workers);
    rec.Start(s.Range, shown.Entries);
    std::size_t next = 0;
    // Each row is derived from the one before, so hidden rows are advanced through too. The walk
    // ends once the last visible row has been counted.
    for (int n = 0; n < s.Range && next < shown.Rows.size(); ++n) {
      if (n > 0) rec.Advance(n, s.K, s.L, s.M, s.Modulus, job.Recipe.LockOnes);
      if (shown.Rows[next] != n) continue;
      ++next;
      const std::size_t count = entriesOf(n);
      // Row 0 is the apex with value 1; no Advance has run yet, so there are no sampled values to
      // read.
      if (n == 0) {
        stats.Counts.Add(1, 1);
      } else {
        const std::span<const std::int32_t> values = rec.SampleValues();
        for (std::size_t j = 0; j < count; ++j) stats.Counts.Add(values[j], 1);
      }
      if (progress) progress(n, s.Range);
    }
  }
  stats.Method = "the " + CountText(stats.Counts.Total()) + " cells the " + std::to_string(job.Width) + "x" +
                 std::to_string(job.Height) + " picture's pixels show, of " + std::to_string(shown.Rows.size()) +
                 " rows";
  return stats;
}

}  // namespace

std::string TwoPrimesNote(std::int32_t modulus) {
  std::string factors;
  for (const std::uint32_t p : PrimeFactors(static_cast<std::uint32_t>(modulus))) {
    factors += (factors.empty() ? "" : ", ") + std::to_string(p);
  }
  return "the modulus " + std::to_string(modulus) + " has the different primes " + factors +
         ": whether an entry is 0 mod " + std::to_string(modulus) +
         " joins conditions on its digits in each prime's base, so no digit count gives the zero and not zero "
         "split or the values; they are counted cell by cell where the cells are few enough, and over the "
         "cells the pixels show beyond";
}

TCellStats CountCells(const TRenderJob& job, const std::function<void(int, int)>& progress, std::int64_t maxCells,
                      std::uint64_t granvilleWork) {
  const TDrawingSettings s = job.Settings();
  const int rows = s.Range;
  // Widened before multiplying, as the product can exceed an int. 200000 rows give 200000 * 200001
  // / 2 = 20000100000 cells, exactly the default maxCells, so that range is still counted row by
  // row.
  const TCellCount all = static_cast<TCellCount>(rows) * (static_cast<TCellCount>(rows) + 1) / 2;
  const std::optional<TCellFormula> formula = TCellFormula::For(s.K, s.L, s.M, s.Modulus, job.Recipe.LockOnes);
  TCellStats stats;
  // Tested first because this method has no limit on the range, so a prime modulus never falls
  // through to sampling.
  if (formula && formula->Rule() == TCellFormula::TRule::Binomial && IsPrime(static_cast<std::uint32_t>(s.Modulus))) {
    const std::vector<TCellCount> byResidue =
        ResidueCountsInRows(static_cast<std::uint32_t>(s.Modulus), static_cast<std::uint64_t>(rows), job.Workers);
    stats.Counts = TValueCounts(s.Modulus);
    for (std::int32_t r = 0; r < s.Modulus; ++r) stats.Counts.Add(r, byResidue[static_cast<std::size_t>(r)]);
    stats.Method = "every cell, by Lucas' theorem digit by digit";
  } else if (s.Modulus == 1 || all <= static_cast<TCellCount>(maxCells)) {
    stats.Counts = CountRowByRow(s.K, s.L, s.M, s.Modulus, job.Recipe.LockOnes, rows, job.Workers,
                                 progress ? std::function<void(int)>([&](int n) { progress(n, rows); })
                                          : std::function<void(int)>());
    stats.Method = "every cell, row by row";
  } else {
    std::uint32_t p = 0;
    int e = 0;
    const bool binomial = formula && formula->Rule() == TCellFormula::TRule::Binomial;
    // Fills p and e, so modulus 8 gives 2 and 3 while 6 fails. Prime moduli under the binomial
    // rule were taken above, which leaves e at 2 or more.
    const bool primePower = binomial && PrimePowerOf(static_cast<std::uint32_t>(s.Modulus), p, e);
    std::uint64_t work = 0;
    std::optional<TPrimePowerResidues> granville;
    if (primePower) granville.emplace(p, e);
    const bool together = primePower && granville->RowsCost(static_cast<std::uint64_t>(rows - 1)) <= granvilleWork;
    if (primePower && !together) {
      // Adds up the cost of single rows and stops once past the limit, so work > granvilleWork
      // afterwards means that counting row by row is too dear.
      for (int n = 0; n < rows && work <= granvilleWork; ++n) work += granville->Cost(static_cast<std::uint64_t>(n));
    }
    if (together) {
      std::vector<TCellCount> byResidue(granville->Modulus(), 0);
      granville->AddRows(0, static_cast<std::uint64_t>(rows - 1), byResidue);
      stats.Counts = TValueCounts(s.Modulus);
      for (std::int32_t r = 0; r < s.Modulus; ++r) stats.Counts.Add(r, byResidue[static_cast<std::size_t>(r)]);
      stats.Method = "every cell, by Granville's theorem over the digits of n and k together";
    } else if (primePower && work <= granvilleWork) {
      // Blocks of rows split over the workers, each part with counts of its own.
      const int threads = job.Workers != nullptr ? job.Workers->Threads() : 1;
      // Each part writes only its own counts, so the threads need no lock; the parts are summed
      // after the last block.
      std::vector<std::vector<TCellCount>> parts(static_cast<std::size_t>(threads),
                                                 std::vector<TCellCount>(granville->Modulus(), 0));
      constexpr int kBlock = 4096;
      for (int from = 0; from < rows; from += kBlock) {
        const int to = std::min(rows, from + kBlock);
        const auto count = [&](int part) {
          // Rows are dealt out in turn, because row n has n + 1 entries and contiguous shares
          // would be uneven. With 4 threads, part 1 of the first block takes rows 1, 5, 9 and so
          // on.
          for (int n = from + part; n < to; n += threads) {
            granville->AddEntries(static_cast<std::uint64_t>(n), 0, static_cast<std::uint64_t>(n),
                                  parts[static_cast<std::size_t>(part)]);
          }
        };
        if (threads > 1) {
          job.Workers->Run(threads, count);
        } else {
          count(0);
        }
        if (progress) progress(to - 1, rows);
      }
      std::vector<TCellCount> byResidue(granville->Modulus(), 0);
      for (const auto& part : parts) {
        for (std::size_t r = 0; r < byResidue.size(); ++r) byResidue[r] += part[r];
      }
      stats.Counts = TValueCounts(s.Modulus);
      for (std::int32_t r = 0; r < s.Modulus; ++r) stats.Counts.Add(r, byResidue[static_cast<std::size_t>(r)]);
      stats.Method = "every cell, by Granville's theorem digit by digit, row by row";
    } else {
      // Replaces the whole of stats, so Cells and AllCells can only be set after this branch.
      stats = CountShown(job, progress);
      if (primePower) {
        // Not divisible by p^e: fewer than e borrows taking k from n in base p (Kummer).
        const auto last = static_cast<std::uint64_t>(rows - 1);
        stats.Counted = TCountedCells::Split;
        // Counts keeps the sampled residues while ExactNonZero covers the full range. For modulus
        // 4, C(4, 2) = 6 has one carry (2 + 2 in base 2), fewer than e = 2, so it is not zero.
        stats.ExactNonZero = NonZeroUnderPrimePower(p, e, {0, last, 0, last});
        stats.SplitMethod = "by Kummer's theorem digit by digit (fewer than " + std::to_string(e) +
                            " carries in base " + std::to_string(p) + ")";
      } else if (binomial && s.Modulus > 1) {
        stats.Note = TwoPrimesNote(s.Modulus);
      }
    }
  }
  stats.Cells = "rows 0 to " + std::to_string(rows - 1) + ", every entry";
  stats.AllCells = all;
  return stats;
}

TCellShare NonZeroShare(const TCellStats& stats) {
  // Under Split, Counts covers only the visible cells, so the exact pair must be used together:
  // ExactNonZero over AllCells.
  if (stats.Counted == TCountedCells::Split) return {stats.ExactNonZero, stats.AllCells, true};
  return {stats.Counts.NonZero(), stats.Counts.Total(), stats.Counted == TCountedCells::Every};
}

const char* CountedWord(bool exact) { return exact ? "exact" : "sampled"; }

std::string NonZeroShareText(const TCellShare& share) {
  const long double percent =
      share.Cells == 0 ? 0.0L : 100.0L * static_cast<long double>(share.NonZero) / static_cast<long double>(share.Cells);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(percent));
  const std::string head = "non-zero " + std::string(text) + " " + CountedWord(share.Exact) + ", of " + CountText(share.Cells);
  if (share.SamplesPerPixel > 0) return head + " samples, " + std::to_string(share.SamplesPerPixel) + " a pixel";
  return head + " cells";
}
