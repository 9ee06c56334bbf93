/*
 * Keeps selected rows in a map ordered by row number, each packed in the narrowest form its
 * smallest and largest entries allow, and unpacks them on lookup. Keep packs and inserts a row,
 * calling Thin while the byte bound would be passed; Nearest searches the map and widens the
 * entries back to 32 bits. bytes_ is the sum of the packed sizes, so whatever adds or removes rows
 * must adjust it along with rows_.
 */
#include "triangle/RowCheckpoints.h"

#include <algorithm>
#include <cstring>
#include <limits>

// A spacing of 0 would make Wants divide by zero, and doubling could never raise it, so it becomes
// 1.
TRowCheckpoints::TRowCheckpoints(std::size_t maxBytes, std::uint64_t spacing)
    : maxBytes_(maxBytes), spacing_(std::max<std::uint64_t>(spacing, 1)) {}

std::size_t TRowCheckpoints::BytesOf(TForm form, std::size_t entries) {
  switch (form) {
    case TForm::Bits: return (entries + 7) / 8;
    case TForm::Int16: return entries * sizeof(std::int16_t);
    case TForm::Int32: return entries * sizeof(std::int32_t);
  }
  return entries * sizeof(std::int32_t);
}

bool TRowCheckpoints::Wants(std::uint64_t n) const {
  return n > 0 && n % spacing_ == 0 && !rows_.contains(n);
}

void TRowCheckpoints::Thin() {
  // Doubling the spacing keeps every row on the new spacing: the kept rows
  // stay evenly spread over the rows computed so far.
  spacing_ *= 2;
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first % spacing_ != 0) {
      bytes_ -= it->second.Data.size();
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
}

void TRowCheckpoints::Keep(std::uint64_t n, std::span<const std::int32_t> row) {
  if (!Wants(n) || row.empty()) return;
  const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
  TKept kept;
  kept.Entries = row.size();
  kept.Form = *lo >= 0 && *hi <= 1                                                               ? TForm::Bits
              : *lo >= std::numeric_limits<std::int16_t>::min() && *hi <= std::numeric_limits<std::int16_t>::max()
                  ? TForm::Int16
                  : TForm::Int32;
  const std::size_t size = BytesOf(kept.Form, kept.Entries);
  // Refused before any thinning, since the loop below would otherwise drop every kept row for one
  // that can never fit.
  if (size > maxBytes_) return;
  while (bytes_ + size > maxBytes_ && !rows_.empty()) Thin();
  if (!Wants(n)) return;  // off the spacing the bound now asks for
  kept.Data.assign(size, 0);
  switch (kept.Form) {
    case TForm::Bits:
      for (std::size_t i = 0; i < row.size(); ++i) {
        // Data was zeroed above, so only the ones are written: entry 10 sets bit 2 of byte 1.
        if (row[i] != 0) kept.Data[i / 8] |= static_cast<std::uint8_t>(1U << (i % 8));
      }
      break;
    case TForm::Int16:
      for (std::size_t i = 0; i < row.size(); ++i) {
        const auto v = static_cast<std::int16_t>(row[i]);
        std::memcpy(kept.Data.data() + i * sizeof v, &v, sizeof v);
      }
      break;
    case TForm::Int32: std::memcpy(kept.Data.data(), row.data(), size); break;
  }
  bytes_ += size;
  rows_.emplace(n, std::move(kept));
}

bool TRowCheckpoints::Nearest(std::uint64_t n, std::uint64_t& row, std::vector<std::int32_t>& entries) const {
  // The first kept row past n, so the one before it is the nearest: with rows 2048 and 4096 kept,
  // n = 5000 gives 4096.
  auto it = rows_.upper_bound(n);
  if (it == rows_.begin()) return false;
  --it;
  row = it->first;
  const TKept& kept = it->second;
  entries.resize(kept.Entries);
  switch (kept.Form) {
    case TForm::Bits:
      for (std::size_t i = 0; i < kept.Entries; ++i) entries[i] = (kept.Data[i / 8] >> (i % 8)) & 1;
      break;
    case TForm::Int16:
      for (std::size_t i = 0; i < kept.Entries; ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, kept.Data.data() + i * sizeof v, sizeof v);
        entries[i] = v;
      }
      break;
    case TForm::Int32: std::memcpy(entries.data(), kept.Data.data(), kept.Data.size()); break;
  }
  return true;
}

// The spacing stays as Thin last widened it.
void TRowCheckpoints::Clear() {
  rows_.clear();
  bytes_ = 0;
}
