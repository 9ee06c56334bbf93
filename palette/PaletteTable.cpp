/*
 * Builds colour tables from a named palette, a drawing number or the user's own colours, and turns
 * a finished table for cycling. Named and own colours are padded with black first, then entry 0 is
 * blackened if asked.
 */
#include "palette/PaletteTable.h"

#include <algorithm>

#include "palette/ColorTable.h"
#include "palette/NamedPalettes.h"

std::vector<TColor> PaletteTable(std::string_view palette, std::size_t span, std::int32_t modulus,
                                 std::int64_t drawing, bool blackZero) {
  if (palette.empty() || palette == kRandomPalette) return ColorTableOfDrawing(modulus, drawing, blackZero);
  if (FindNamedPalette(palette) == nullptr) return {};
  std::vector<TColor> colors = NamedPaletteColors(palette, span);
  // colors.size() is among the maxima so that resize grows the table and cuts nothing when span
  // exceeds the modulus.
  colors.resize(std::max({colors.size(), static_cast<std::size_t>(modulus), static_cast<std::size_t>(kSwatchCount)}),
                clBlack);
  if (blackZero) BlackenColorZero(colors);
  return colors;
}

std::vector<TColor> OwnColorTable(std::span<const TColor> own, std::int32_t modulus, bool blackZero) {
  std::vector<TColor> colors(own.begin(), own.end());
  colors.resize(std::max({colors.size(), static_cast<std::size_t>(modulus), static_cast<std::size_t>(kSwatchCount)}),
                clBlack);
  if (blackZero) BlackenColorZero(colors);
  return colors;
}

std::vector<TColor> CycledTable(std::span<const TColor> table, std::size_t span, bool blackZero, std::int64_t frame,
                                std::int64_t frames) {
  std::vector<TColor> cycled(table.begin(), table.end());
  const std::size_t first = blackZero ? 1 : 0;
  const std::size_t last = std::min(span, table.size());
  if (last <= first + 1) return cycled;
  const std::size_t count = last - first;
  if (frames <= 0) return cycled;
  // 128 bits keep the product from overflowing. With 10 colours, frame 1 of 4 turns 10 / 4 = 2
  // places.
  __extension__ typedef unsigned __int128 u128;
  const u128 at = static_cast<u128>(static_cast<std::uint64_t>(frame) % static_cast<std::uint64_t>(frames)) * count /
                  static_cast<std::uint64_t>(frames);
  const auto turn = static_cast<std::size_t>(at);
  // Reads from `table`, not `cycled`, whose entries are already being overwritten.
  for (std::size_t i = 0; i < count; ++i) cycled[first + i] = table[first + (i + turn) % count];
  return cycled;
}
