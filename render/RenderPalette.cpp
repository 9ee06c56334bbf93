/*
 * Rebuilds the colour table of one drawing by skipping the random colours that earlier drawings
 * took, then lays the given colours and last the black zero over it.
 */
#include "render/RenderPalette.h"

#include <algorithm>
#include <stdexcept>

#include "palette/Random.h"

namespace {

constexpr std::int32_t kSwatchCount = 24;
constexpr std::uint64_t kDrawsPerColor = 3;

}  // namespace

std::vector<TColor> RenderColors(std::int32_t modulus, std::int64_t drawing, bool blackZero,
                                 const TGivenColors& given) {
  if (modulus < 1 || drawing < 1) throw std::invalid_argument("A palette needs a modulus and a drawing of at least 1");
  std::vector<TColor> colors(static_cast<std::size_t>(std::max(modulus, kSwatchCount)), clBlack);
  TRandomSource source;
  // Modulus 5 and drawing 3 skip 2 * 5 * 3 = 30 draws, ten colours of three draws each.
  source.Discard(static_cast<std::uint64_t>(drawing - 1) * static_cast<std::uint64_t>(modulus) * kDrawsPerColor);
  for (std::int32_t i = 0; i < modulus; ++i) colors[static_cast<std::size_t>(i)] = source.Color();
  for (std::size_t i = 0; i < given.size() && i < colors.size(); ++i) {
    if (given[i]) colors[i] = *given[i];
  }
  if (blackZero) colors[0] = clBlack;
  return colors;
}
