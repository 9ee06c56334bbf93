#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "triangle/RowDriver.h"

class TWorkers;

// Entries first ... last (first <= last <= row) of row `row` under the rule,
// handed to `sink` in order a batch at a time. Closed forms read each entry
// straight from n and k, at any depth; other rules compute rows 0 ... row on
// the workers (nullptr: this thread), telling progress(row, rows) as they go,
// and a row beyond kMaxRowByRowRow throws std::invalid_argument with
// RegionRowRefusal's message.
using TEntrySink = std::function<void(std::span<const std::uint64_t> ks, std::span<const std::int32_t> values)>;
void ReadRowEntries(const TRowRule& rule, bool lockOnes, std::uint64_t row, std::uint64_t first, std::uint64_t last,
                    TWorkers* workers, const TEntrySink& sink,
                    const std::function<void(int row, int range)>& progress = {});
