#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

// Whole rows of one rule kept at every Spacing()-th row, so that a row above
// the one reached is computed from the nearest kept row at or above it
// instead of from row 0. A row is kept as compactly as its entries allow:
// one bit an entry when they are all 0 or 1, 16 bits when they fit, 32
// otherwise.
//
// Memory bound: the kept rows never take more than MaxBytes() together.
// When keeping another would pass it, the spacing doubles and the rows off
// the new spacing are dropped. Under the explorer's bound of 256 MiB, rows
// to 2^21 of 16-bit entries (every modulus up to 10000) are kept every
// 16384 rows, rows to 10^6 every 4096 rows, and any rows to 500000 every
// 2048 rows, the least spacing.
class TRowCheckpoints {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{256} << 20;
  static constexpr std::uint64_t kDefaultSpacing = 2048;

  explicit TRowCheckpoints(std::size_t maxBytes = kDefaultMaxBytes, std::uint64_t spacing = kDefaultSpacing);

  std::size_t MaxBytes() const { return maxBytes_; }
  std::uint64_t Spacing() const { return spacing_; }
  // The bytes the kept rows take, and how many there are.
  std::size_t Bytes() const { return bytes_; }
  std::size_t Count() const { return rows_.size(); }

  // Whether row n is one to keep and is not kept yet (row 0 never is: it is
  // where every computation starts anyway).
  bool Wants(std::uint64_t n) const;
  // Keeps row n, its n + 1 entries; a row Wants() does not ask for, or one
  // larger than the bound by itself, is left out.
  void Keep(std::uint64_t n, std::span<const std::int32_t> row);
  // The deepest kept row at or above row n (its number in `row`, its
  // entries in `entries`); false when there is none.
  bool Nearest(std::uint64_t n, std::uint64_t& row, std::vector<std::int32_t>& entries) const;
  void Clear();

 private:
  enum class TForm : std::uint8_t { Bits, Int16, Int32 };
  struct TKept {
    TForm Form = TForm::Int32;
    std::size_t Entries = 0;
    std::vector<std::uint8_t> Data;
  };
  static std::size_t BytesOf(TForm form, std::size_t entries);
  void Thin();

  std::size_t maxBytes_;
  std::uint64_t spacing_;
  std::size_t bytes_ = 0;
  std::map<std::uint64_t, TKept> rows_;
};
