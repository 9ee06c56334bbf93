// What a region of the triangle holds: which cells, and the ways to count them.

#include "picture/RegionCounts.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "picture/RegionRender.h"
#include "triangle/CellFormula.h"
#include "triangle/PrimePowerResidues.h"
#include "triangle/ValuationCounts.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

namespace {

using TProgress = std::function<void(std::uint64_t, std::uint64_t)>;

// The cells of rows 0 ... rows-1, as row n has n+1 entries: 4 rows give 4 * 5 / 2 = 10. The casts
// come before the product, so it is formed in TCellCount and not in 64 bits.
TCellCount Triangle(std::uint64_t rows) { return static_cast<TCellCount>(rows) * (static_cast<TCellCount>(rows) + 1) / 2; }

// The region's cells: rows First ... Last, and of row n the span the view covers.
struct TRegionCells {
  // Borrowed from the caller: the view must outlive this struct, as SpanOf may still ask it.
  const TTriangleView* View = nullptr;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  bool WholeRows = false;           // every entry of every row
  std::optional<TCellCount> Count;  // the cells, when known
  // Per row, when there are at most SummedRows: the spans (empty: First > Last)
  // and the cells before each row.
  struct TSpan {
    // The default is the empty span. First = Last = 0 would be one cell, entry 0.
    std::uint64_t First = 1;
    std::uint64_t Last = 0;
    std::uint64_t Cells() const { return First > Last ? 0 : Last - First + 1; }
  };
  // Indexed by n - First. Before has one element more, so row i holds Before[i + 1] - Before[i]
  // cells and Before.back() is the total. With more than SummedRows rows both stay empty, and the
  // methods that need them test Spans.empty() first.
  std::vector<TSpan> Spans;
  std::vector<std::uint64_t> Before;

