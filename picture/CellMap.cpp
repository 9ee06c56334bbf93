/*
 * Remembers which entry of the triangle each pixel shows, so that At can answer for a point. Start
 * clears the map, and RecordApex and RecordRow then follow the painting in its order, since later
 * rows replace earlier ones. The newest row is kept aside in pending_ and written into cells_ only
 * if the next row does not hide it completely, which saves filling pixels that would be
 * overwritten. At therefore looks at the pending row first and at the cells after it.
 */
#include "picture/CellMap.h"

#include <algorithm>

namespace {

// Row -1 marks a pixel that no entry covers; At tests for it.
constexpr TCellMap::TCell kNoCell{-1, 0, 0};

}  // namespace

TCellMap::TCellMap(int width, int height)
    : width_(width), height_(height), cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kNoCell) {}

// The entries are copied, so the caller's span may go afterwards. The pending row is dropped, not
// committed, as it belongs to the previous picture.
void TCellMap::Start(std::span<const int> entries) {
  entries_.assign(entries.begin(), entries.end());
  std::fill(cells_.begin(), cells_.end(), kNoCell);
  pending_.Present = false;
}

void TCellMap::RecordApex(const TRect& r) {
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y) {
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, width_); ++x) cells_[Index(x, y)] = {0, 0, 1};
  }
}

void TCellMap::RecordRow(int n, TRowExtent extent, std::span<const int> X, std::span<const std::int32_t> items,
                         TColorMode mode, std::int32_t modulus, std::span<const TColor> colors) {
  const std::size_t count = items.size();
  // Item j spans columns X[j] to X[j + 1] - 1, so count items need count + 1 boundaries; a row
  // with fewer is ignored.
  if (count == 0 || X.size() <= count) return;

  // Which items the colour passes paint: exactly those SelectColor picks.
  TColor unused = clBlack;
  const bool zero = SelectColor(0, mode, modulus, colors, unused);
  const bool positive = SelectColor(1, mode, modulus, colors, unused);
  // With modulus 5 and 3 colours, values 0 to 2 are painted, 3 and 4 are not. A negative value
  // becomes huge as unsigned and fails the same test.
  const auto shown = static_cast<std::uint32_t>(std::min<std::int64_t>(modulus, static_cast<std::int64_t>(colors.size())));
  const auto painted = [&](std::int32_t v) {
    if (mode == TColorMode::DivisibleOnly) return v == 0 ? zero : (v > 0 && positive);
    return static_cast<std::uint32_t>(v) < shown;
  };
  // Both loops run at every row: they count in integers, without branches,
  // so that they vectorise.
  std::uint32_t unpainted = 0;
  if (mode == TColorMode::DivisibleOnly) {
    const std::uint32_t zeroUnpainted = zero ? 0U : 1U;
    const std::uint32_t positiveUnpainted = positive ? 0U : 1U;
    for (std::size_t j = 0; j < count; ++j) {
      const std::int32_t v = items[j];
      unpainted |= v < 0 ? 1U : (v == 0 ? zeroUnpainted : positiveUnpainted);
    }
  } else {
    for (std::size_t j = 0; j < count; ++j) unpainted |= static_cast<std::uint32_t>(items[j]) >= shown ? 1U : 0U;
  }
  const bool gaps = unpainted != 0;
  // Stays 0 only if each item is exactly one column wide: boundaries 10, 11, 12 give 0, while 10,
  // 11, 13 give 1.
  std::uint32_t steps = 0;
  for (std::size_t j = 0; j < count; ++j) steps |= static_cast<std::uint32_t>(X[j + 1] - X[j] - 1);
  const bool unit = steps == 0;
  const int left = X[0];
  const int right = X[count];

  // The row kept aside is lost under this one when this one paints every
  // pixel of it: the same lines or more, as wide or wider, with no gaps.
  if (pending_.Present) {
    const bool covered = !gaps && extent.Top <= pending_.Extent.Top && extent.Bottom >= pending_.Extent.Bottom &&
                         left <= pending_.Left() && right >= pending_.Right();
    // Has to come before the assignments below, which overwrite this same row.
    if (!covered) Commit(pending_);
  }
  TRow& row = pending_;
  row.Present = true;
  row.N = n;
  row.Extent = extent;
  row.UnitColumns = unit;
  row.X0 = left;
  // One-column items need no boundary list, as X0 + j gives the column.
  if (unit) {
    row.X.clear();
  } else {
    row.X.assign(X.begin(), X.begin() + static_cast<std::ptrdiff_t>(count + 1));
  }
  row.Values.assign(items.begin(), items.end());
  row.Gaps = gaps;
  // Painted is refreshed only for a row with gaps and otherwise keeps older flags, so Gaps must be
  // consulted first.
  if (gaps) {
    row.Painted.resize(count);
    for (std::size_t j = 0; j < count; ++j) row.Painted[j] = painted(items[j]) ? 1 : 0;
  }
}

void TCellMap::Commit(const TRow& row) {
  const int top = std::max(row.Extent.Top, 0);
  const int bottom = std::min(row.Extent.Bottom, height_);
  const std::size_t count = row.Values.size();
  for (int y = top; y < bottom; ++y) {
    for (std::size_t j = 0; j < count; ++j) {
      // Skipped items leave the cells as they were, so an earlier row still shows through the gap.
      if (!row.PaintedItem(j)) continue;
      // Entry numbers come from the list given to Start; past its end, the item's position stands
      // in.
      const TCell cell{row.N, j < entries_.size() ? entries_[j] : static_cast<int>(j), row.Values[j]};
      const int x1 = std::min(row.Boundary(j + 1), width_);
      for (int x = std::max(row.Boundary(j), 0); x < x1; ++x) cells_[Index(x, y)] = cell;
    }
  }
}

std::optional<std::size_t> TCellMap::TRow::ItemAt(int x) const {
  if (x < Left() || x >= Right()) return std::nullopt;
  std::size_t j = 0;
  // With boundaries 10, 13, 13, 17 and x = 13, the search stops at 17 and steps back to item 2,
  // passing over item 1, which has no width. The boundaries must not decrease.
  if (UnitColumns) {
    j = static_cast<std::size_t>(x - X0);
  } else {
    // The last boundary at or left of x starts the item that holds it.
    j = static_cast<std::size_t>(std::upper_bound(X.begin(), X.end(), x) - X.begin()) - 1;
  }
  if (j >= Values.size() || !PaintedItem(j)) return std::nullopt;
  return j;
}

std::optional<TCellMap::TCell> TCellMap::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
  // The pending row was painted last, so it wins where it has an item; in its gaps the search
  // falls through to the cells below.
  if (pending_.Present && y >= pending_.Extent.Top && y < pending_.Extent.Bottom) {
    if (const auto j = pending_.ItemAt(x)) {
      return TCell{pending_.N, *j < entries_.size() ? entries_[*j] : static_cast<int>(*j), pending_.Values[*j]};
    }
  }
  const TCell& cell = cells_[Index(x, y)];
  if (cell.Row < 0) return std::nullopt;
  return cell;
}
