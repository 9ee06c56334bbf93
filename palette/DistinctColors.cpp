/*
 * Builds a table without repeats by keeping each usable given colour in its place and filling the
 * other places from a deterministic walk through hue, saturation and brightness. One walk counter
 * serves the whole table, so a rejected walk colour is not tried again.
 */
#include "palette/DistinctColors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Colour i of the walk: hues a golden angle apart, so that neighbours in the
// table differ clearly; brightness and saturation change with i too.
TColor WalkColor(std::size_t i) {
  static constexpr double kGoldenTurn = 0.381966011250105;  // 1 - 1/phi of a turn
  static constexpr double kValues[] = {0.95, 0.65, 0.80, 0.50};
  static constexpr double kSaturations[] = {0.75, 0.95, 0.55};
  const double hue = std::fmod(static_cast<double>(i) * kGoldenTurn, 1.0) * 6.0;
  const double v = kValues[i % 4];
  // Saturation changes only every fourth step, so the 12 pairings of brightness and saturation all
  // occur before they repeat.
  const double s = kSaturations[(i / 4) % 3];
  const int sector = static_cast<int>(hue) % 6;
  const double f = hue - std::floor(hue);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  // For i = 0 the hue is 0, v 0.95 and s 0.75, giving red 242 and green and blue 61.
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  const auto byte = [](double c) { return static_cast<TColor>(std::lround(c * 255.0)); };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

}  // namespace

std::vector<TColor> DistinctColors(std::span<const TColor> given, std::size_t count) {
  std::vector<TColor> table;
  table.reserve(count);
  // Searches the entries placed so far, so the cost grows with the square of count.
  const auto taken = [&table](TColor c) { return c == clWhite || std::find(table.begin(), table.end(), c) != table.end(); };
  std::size_t walk = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i < given.size() && !taken(given[i])) {
      table.push_back(given[i]);
      continue;
    }
    TColor c = WalkColor(walk++);
    while (taken(c)) c = WalkColor(walk++);
    table.push_back(c);
  }
  return table;
}