  std::uint64_t Rows() const { return Last - First + 1; }
  // Answers from the table when there is one, and then n must lie in First ... Last; otherwise
  // asks the view, which works for any number of rows.
  TSpan SpanOf(std::uint64_t n) const {
    if (!Spans.empty()) return Spans[n - First];
    TSpan s;
    if (!View->CoveredEntries(n, s.First, s.Last)) return {};
    return s;
  }
};

TRegionCells CellsOf(const TTriangleView& view, const TRegionCountLimits& limits) {
  TRegionCells cells;
  cells.View = &view;
  cells.First = view.TopRow();
  cells.Last = view.LastCoveredRow();
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  // Looks at the last row alone, the longest, and takes the shorter rows above it as covered too.
  cells.WholeRows = view.CoveredEntries(cells.Last, a, b) && a == 0 && b == cells.Last;
  // Rows 2 to 4: Triangle(5) - Triangle(2) = 15 - 3 = 12, which is 3 + 4 + 5. This needs no walk
  // over the rows, so it works at any depth.
  if (cells.WholeRows) cells.Count = Triangle(cells.Last + 1) - Triangle(cells.First);
  if (cells.Rows() <= limits.SummedRows) {
    cells.Spans.resize(cells.Rows());
    cells.Before.resize(cells.Rows() + 1, 0);
    TCellCount total = 0;
    for (std::uint64_t i = 0; i < cells.Rows(); ++i) {
      TRegionCells::TSpan& s = cells.Spans[i];
      // A row outside the picture is reset to the empty span, whatever the call left in s.
      if (!view.CoveredEntries(cells.First + i, s.First, s.Last)) s = {};
      total += s.Cells();
      // Only used below DirectCells, so the running sum is kept in 64 bits saturated.
      cells.Before[i + 1] = total > UINT64_MAX / 2 ? UINT64_MAX / 2 : static_cast<std::uint64_t>(total);
    }
    // For partly covered rows this is the one place the count is set, so beyond SummedRows rows it
    // stays unknown.
    cells.Count = total;
  }
  return cells;
}

std::string CellsText(const TRegionCells& cells) {
  return "rows " + std::to_string(cells.First) + " to " + std::to_string(cells.Last) +
         (cells.WholeRows ? ", every entry" : ", the entries the picture's width covers");
}

void CheckCancel(const TRegionCountAids& aids) {
  // Relaxed order is enough because the flag carries nothing but the wish to stop; no other data
  // is read on the strength of it.
  if (aids.Cancel != nullptr && aids.Cancel->load(std::memory_order_relaxed)) throw TCountCancelled{};
}

// Runs fn(part, i) for i = 0 ... items-1 split over the workers, in rounds,
// telling progress and looking for a cancel between them; each part adds to
// its own counts.
void ForItems(std::uint64_t items, TWorkers* workers, const TProgress& progress, const TRegionCountAids& aids,
              const std::function<void(int part, std::uint64_t item)>& fn) {
  const int threads = workers != nullptr ? workers->Threads() : 1;
  // At least 16 items a thread, so that a round is worth starting, and at most 200 rounds, so that
  // a cancel is noticed and progress moves. With 8 threads, 1000 items go in rounds of 128, and
  // 1000000 items in rounds of 5001.
  const std::uint64_t perRound = std::max<std::uint64_t>(static_cast<std::uint64_t>(threads) * 16, items / 200 + 1);
  for (std::uint64_t start = 0; start < items; start += perRound) {
    CheckCancel(aids);
    const std::uint64_t count = std::min(perRound, items - start);
    // No more parts than items, so each part has work. The part number also stays below the thread
    // count, which lets callers index their per-thread counts with it.
    const int parts = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(threads), count));
    const auto part = [&](int p) {
      // Part p ends where part p + 1 starts, so no item is missed or done twice: 10 items over 4
      // parts give 0-2, 2-5, 5-7 and 7-10, the end left out.
      const std::uint64_t from = start + count * static_cast<std::uint64_t>(p) / static_cast<std::uint64_t>(parts);
      const std::uint64_t to = start + count * static_cast<std::uint64_t>(p + 1) / static_cast<std::uint64_t>(parts);
      for (std::uint64_t i = from; i < to; ++i) fn(p, i);
    };
    if (workers != nullptr && parts > 1) {
      workers->Run(parts, part);
    } else {
      for (int p = 0; p < parts; ++p) part(p);
    }
    if (progress) progress(start + count, items);
  }
}

TValueCounts MergedCounts(std::int32_t modulus, const std::vector<TValueCounts>& parts) {
  TValueCounts counts(modulus);
  for (const TValueCounts& c : parts) counts.Merge(c);
  return counts;
}

// Binomials under a prime, part of each row: Lucas row by row.
TValueCounts CountByLucasRows(const TRegionCells& cells, std::uint32_t p, TWorkers* workers, const TProgress& progress,
                              const TRegionCountAids& aids) {
  const TLucasResidues lucas(p);
  const int threads = workers != nullptr ? workers->Threads() : 1;
  // One row of counters for each part number, so the workers add without a lock; they are summed
  // after ForItems returns. The rows come from cells.Spans, which the caller must have found
  // filled.
  std::vector<std::vector<TCellCount>> parts(static_cast<std::size_t>(threads), std::vector<TCellCount>(p, 0));
  ForItems(cells.Rows(), workers, progress, aids, [&](int part, std::uint64_t i) {
    const TRegionCells::TSpan s = cells.Spans[i];
    if (s.Cells() > 0) lucas.AddEntries(cells.First + i, s.First, s.Last, parts[static_cast<std::size_t>(part)]);
  });
  TValueCounts counts(static_cast<std::int32_t>(p));
  for (const auto& part : parts) {
    for (std::uint32_t r = 0; r < p; ++r) counts.Add(static_cast<std::int32_t>(r), part[r]);
  }
  return counts;
}

