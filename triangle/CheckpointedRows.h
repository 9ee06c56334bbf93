#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "triangle/RowCheckpoints.h"
#include "triangle/RowDriver.h"
#include "triangle/RowRecurrence.h"

class TWorkers;

// The rows of one rule without a closed form, computed row by row on demand
// and kept between requests: a row below the current one goes on from it, a
// row above it from the nearest checkpoint (TRowCheckpoints) at or above
// it, and only rows above every checkpoint from row 0. Computing stops
// between blocks of rows when asked to, leaving a row the next request can go
// on from. Used by one thread at a time.
class TCheckpointedRows {
 public:
  // Rows are computed in blocks between two looks at whether to go on: at
  // most kBlockRows rows, and in long rows about kBlockEntries entries in
  // all (at least kMinBlockRows rows), so that a stop is seen soon deep down too.
  static constexpr int kBlockRows = 512;
  static constexpr int kMinBlockRows = 64;
  static constexpr std::uint64_t kBlockEntries = std::uint64_t{1} << 26;
  // Called with the row reached after each block; false stops the computation.
  using TKeepGoing = std::function<bool(std::uint64_t row)>;

  // Rows 0 ... lastRow of the rule, with Lock Ones as given for every row.
  TCheckpointedRows(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow,
                    std::size_t maxBytes = TRowCheckpoints::kDefaultMaxBytes,
                    std::uint64_t spacing = TRowCheckpoints::kDefaultSpacing);

  bool SameRows(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow) const;
  std::uint64_t LastRow() const { return lastRow_; }

  // Makes row n (at most LastRow()) current, on the workers when given;
  // false when keepGoing stopped it first (the current row is then some
  // row on the way).
  bool MoveTo(std::uint64_t n, TWorkers* workers, const TKeepGoing& keepGoing = {});
  // The row the next MoveTo(n) would start computing from.
  std::uint64_t StartFor(std::uint64_t n) const;

  bool Started() const { return started_; }
  std::uint64_t Row() const { return static_cast<std::uint64_t>(rows_.RowIndex()); }
  // Entry i of the current row (0 past its end).
  std::int32_t Value(int i) const { return rows_.Value(i); }
  std::span<const std::int32_t> CurrentRow() const { return rows_.Row(); }
  const TRowCheckpoints& Checkpoints() const { return checkpoints_; }
  // How many rows were computed so far, over every MoveTo.
  std::uint64_t RowsComputed() const { return computed_; }

 private:
  void StartAt(std::uint64_t n);

  TRowRule rule_;
  bool lockOnes_ = false;
  std::uint64_t lastRow_ = 0;
  TRowRecurrence rows_;
  bool started_ = false;
  std::uint64_t computed_ = 0;
  TRowCheckpoints checkpoints_;
  std::vector<std::uint8_t> locks_;
  std::vector<std::int32_t> resumed_;
};
