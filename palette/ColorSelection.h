#pragma once

#include <cstdint>
#include <span>

#include "palette/Color.h"

enum class TColorMode {
  DivisibleOnly,  // value 0 takes colour 0, positive values colour 1
  Remainder,      // value i takes colour i
};

// The colour a value is painted with, as the colour passes 0 ... modulus-1 pick
// it; false for a value that no pass selects (negative values, and values at or
// above the modulus, such as a locked 1 under modulus 1), which stays unpainted.
inline bool SelectColor(std::int32_t v, TColorMode mode, std::int32_t modulus, std::span<const TColor> colors,
                        TColor& color) {
  std::int32_t index = v;
  if (mode == TColorMode::DivisibleOnly && v > 0) index = 1;
  if (index < 0 || index >= modulus || static_cast<std::size_t>(index) >= colors.size()) return false;
  color = colors[static_cast<std::size_t>(index)];
  return true;
}
