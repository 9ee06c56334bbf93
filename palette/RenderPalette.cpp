/*
 * Lays given colours over a drawing's table, ignoring those past its end, and blackens entry 0
 * last so that a given colour cannot undo it.
 */
#include "palette/RenderPalette.h"

#include "palette/ColorTable.h"

std::vector<TColor> RenderColors(std::int32_t modulus, std::int64_t drawing, bool blackZero,
                                 const TGivenColors& given) {
  std::vector<TColor> colors = ColorTableOfDrawing(modulus, drawing, blackZero);
  for (std::size_t i = 0; i < given.size() && i < colors.size(); ++i) {
    if (given[i]) colors[i] = *given[i];
  }
  if (blackZero) BlackenColorZero(colors);
  return colors;
}