// Binomials under a prime power p^e, e >= 2: Granville row by row.
TValueCounts CountByGranvilleRows(const TRegionCells& cells, const TPrimePowerResidues& granville, TWorkers* workers,
                                  const TProgress& progress, const TRegionCountAids& aids) {
  const std::uint32_t m = granville.Modulus();
  const int threads = workers != nullptr ? workers->Threads() : 1;
  // Laid out as in CountByLucasRows, but with a counter for each of the m residues, so the memory
  // is threads times m counters.
  std::vector<std::vector<TCellCount>> parts(static_cast<std::size_t>(threads), std::vector<TCellCount>(m, 0));
  ForItems(cells.Rows(), workers, progress, aids, [&](int part, std::uint64_t i) {
    const TRegionCells::TSpan s = cells.Spans[i];
    if (s.Cells() > 0) granville.AddEntries(cells.First + i, s.First, s.Last, parts[static_cast<std::size_t>(part)]);
  });
  TValueCounts counts(static_cast<std::int32_t>(m));
  for (const auto& part : parts) {
    for (std::uint32_t r = 0; r < m; ++r) counts.Add(static_cast<std::int32_t>(r), part[r]);
  }
  return counts;
}

// A rule with a closed form, few cells: each read straight from n and k, the
// cells split evenly over the parts in rounds of batches.
TValueCounts CountDirectly(const TRegionCells& cells, const TCellFormula& formula, std::int32_t modulus,
                           TWorkers* workers, const TProgress& progress, const TRegionCountAids& aids) {
  constexpr std::uint64_t kBatch = 4096;
  const std::uint64_t total = cells.Before.back();
  // Rounded up so that the rest gets a batch of its own: 10000 cells make 3 batches, the last with
  // 10000 - 8192 = 1808 cells. Batches of cells rather than rows keep the parts even when rows
  // differ much in length.
  const std::uint64_t batches = (total + kBatch - 1) / kBatch;
  const int threads = workers != nullptr ? workers->Threads() : 1;
  std::vector<TValueCounts> parts(static_cast<std::size_t>(threads), TValueCounts(modulus));
  struct TBuffers {
    std::vector<std::uint64_t> Ks;
    std::vector<std::int32_t> Values;
  };
  // Kept between batches, so the vectors are not allocated anew for each row.
  std::vector<TBuffers> buffers(static_cast<std::size_t>(threads));
  ForItems(batches, workers, progress, aids, [&](int part, std::uint64_t batch) {
    TBuffers& b = buffers[static_cast<std::size_t>(part)];
    TValueCounts& counts = parts[static_cast<std::size_t>(part)];
    std::uint64_t at = batch * kBatch;
    const std::uint64_t end = std::min(total, at + kBatch);
    // The row holding cell `at`: the last whose cells before it are at most `at`.
    auto row = static_cast<std::size_t>(std::upper_bound(cells.Before.begin(), cells.Before.end(), at) -
                                        cells.Before.begin() - 1);
    // A batch can begin and end inside a row, so each turn takes the rest of the row or of the
    // batch, whichever is less. With Before 0, 1, 1, 3 and at = 1 the search lands on row index 2,
    // past the empty row 1. An empty row met later gives count 0 and only moves row on.
    while (at < end) {
      const TRegionCells::TSpan s = cells.Spans[row];
      const std::uint64_t n = cells.First + row;
      // The cells of this row already passed are skipped: a span from entry 5 with 100 cells
      // before it and at = 103 goes on from entry 8.
      const std::uint64_t from = s.First + (at - cells.Before[row]);
      const std::uint64_t count = std::min(end, cells.Before[row + 1]) - at;
      b.Ks.resize(count);
      b.Values.resize(count);
      for (std::uint64_t j = 0; j < count; ++j) b.Ks[j] = from + j;
      formula.Row(n, b.Ks, b.Values);
      // Row 0 counts as 1 whatever the formula gave for it. CountPixelCells follows the same rule,
      // so both ways of counting agree on the apex.
      for (std::uint64_t j = 0; j < count; ++j) counts.Add(n == 0 ? 1 : b.Values[j], 1);
      at += count;
      ++row;
    }
  });
  return MergedCounts(modulus, parts);
}

