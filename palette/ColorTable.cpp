/*
 * Fills the colour table and the swatches together from one random source, so the order of draws
 * decides every colour. Colour 0 is blackened last, after any draw for it is spent, which keeps
 * the later colours the same with or without the flag. A past drawing is rebuilt by skipping the
 * draws of those before it.
 */
#include "palette/ColorTable.h"

#include <algorithm>
#include <stdexcept>

void DrawColorTable(std::vector<TColor>& colors, TSwatchRow& swatches, std::int32_t modulus, bool shuffleOnDraw,
                    bool blackZero, TRandomSource& random) {
  const auto size = static_cast<std::size_t>(std::max(modulus, kSwatchCount));
  if (colors.size() < size) colors.resize(size, clBlack);
  for (std::size_t i = 0; i < swatches.size(); ++i) colors[i] = swatches[i].Color;
  // Modulus 30 draws 6 colours without shuffleOnDraw and 30 with it; modulus 24 without it draws
  // none.
  for (std::int32_t u = shuffleOnDraw ? 0 : kSwatchCount; u < modulus; ++u) {
    const auto at = static_cast<std::size_t>(u);
    colors[at] = random.Color();
    if (u < kSwatchCount) swatches[at].Color = colors[at];
  }
  if (blackZero) BlackenColorZero(colors, swatches);
}

void ShuffleSwatches(std::vector<TColor>& colors, TSwatchRow& swatches, bool blackZero, TRandomSource& random) {
  if (colors.size() < swatches.size()) throw std::invalid_argument("ShuffleSwatches: the table is shorter than the swatches");
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    const TColor color = random.Color();
    colors[i] = color;
    swatches[i] = {color, ParityCaptionColor(color)};
  }
  if (blackZero) BlackenColorZero(colors, swatches);
}

void BlackenColorZero(std::span<TColor> colors, std::span<TSwatchColors> swatches) {
  if (!colors.empty()) colors[0] = clBlack;
  if (!swatches.empty()) swatches[0] = {clBlack, clWhite};
}

std::vector<TColor> ColorTableOfDrawing(std::int32_t modulus, std::int64_t drawing, bool blackZero) {
  if (modulus < 1 || drawing < 1) throw std::invalid_argument("A palette needs a modulus and a drawing of at least 1");
  TRandomSource random;
  // Drawing 3 with modulus 10 skips 20 colours; widening both factors first keeps the product out
  // of 32-bit arithmetic.
  random.Discard(static_cast<std::uint64_t>(drawing - 1) * static_cast<std::uint64_t>(modulus) *
                 TRandomSource::kDrawsPerColor);
  std::vector<TColor> colors;
  TSwatchRow swatches{};  // black, as at start-up
  DrawColorTable(colors, swatches, modulus, true, blackZero, random);
  return colors;
}
