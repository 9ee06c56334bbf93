/*
 * Serves rows of one rule on request, carrying on from rows already computed where possible.
 * MoveTo asks StartFor for the best starting row, has StartAt reload a checkpoint or begin at row
 * 0 when that is not the current row, then advances block by block. Rows the checkpoints want are
 * stored on the way, so later requests for earlier rows have less to recompute.
 */
#include "triangle/CheckpointedRows.h"

#include <algorithm>
#include <stdexcept>
#include <string>

TCheckpointedRows::TCheckpointedRows(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow,
                                     std::size_t maxBytes, std::uint64_t spacing)
    : rule_(rule), lockOnes_(lockOnes), lastRow_(lastRow), checkpoints_(maxBytes, spacing) {
  if (lastRow >= static_cast<std::uint64_t>(TRowRecurrence::kMaxRange)) {
    throw std::out_of_range("Rows to " + std::to_string(lastRow) + " are more than the row engine computes");
  }
}

bool TCheckpointedRows::SameRows(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow) const {
  return rule.K == rule_.K && rule.L == rule_.L && rule.M == rule_.M && rule.Modulus == rule_.Modulus &&
         lockOnes == lockOnes_ && lastRow == lastRow_;
}

std::uint64_t TCheckpointedRows::StartFor(std::uint64_t n) const {
  std::uint64_t from = 0;
  std::vector<std::int32_t> unused;
  // The kept row nearest above n, unless the current row is nearer.
  const std::uint64_t kept = checkpoints_.Nearest(n, from, unused) ? from : 0;
  // On a tie the current row wins, which spares a reload.
  if (started_ && Row() <= n && Row() >= kept) return Row();
  return kept;
}

void TCheckpointedRows::StartAt(std::uint64_t n) {
  const int range = static_cast<int>(lastRow_) + 1;
  std::uint64_t kept = 0;
  if (n > 0 && checkpoints_.Nearest(n, kept, resumed_)) {
    rows_.Resume(range, {}, static_cast<int>(kept), resumed_);
  } else {
    rows_.Start(range);
  }
  started_ = true;
}

bool TCheckpointedRows::MoveTo(std::uint64_t n, TWorkers* workers, const TKeepGoing& keepGoing) {
  if (n > lastRow_) throw std::out_of_range("Row " + std::to_string(n) + " is past the rows computed");
  if (!started_ || StartFor(n) != Row()) StartAt(n);
  rows_.UseWorkers(workers);
  while (Row() < n) {
    const std::uint64_t first = Row() + 1;
    // Blocks end on the rows to keep, so that each is seen whole.
    const std::uint64_t spacing = checkpoints_.Spacing();
    // Rounds first up to a multiple of spacing: with spacing 100, first = 101 gives 200 and first
    // = 200 stays 200.
    const std::uint64_t nextKept = (first + spacing - 1) / spacing * spacing;
    // A block has 512 rows while first + 1 is at most 2^17 (2^26 / 2^17 = 512), then shrinks to 64
    // at 2^20.
    const std::uint64_t rows = std::clamp<std::uint64_t>(kBlockEntries / (first + 1), kMinBlockRows, kBlockRows);
    const std::uint64_t last = std::min({n, first + rows - 1, nextKept});
    locks_.assign(static_cast<std::size_t>(last - first + 1), lockOnes_ ? 1 : 0);
    rows_.AdvanceRows(static_cast<int>(first), locks_, rule_.K, rule_.L, rule_.M, rule_.Modulus);
    computed_ += last - first + 1;
    if (checkpoints_.Wants(last)) checkpoints_.Keep(last, rows_.Row());
    // Not asked once row n is reached, so a finished request returns true.
    if (keepGoing && Row() < n && !keepGoing(Row())) return false;
  }
  return true;
}