// Modulus 1: every cell 0 but row 0 and, with Lock Ones, entry 0 of each row.
TValueCounts CountModulusOne(const TRegionCells& cells, bool lockOnes) {
  TValueCounts counts(1);
  TCellCount ones = 0;
  if (cells.WholeRows) {
    // Row 0 gives one 1 in any case, and is taken out of the locked rows so that it is not counted
    // twice. Rows 0 to 9 give 1 + 9 = 10 with Lock Ones and 1 without; rows 5 to 9 give 5 and 0.
    ones = (cells.First == 0 ? 1 : 0) + (lockOnes ? cells.Rows() - (cells.First == 0 ? 1 : 0) : 0);
  } else {
    for (std::uint64_t i = 0; i < cells.Rows(); ++i) {
      const TRegionCells::TSpan s = cells.Spans[i];
      if (s.Cells() > 0 && s.First == 0 && (lockOnes || cells.First + i == 0)) ++ones;
    }
  }
  counts.Add(1, ones);
  // Needs a known count, which the caller checks. A count known without whole rows also means that
  // Spans is filled, as the branch above requires.
  counts.Add(0, *cells.Count - ones);
  return counts;
}

// The cells the pixels show: each pixel line's row once, each run across it one entry.
// With aids.PixelValue the values are read from the pixels (the first line of
// each row, the left pixel of each run), and cells it has none for are passed over.
TValueCounts CountPixelCells(const TTriangleView& view, const TRowRule& rule, bool lockOnes,
                             const std::optional<TCellFormula>& formula, TWorkers* workers, const TProgress& progress,
                             const TRegionCountAids& aids, std::uint64_t& rowsShown) {
  std::vector<std::uint64_t> rows;
  std::vector<int> lines;  // the first pixel line of each row
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    // Zoomed in, several pixel lines show one row. Comparing with the last row kept drops the
    // repeats as long as rows only go deeper down the picture, and the row engine below depends on
    // that same order.
    if (view.RowAt(y, n) && (rows.empty() || rows.back() != n)) {
      rows.push_back(n);
      lines.push_back(y);
    }
  }
  rowsShown = rows.size();
  TValueCounts counts(rule.Modulus);
  // Comes before the formula and the row engine, so a painted view costs no computing, and the
  // depth check further down does not apply to it.
  if (aids.PixelValue) {
    std::vector<TEntryRun> runs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      view.Runs(rows[i], runs);
      for (const TEntryRun& run : runs) {
        std::int32_t v = 0;
        if (aids.PixelValue(run.Left, lines[i], v)) counts.Add(v, 1);
      }
    }
    return counts;
  }
  std::vector<TEntryRun> runs;
  std::vector<std::uint64_t> ks;
  std::vector<std::int32_t> values;
  // Sets ks and values to the same length for the row. A row without runs leaves both empty, so
  // nothing of the previous row is counted again.
  const auto entriesOf = [&](std::uint64_t n) {
    view.Runs(n, runs);
    ks.resize(runs.size());
    values.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) ks[i] = runs[i].Entry;
  };
  if (formula) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      entriesOf(rows[i]);
      if (!ks.empty()) formula->Row(rows[i], ks, values);
      for (const std::int32_t v : values) counts.Add(rows[i] == 0 ? 1 : v, 1);
      if (progress) progress(i + 1, rows.size());
    }
    return counts;
  }
  if (rows.empty()) return counts;
  // The deepest row decides for all. The check must come before Start and the casts to int, which
  // are meant only for rows within the engine's range.
  const std::string refusal = RegionRowRefusal(rule, lockOnes, rows.back());
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  TRowRecurrence rec;
  rec.UseWorkers(workers);
  rec.Start(static_cast<int>(rows.back()) + 1);
  constexpr int kBlock = 1024;
  const std::vector<std::uint8_t> locks(kBlock, lockOnes ? 1 : 0);
  const std::uint64_t last = rows.back();
  for (const std::uint64_t n : rows) {
    const auto target = static_cast<int>(n);
    // The engine only moves forward, from one wanted row to the next, computing all rows between.
    // It goes in blocks of at most 1024, so that progress can be told: 2500 rows ahead are 1024,
    // 1024 and 452.
    while (rec.RowIndex() < target) {
      const int count = std::min(kBlock, target - rec.RowIndex());
      rec.AdvanceRows(rec.RowIndex() + 1, std::span(locks).first(static_cast<std::size_t>(count)), rule.K, rule.L,
                      rule.M, rule.Modulus);
      const auto done = static_cast<std::uint64_t>(rec.RowIndex());
      // Row n has n + 1 entries, so the work grows with the square of the depth: row 500 of 1000
      // is reported as a quarter done, not a half.
      if (progress) progress(done * done, last * last);
    }
    entriesOf(n);
    for (const std::uint64_t k : ks) counts.Add(n == 0 ? 1 : rec.Value(static_cast<int>(k)), 1);
  }
  return counts;
}

}  // namespace

