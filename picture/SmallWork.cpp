#include "picture/SmallWork.h"

#include <algorithm>
#include <optional>

#include "triangle/CellFormula.h"

bool SmallDrawingWork(const TDrawingSettings& s, bool lockOnes, int width, int height) {
  const long long pixels = static_cast<long long>(width) * height;
  if (pixels > kSmallPicturePixels) return false;
  std::optional<TCellFormula> formula = TCellFormula::For(s.K, s.L, s.M, s.Modulus, false);
  if (formula && lockOnes && !formula->SetLockOnes(true)) formula.reset();
  if (formula) return true;
  // Row by row: every row is computed, at most a pixel column's worth of its entries.
  const long long entries = static_cast<long long>(s.Range) * std::min(s.Range, width);
  return entries <= kSmallRowEntries;
}

bool SmallViewWork(const TTriangleView& view, bool direct, int samples) {
  if (!direct) return false;
  const long long points = static_cast<long long>(view.Width()) * view.Height() * std::max(samples, 1);
  if (points > kSmallViewPoints) return false;
  // The cells the view covers, within the box of its rows and the entries of
  // its widest row: what counting them one by one costs at most.
  const std::uint64_t last = view.LastCoveredRow();
  if (last < view.TopRow()) return true;
  const std::uint64_t rows = last - view.TopRow() + 1;
  std::uint64_t first = 0, lastEntry = 0;
  if (!view.CoveredEntries(last, first, lastEntry)) return rows <= static_cast<std::uint64_t>(kSmallViewPoints);
  const std::uint64_t entries = lastEntry - first + 1;
  return rows <= static_cast<std::uint64_t>(kSmallViewPoints) &&
         entries <= static_cast<std::uint64_t>(kSmallViewPoints) / rows;
}

bool SmallViewCount(const TTriangleView& view, bool direct, int samples, std::int32_t modulus) {
  return modulus <= kSmallCountModulus && SmallViewWork(view, direct, samples);
}
