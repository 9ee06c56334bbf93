/*
 * Delivers a stretch of one row through two buffers that are reused, so the spans a sink receives
 * are overwritten by the next batch. A rule with a TCellFormula fills each batch directly.
 * Otherwise the recurrence is first advanced to the requested row, and only then are values copied
 * out, so the sink receives nothing during that computation.
 */
#include "picture/RowEntries.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/RegionRender.h"
#include "triangle/CellFormula.h"
#include "triangle/RowRecurrence.h"

namespace {

// Entries handed over a batch at a time.
constexpr std::uint64_t kBatch = 4096;

}  // namespace

void ReadRowEntries(const TRowRule& rule, bool lockOnes, std::uint64_t row, std::uint64_t first, std::uint64_t last,
                    TWorkers* workers, const TEntrySink& sink, const std::function<void(int, int)>& progress) {
  std::vector<std::uint64_t> ks(kBatch);
  std::vector<std::int32_t> values(kBatch);
  if (const std::optional<TCellFormula> formula = TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes)) {
    for (std::uint64_t from = first;; from += kBatch) {
      const std::uint64_t count = std::min(kBatch, last - from + 1);
      for (std::uint64_t j = 0; j < count; ++j) ks[j] = from + j;
      formula->Row(row, {ks.data(), count}, {values.data(), count});
      sink({ks.data(), count}, {values.data(), count});
      if (last - from < kBatch) break;  // the last batch; from + kBatch might pass 2^64 otherwise
    }
    return;
  }
  if (const std::string refusal = RegionRowRefusal(rule, lockOnes, row); !refusal.empty()) {
    throw std::invalid_argument(refusal);
  }
  // The narrowing relies on the refusal above having turned away rows that are too deep.
  const int n = static_cast<int>(row);
  TRowRecurrence rec;
  rec.UseWorkers(workers);
  rec.Start(n + 1);
  constexpr int kRowsAtOnce = 1024;
  const std::vector<std::uint8_t> lock(kRowsAtOnce, lockOnes ? 1 : 0);
  for (int r = 1; r <= n; r += kRowsAtOnce) {
    // The last step is cut to fit: for n = 2000 the steps take 1024 and 976 rows, and progress
    // reports 1024, then 2000, of 2001.
    const int rows = std::min(kRowsAtOnce, n - r + 1);
    rec.AdvanceRows(r, {lock.data(), static_cast<std::size_t>(rows)}, rule.K, rule.L, rule.M, rule.Modulus);
    if (progress) progress(r + rows - 1, n + 1);
  }
  for (std::uint64_t from = first; from <= last; from += kBatch) {
    const std::uint64_t count = std::min(kBatch, last - from + 1);
    for (std::uint64_t j = 0; j < count; ++j) {
      ks[j] = from + j;
      values[j] = rec.Value(static_cast<int>(from + j));
    }
    sink({ks.data(), count}, {values.data(), count});
  }
}