// Tries the exact methods in turn, each behind its own limit, and returns from the first that
// fits; what is left falls through to the pixels' cells. The conditions are ordered so that cheap
// tests come first and the costs are worked out only where they have a meaning.
TCellStats CountRegionCells(const TTriangleView& view, const TRowRule& rule, bool lockOnes, TWorkers* workers,
                            const TProgress& progress, const TRegionCountLimits& limits, const TRegionCountAids& aids) {
  const TRegionCells cells = CellsOf(view, limits);
  CheckCancel(aids);
  const std::optional<TCellFormula> formula = TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes);
  const bool prime = formula && formula->Rule() == TCellFormula::TRule::Binomial &&
                     IsPrime(static_cast<std::uint32_t>(rule.Modulus));
  const auto p = static_cast<std::uint32_t>(rule.Modulus);
  TCellStats stats;
  stats.Cells = CellsText(cells);
  stats.AllCellsKnown = cells.Count.has_value();
  stats.AllCells = cells.Count.value_or(0);
  stats.Counts = TValueCounts(rule.Modulus);

  // The sum stops once it is past the limit, since the exact cost no longer matters then. As the
  // rows can be many, a cancel is looked for every 65536 rows. Call it only for a prime modulus.
  const auto lucasWork = [&] {
    std::uint64_t work = 0;
    const TLucasResidues lucas(p);
    for (std::uint64_t n = cells.First; n <= cells.Last && work <= limits.LucasWork; ++n) {
      if ((n & 0xFFFF) == 0) CheckCancel(aids);
      work += lucas.Cost(n);
    }
    return work;
  };
  // ResidueCountsInRows costs O((p d + p) p) for d digits of the rows in base
  // p, twice over (rows 0 ... Last less rows 0 ... First-1).
  const auto wholeRowsWork = [&] {
    // For p = 5 and Last = 24 the loop goes 25, 5, 1, so digits is 3 and the work 2 * 25 * 4 =
    // 200. It ends only for p of 2 or more, which is why the caller tests prime first.
    std::uint64_t digits = 1;
    for (std::uint64_t n = cells.Last + 1; n >= p; n /= p) ++digits;
    return 2 * static_cast<std::uint64_t>(p) * p * (digits + 1);
  };
  if (prime && cells.WholeRows && wholeRowsWork() <= limits.WholeRowsWork) {
    const std::vector<TCellCount> byResidue = ResidueCountsInRowRange(p, cells.First, cells.Last, workers);
    for (std::uint32_t r = 0; r < p; ++r) stats.Counts.Add(static_cast<std::int32_t>(r), byResidue[r]);
    stats.Method = "every cell, by Lucas' theorem digit by digit (rows 0 to " + std::to_string(cells.Last) +
                   " less rows 0 to " + (cells.First == 0 ? std::string("-1") : std::to_string(cells.First - 1)) + ")";
    return stats;
  }
  // Reached for partly covered rows, and for whole rows whose cost was over WholeRowsWork. The
  // test for Spans comes before lucasWork, which would otherwise walk any number of rows.
  if (prime && !cells.Spans.empty() && lucasWork() <= limits.LucasWork) {
    stats.Counts = CountByLucasRows(cells, p, workers, progress, aids);
    stats.Method = "every cell, by Lucas' theorem digit by digit, row by row";
    return stats;
  }
  std::uint32_t powerPrime = 0;
  int exponent = 0;
  const bool primePower = formula && formula->Rule() == TCellFormula::TRule::Binomial &&
                          PrimePowerOf(static_cast<std::uint32_t>(rule.Modulus), powerPrime, exponent);
  // An exponent of 2 or more leaves plain primes to the ways above. Whole rows need no Spans, so
  // the depth is bounded by the cost alone; if that is too high, the row by row way below may
  // still fit.
  if (primePower && exponent >= 2 && cells.WholeRows) {
    const TPrimePowerResidues granville(powerPrime, exponent);
    if (granville.RowsCost(cells.Last) <= limits.GranvilleWork) {
      std::vector<TCellCount> byResidue(granville.Modulus(), 0);
      granville.AddRows(cells.First, cells.Last, byResidue);
      for (std::uint32_t r = 0; r < granville.Modulus(); ++r) stats.Counts.Add(static_cast<std::int32_t>(r), byResidue[r]);
      stats.Method = "every cell, by Granville's theorem over the digits of n and k together (rows 0 to " +
                     std::to_string(cells.Last) + " less rows 0 to " +
                     (cells.First == 0 ? std::string("-1") : std::to_string(cells.First - 1)) + ")";
      return stats;
    }
  }
  if (primePower && exponent >= 2 && !cells.Spans.empty()) {
    const TPrimePowerResidues granville(powerPrime, exponent);
    std::uint64_t work = 0;
    for (std::uint64_t n = cells.First; n <= cells.Last && work <= limits.GranvilleWork; ++n) {
      if ((n & 0xFFFF) == 0) CheckCancel(aids);
      work += granville.Cost(n);
    }
    // The loop also ends by passing the limit, so the work has to be compared once more before it
    // is taken as the full cost.
    if (work <= limits.GranvilleWork) {
      stats.Counts = CountByGranvilleRows(cells, granville, workers, progress, aids);
      stats.Method = "every cell, by Granville's theorem digit by digit, row by row";
      return stats;
    }
  }
  if (rule.Modulus == 1 && cells.Count) {
    stats.Counts = CountModulusOne(cells, lockOnes);
    stats.Method = "every cell (modulus 1)";
    return stats;
  }
  // Spans must be filled because CountDirectly finds its rows through Before; filled Spans also
  // mean that Count has a value.
  if (formula && !cells.Spans.empty() && *cells.Count <= limits.DirectCells) {
    stats.Counts = CountDirectly(cells, *formula, rule.Modulus, workers, progress, aids);
    stats.Method = "every cell, each read straight from n and k";
    return stats;
  }
  // The rows above the region must be computed as well, so the limit is held against all cells
  // from row 0: rows 1000 to 1009 cost 1010 * 1011 / 2 = 510555 cells, not some 10000. The first
  // test keeps the casts to int in range.
  if (cells.Last < static_cast<std::uint64_t>(kMaxComputedRange) && cells.Count &&
      Triangle(cells.Last + 1) <= static_cast<TCellCount>(limits.RowByRowCells)) {
    const auto last = static_cast<int>(cells.Last);
    stats.Counts = CountRowByRowIn(
        rule.K, rule.L, rule.M, rule.Modulus, lockOnes, static_cast<int>(cells.First), last,
        [&](int n) {
          // SpanOf rather than Spans, since whole rows can come here without a table.
          const TRegionCells::TSpan s = cells.SpanOf(static_cast<std::uint64_t>(n));
          return s.Cells() == 0 ? TEntrySpan{} : TEntrySpan{static_cast<std::int64_t>(s.First), static_cast<std::int64_t>(s.Last)};
        },
        workers,
        progress ? std::function<void(int)>([&](int n) {
          // The wrapper is made only when progress is set, because calling an empty std::function
          // throws std::bad_function_call.
          progress(static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n),
                   static_cast<std::uint64_t>(last) * static_cast<std::uint64_t>(last));
        })
                 : std::function<void(int)>());
    stats.Method = "every cell, row by row";
    return stats;
  }
  std::uint64_t rowsShown = 0;
  stats.Counts = CountPixelCells(view, rule, lockOnes, formula, workers, progress, aids, rowsShown);
  // Stands unless a branch below replaces it with Split, where zero and not zero are exact and the
  // residues still come from the pixels' cells.
  stats.Counted = TCountedCells::Pixels;
  stats.Method = "the " + CountText(stats.Counts.Total()) + " cells the " + std::to_string(view.Width()) + "x" +
                 std::to_string(view.Height()) + " picture's pixels show, of " + std::to_string(rowsShown) + " rows";
  if (prime && !cells.Spans.empty()) {
    TCellCount nonZero = 0;
    for (std::uint64_t i = 0; i < cells.Rows(); ++i) {
      if ((i & 0xFFFF) == 0) CheckCancel(aids);
      const TRegionCells::TSpan s = cells.Spans[i];
      if (s.Cells() == 0) continue;
      const std::uint64_t n = cells.First + i;
      // By Fine's theorem a whole row has the product of (digit + 1) entries not divisible by p:
      // row 5 under 2 is 101 in binary, so 2 * 1 * 2 = 4, and of 1 5 10 10 5 1 four are odd.
      nonZero += NonZeroInRowSpan(p, n, s.First, s.Last);
    }
    stats.Counted = TCountedCells::Split;
    stats.ExactNonZero = nonZero;
    stats.SplitMethod = "by Fine's theorem row by row";
  } else if (primePower && (cells.WholeRows || !cells.Spans.empty())) {
    // Not divisible by p^e: fewer than e borrows taking k from n in base p (Kummer).
    TCellCount nonZero = 0;
    // Under 8, entry 3 of row 6 takes 2 borrows in base 2, fewer than 3, so it is not zero: 20 mod
    // 8 = 4. All rows are asked for in one call, with the last row's entry range for each.
    if (cells.WholeRows) {
      nonZero = NonZeroUnderPrimePower(powerPrime, exponent, {cells.First, cells.Last, 0, cells.Last});
    } else {
      // Some microseconds a row (tens for 2^10 deep down): on the workers.
      const int threads = workers != nullptr ? workers->Threads() : 1;
      std::vector<TCellCount> parts(static_cast<std::size_t>(threads), 0);
      // Each row is its own call, as its span differs from the next one's; each part adds to its
      // own sum, joined below.
      ForItems(cells.Rows(), workers, progress, aids, [&](int part, std::uint64_t i) {
        const TRegionCells::TSpan s = cells.Spans[i];
        if (s.Cells() == 0) return;
        const std::uint64_t n = cells.First + i;
        parts[static_cast<std::size_t>(part)] += NonZeroUnderPrimePower(powerPrime, exponent, {n, n, s.First, s.Last});
      });
      for (const TCellCount c : parts) nonZero += c;
    }
    stats.Counted = TCountedCells::Split;
    stats.ExactNonZero = nonZero;
    stats.SplitMethod = std::string("by Kummer's theorem digit by digit (fewer than ") + std::to_string(exponent) +
                        " carries in base " + std::to_string(powerPrime) + (cells.WholeRows ? ")" : ", row by row)");
  } else if (formula && formula->Rule() == TCellFormula::TRule::Binomial && rule.Modulus > 1) {
    stats.Note = TwoPrimesNote(rule.Modulus);
  }
  return stats;
}
