#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "triangle/CellFormula.h"
#include "triangle/RowRecurrence.h"

class TWorkers;

// The rule of a triangle: new[i] = K*a[i-1] + L*a[i] + M rem Modulus.
struct TRowRule {
  std::int32_t K = 1;
  std::int32_t L = 1;
  std::int32_t M = 0;
  std::int32_t Modulus = 2;

  friend bool operator==(const TRowRule&, const TRowRule&) = default;
};

// Where the rows come from.
enum class TRowSource {
  RowByRow,  // every row from the one above (TRowRecurrence)
  Best,      // straight from n and k wherever a closed form is proved exact, row by row otherwise
};

// The entries a picture shows of each row, for rows taken in increasing
// order: the one row driver of the window and the renderers. With
// TRowSource::Best, a rule with a closed form (TCellFormula) is not computed
// row by row at all: rows that are passed over cost nothing, and the shown
// entries of a row are read straight from n and k when asked for. When Lock
// Ones changes so that the closed form no longer holds, the current row is
// read in full from the formula and the recurrence goes on from it.
class TRowDriver {
 public:
  // Rows 0 ... range-1; `samples` are the entries asked for (ascending).
  void Start(const TRowRule& rule, int range, std::span<const int> samples, TRowSource source);

  // Makes row `to` (> Row()) current; the rows between take Lock Ones as given.
  void MoveTo(int to, bool lockOnes);

  // Threads for the rows computed row by row (TRowRecurrence::UseWorkers).
  void UseWorkers(TWorkers* workers) { UseWorkers(workers, TRowRecurrence::TSplit{}); }
  void UseWorkers(TWorkers* workers, TRowRecurrence::TSplit split) {
    workers_ = workers;
    recurrence_.UseWorkers(workers, split);
  }

  // For callers that read every entry of every row while it is computed
  // (pictures shaded by area): rows Row()+1 ... Row()+lockOnes.size(), row
  // Row()+1+r with Lock Ones when lockOnes[r] is not 0, each thread's
  // stretch of each row given to `visit` as soon as it is computed
  // (TRowRecurrence::AdvanceRows with a visitor, and `layout` when given).
  // The last of them is then the current row. Needs a Start without samples
  // from TRowSource::RowByRow and a modulus of at least 2.
  void VisitRows(std::span<const std::uint8_t> lockOnes, const TRowRecurrence::TStretchVisit& visit,
                 const TRowRecurrence::TStretchLayout* layout = nullptr);
  // For callers whose Lock Ones never changes: rows computed row by row are
  // computed `rows` at a time (one meeting of the threads per block) with
  // their samples kept, and MoveTo takes them from there. Recurrence() may
  // then be ahead of Row().
  void SetReadAhead(int rows) { readAhead_ = rows; }

  int Row() const { return row_; }
  bool Direct() const { return formula_.has_value(); }
  const TRowRule& Rule() const { return rule_; }

  // The current row's values at the samples that lie within it.
  std::span<const std::int32_t> Samples();

  // The recurrence, when the rows are computed row by row (not Direct()).
  const TRowRecurrence& Recurrence() const { return recurrence_; }

 private:
  void LeaveFormula();
  // Brings the recurrence to row `to` in as few meetings of the threads as it can.
  void Advance(int to, bool lockOnes, std::span<std::int32_t> sampleRows = {});

  TRowRule rule_;
  TWorkers* workers_ = nullptr;
  int range_ = 0;
  int row_ = 0;
  std::vector<int> samples_;
  std::optional<TCellFormula> formula_;
  TRowRecurrence recurrence_;
  // Direct rows: the samples as 64-bit entries, their values, and the row they hold.
  std::vector<std::uint64_t> entries_;
  std::vector<std::int32_t> values_;
  int valuesOf_ = -1;
  // Rows computed ahead: samples of rows aheadFirst_ ... aheadFirst_ + aheadCount_ - 1.
  int readAhead_ = 0;
  std::vector<std::int32_t> ahead_;
  int aheadFirst_ = 0;
  int aheadCount_ = 0;
  std::vector<std::uint8_t> locks_;
};
