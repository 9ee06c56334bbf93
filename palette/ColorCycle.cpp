/*
 * Works on a copy of the table and rotates one clamped stretch of it, leaving the input untouched.
 */
#include "palette/ColorCycle.h"

#include <algorithm>

std::vector<TColor> CycledColors(std::span<const TColor> colors, std::size_t first, std::size_t count,
                                 std::int64_t steps) {
  std::vector<TColor> out(colors.begin(), colors.end());
  if (first >= out.size()) return out;
  count = std::min(count, out.size() - first);
  if (count < 2) return out;
  const auto n = static_cast<std::int64_t>(count);
  const std::int64_t right = ((steps % n) + n) % n;  // steps to the right, 0 ... n-1
  const auto begin = out.begin() + static_cast<std::ptrdiff_t>(first);
  // std::rotate turns left: n 5 and steps -1 give right 4, so a left turn by 1.
  std::rotate(begin, begin + static_cast<std::ptrdiff_t>(n - right) % n, begin + n);
  return out;
}
