/*
 * Counts the values of a location's cells and gives them to Python as a dict. The location is
 * turned into a job and counted either whole or as a region, with the interpreter lock released;
 * the Python objects are built only after the lock is held again.
 */
#include <cstdint>
#include <stdexcept>

#include "picture/CellStats.h"
#include "picture/RegionCounts.h"
#include "picture/ViewLocation.h"
#include "python/src/Shared.h"
#include "render/LocationJob.h"
#include "triangle/Workers.h"

namespace py = pybind11;

namespace {

const char* CountedName(TCountedCells counted) {
  switch (counted) {
    case TCountedCells::Every: return "every";
    case TCountedCells::Pixels: return "pixels";
    case TCountedCells::Split: return "split";
  }
  return "every";
}

// The counts corvana-render --stats prints for the location, as a dict.
py::dict Stats(const TViewLocation& location) {
  TCellStats stats;
  {
    py::gil_scoped_release release;
    TLocationJob plan = LocationJob(location);
    if (plan.Whole) {
      plan.Whole->Workers = &ModuleWorkers();
      stats = CountCells(*plan.Whole);
    } else {
      stats = CountRegionCells(plan.View, plan.Job.Recipe.Rule, plan.Job.Recipe.LockOnes, &ModuleWorkers());
    }
  }
  py::dict counts;
  for (std::int32_t v = stats.Counts.MinValue(); v <= stats.Counts.MaxValue(); ++v) {
    // In a split count the zeros are known over all cells, so the entry for 0 is exact: of 100
    // cells with 30 not zero it is 70. The other values still count the sampled cells only, so the
    // entries need not add up to all_cells.
    const TCellCount c = stats.Counted == TCountedCells::Split && v == 0 ? stats.AllCells - stats.ExactNonZero
                                                                        : stats.Counts.Of(v);
    // Values that do not occur get no key.
    if (c != 0) counts[py::int_(v)] = CountToPython(c);
  }
  const TCellShare share = NonZeroShare(stats);
  py::dict d;
  d["cells"] = stats.Cells;
  // None marks an unknown total, which a number would hide.
  d["all_cells"] = stats.AllCellsKnown ? py::object(CountToPython(stats.AllCells)) : py::object(py::none());
  d["counts"] = counts;
  d["counted"] = CountedName(stats.Counted);
  d["exact"] = stats.Counted == TCountedCells::Every;
  d["non_zero"] = CountToPython(share.NonZero);
  d["non_zero_of"] = CountToPython(share.Cells);
  d["non_zero_exact"] = share.Exact;
  d["non_zero_text"] = NonZeroShareText(share);
  d["method"] = stats.Method;
  if (!stats.SplitMethod.empty()) d["split_method"] = stats.SplitMethod;
  if (!stats.Note.empty()) d["note"] = stats.Note;
  return d;
}

}  // namespace

void AddStats(py::module_& m) {
  m.def("stats", &Stats, py::arg("location"), "The counts of corvana-render --stats for a Location, as a dict.");
}
