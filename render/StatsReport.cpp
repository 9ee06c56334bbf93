/*
 * Lays out cell counts as text in two forms, a padded table and CSV, both built from the same list
 * of rows, so that values, order and the whole behind a share agree between them. A row carries
 * its own whole, because under Split one listing mixes exact figures over all cells with figures
 * from a partial count. The table explains that mix in its opening lines; the CSV marks it row by
 * row in its last column.
 */
#include "render/StatsReport.h"

#include <algorithm>
#include <vector>

#include "render/ReportFigures.h"

namespace {

// The table's and the CSV's rows: value, cells, share of which whole, whether over every cell.
struct TStatsRow {
  std::string Value;
  TCellCount Cells;
  TCellCount Whole;
  bool Every;
};

std::vector<TStatsRow> StatsRows(const TCellStats& stats) {
  std::vector<TStatsRow> rows;
  const bool split = stats.Counted == TCountedCells::Split;
  const bool every = stats.Counted == TCountedCells::Every;
  const TCellCount total = stats.Counts.Total();
  for (std::int32_t v = stats.Counts.MinValue(); v <= stats.Counts.MaxValue(); ++v) {
    // Under Split the zero row comes from the exact figures, not from Counts: with 1000 cells and
    // 300 not zero it shows 700 of 1000. It is handled before the test that drops values with no
    // cells, so that test cannot remove it.
    if (split && v == 0) {
      rows.push_back({"0", stats.AllCells - stats.ExactNonZero, stats.AllCells, true});
      continue;
    }
    const TCellCount c = stats.Counts.Of(v);
    if (c == 0) continue;
    rows.push_back({std::to_string(v), c, total, every});
  }
  if (split) {
    rows.push_back({"not zero", stats.ExactNonZero, stats.AllCells, true});
    rows.push_back({"all", stats.AllCells, stats.AllCells, true});
  } else {
    rows.push_back({"not zero", stats.Counts.NonZero(), total, every});
    rows.push_back({"all", total, total, every});
  }
  return rows;
}

}  // namespace

std::string StatsTable(const TCellStats& stats) {
  std::string text = "Cells of " + stats.Cells +
                     (stats.AllCellsKnown ? ": " + CountText(stats.AllCells) : std::string(" (too many rows to sum)")) +
                     "\n";
  if (stats.Counted == TCountedCells::Every) {
    text += "Counted: " + stats.Method + ".\n";
  } else if (stats.Counted == TCountedCells::Pixels) {
    text += "Too many to count: counted over " + stats.Method + ".\n";
  } else {
    text += "Counted: zero and not zero over every cell, " + stats.SplitMethod +
            "; too many to count by value: the values not zero over " + stats.Method +
            ", their shares of those.\n";
  }
  if (!stats.Note.empty()) text += "Note: " + stats.Note + ".\n";
  const std::vector<TStatsRow> rows = StatsRows(stats);
  // Five is the length of the heading "cells", the least this column may take; the fixed 9 leaves
  // room for "not zero".
  std::size_t width = 5;
  for (const TStatsRow& r : rows) width = std::max(width, CountText(r.Cells).size());
  text += Padded("value", 9) + "  " + Padded("cells", width) + "  " + Padded("share", 9) + "\n";
  for (const TStatsRow& r : rows) {
    text += Padded(r.Value, 9) + "  " + Padded(CountText(r.Cells), width) + "  " + Padded(PercentText(r.Cells, r.Whole), 9) +
            "\n";
  }
  return text;
}

std::string StatsCsv(const TCellStats& stats) {
  std::string text = "value,cells,share,counted\n";
  for (const TStatsRow& r : StatsRows(stats)) {
    text += r.Value + "," + CountText(r.Cells) + "," + ShareText(r.Cells, r.Whole) + "," +
            CountedWord(r.Every) + "\n";
  }
  return text;
}
