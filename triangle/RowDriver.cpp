/*
 * Steps through the rows of a triangle in increasing order and delivers the entries at the sample
 * positions, read either from a closed formula or from the recurrence. Start picks the source and
 * must come first; MoveTo then changes the current row and Samples reads it. While formula_ holds
 * a value the recurrence is not used; LeaveFormula hands it the current row, and the formula does
 * not come back before another Start. With read-ahead the recurrence may be past row_, and the
 * samples of the rows in between wait in ahead_.
 */
#include "triangle/RowDriver.h"

#include "triangle/Workers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void TRowDriver::Start(const TRowRule& rule, int range, std::span<const int> samples, TRowSource source) {
  rule_ = rule;
  range_ = range;
  row_ = 0;
  samples_.assign(samples.begin(), samples.end());
  formula_.reset();
  // No row has this number, so the first call of Samples fills values_ even for row 0.
  valuesOf_ = -1;
  aheadCount_ = 0;
  // Lock Ones is not known before row 1; a formula that holds only without it
  // is left again at the first row that has it.
  if (source == TRowSource::Best) formula_ = TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, false);
  if (formula_) {
    entries_.assign(samples_.begin(), samples_.end());
    values_.assign(samples_.size(), 0);
    // The recurrence is not needed unless the formula is left; it is started
    // then, with buffers for the whole range.
  } else if (samples_.empty()) {
    recurrence_.Start(range);  // every entry of every row is read
  } else {
    recurrence_.Start(range, samples_);
  }
}

void TRowDriver::MoveTo(int to, bool lockOnes) {
  if (to <= row_ || to >= range_) {
    throw std::logic_error("Row " + std::to_string(to) + " cannot follow row " + std::to_string(row_));
  }
  // If the formula cannot take the new Lock Ones, the recurrence takes over at the current row and
  // the code below carries it on to `to` within this same call.
  if (formula_ && formula_->LockOnes() != lockOnes && !formula_->SetLockOnes(lockOnes)) LeaveFormula();
  if (formula_) {
    row_ = to;
    return;
  }
  const int computed = recurrence_.RowIndex();
  // lockOnes has no effect here: the row was already computed with the value passed when its block
  // was read.
  if (to <= computed) {
    // Read ahead already.
    row_ = to;
    return;
  }
  aheadCount_ = 0;
  if (readAhead_ > 1 && to == row_ + 1) {
    // Stops at the last row of the range: with range_ 100, row_ 95 and a read-ahead of 8, only the
    // 4 rows 96 to 99 are computed.
    const int count = std::min(readAhead_, range_ - 1 - row_);
    ahead_.resize(static_cast<std::size_t>(count) * samples_.size());
    Advance(row_ + count, lockOnes, ahead_);
    aheadFirst_ = row_ + 1;
    aheadCount_ = count;
  } else {
    Advance(to, lockOnes);
  }
  row_ = to;
}

void TRowDriver::VisitRows(std::span<const std::uint8_t> lockOnes, const TRowRecurrence::TStretchVisit& visit,
                           const TRowRecurrence::TStretchLayout* layout) {
  if (formula_ || !samples_.empty() || rule_.Modulus < 2 || recurrence_.RowIndex() != row_) {
    throw std::logic_error("Rows are visited only when computed in full, row by row, under a modulus of at least 2");
  }
  const int last = row_ + static_cast<int>(lockOnes.size());
  if (lockOnes.empty()) return;
  if (last >= range_) {
    throw std::logic_error("Row " + std::to_string(last) + " lies past the range of " + std::to_string(range_));
  }
  const int first = row_ + 1;
  if (layout != nullptr) {
    recurrence_.AdvanceRows(first, lockOnes, rule_.K, rule_.L, rule_.M, rule_.Modulus, visit, *layout);
  } else {
    recurrence_.AdvanceRows(first, lockOnes, rule_.K, rule_.L, rule_.M, rule_.Modulus, visit);
  }
  row_ = last;
  aheadCount_ = 0;
}

void TRowDriver::Advance(int to, bool lockOnes, std::span<std::int32_t> sampleRows) {
  const int first = recurrence_.RowIndex() + 1;
  if (to == first && sampleRows.empty()) {
    recurrence_.Advance(to, rule_.K, rule_.L, rule_.M, rule_.Modulus, lockOnes);
    return;
  }
  // The block call takes one flag per row, all equal here: from row 10 to row 14 that is 4 flags,
  // for rows 11 to 14.
  locks_.assign(static_cast<std::size_t>(to - first + 1), lockOnes ? 1 : 0);
  recurrence_.AdvanceRows(first, locks_, rule_.K, rule_.L, rule_.M, rule_.Modulus, sampleRows);
}

void TRowDriver::LeaveFormula() {
  // Every row so far follows the formula, so the current row read from it in
  // full is the row the recurrence would have reached.
  std::vector<std::uint64_t> all(static_cast<std::size_t>(row_) + 1);
  for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
  std::vector<std::int32_t> row(all.size());
  const auto n = static_cast<std::uint64_t>(row_);
  // A long row is read on the threads, a stretch of entries each.
  constexpr std::size_t kEntriesPerPart = 16384;
  // Rounded up, so 40000 entries make 3 parts. Each part ends where the next begins (13333, 26666,
  // 40000), so the threads write separate stretches that together cover the row.
  const int parts = workers_ == nullptr ? 1 : static_cast<int>((all.size() + kEntriesPerPart - 1) / kEntriesPerPart);
  const auto readPart = [&](int part) {
    const std::size_t first = static_cast<std::size_t>(part) * all.size() / static_cast<std::size_t>(parts);
    const std::size_t last = static_cast<std::size_t>(part + 1) * all.size() / static_cast<std::size_t>(parts);
    formula_->Row(n, std::span<const std::uint64_t>(all).subspan(first, last - first),
                  std::span<std::int32_t>(row).subspan(first, last - first));
  };
  if (parts > 1) {
    workers_->Run(parts, readPart);
  } else {
    readPart(0);
  }
  recurrence_.Resume(range_, samples_, row_, row);
  formula_.reset();
  valuesOf_ = -1;
}

// The result views buffers of the driver or the recurrence, so it should be used before the driver
// moves on or is started again.
std::span<const std::int32_t> TRowDriver::Samples() {
  // Counts the samples not past the row's last entry, which relies on their ascending order:
  // samples 0, 5, 10 at row 7 give 2.
  const auto within = static_cast<std::size_t>(
      std::upper_bound(samples_.begin(), samples_.end(), row_) - samples_.begin());
  if (!formula_) {
    // A row behind the recurrence is found in ahead_, where each row takes samples_.size() places
    // however few lie within it: with 3 samples and aheadFirst_ 11, row 13 starts at index 6.
    if (row_ == recurrence_.RowIndex()) return recurrence_.SampleValues();
    return std::span<const std::int32_t>(ahead_)
        .subspan(static_cast<std::size_t>(row_ - aheadFirst_) * samples_.size(), within);
  }
  if (valuesOf_ != row_) {
    formula_->Row(static_cast<std::uint64_t>(row_), std::span<const std::uint64_t>(entries_).first(within),
                  std::span<std::int32_t>(values_).first(within));
    valuesOf_ = row_;
  }
  return std::span<const std::int32_t>(values_).first(within);
}
