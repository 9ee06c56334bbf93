/*
 * Sizes and fills the colour table of a recipe. PaletteSpan works out how many colours the
 * colouring needs, and RecipeColors spreads the named palette over that many, unless the recipe
 * brings its own colours.
 */
#include "picture/RecipeColors.h"

#include "palette/PaletteTable.h"
#include "picture/ArithmeticColoring.h"
#include "picture/TriangleView.h"
#include "triangle/CellFormula.h"

std::size_t PaletteSpan(const TPictureRecipe& r) {
  // The colourings by arithmetic say how many colours they use themselves.
  if (IsArithmeticColoring(r.Coloring)) return ArithmeticColorCount(r.Coloring, r.Rule.Modulus);
  switch (r.Coloring) {
    case TColoring::Divisibility:
      return 2;
    case TColoring::Residue:
      return static_cast<std::size_t>(r.Rule.Modulus);
    case TColoring::Valuation:
    default:
      break;
  }
  // The loops below divide by the prime, so 0 or 1 would fault or run for ever.
  if (r.Prime < 2) return 2;
  const auto formula = TCellFormula::For(r.Rule.K, r.Rule.L, r.Rule.M, r.Rule.Modulus, r.LockOnes);
  std::size_t exponents = 1;
  if (formula && formula->Rule() == TCellFormula::TRule::Binomial) {
    for (std::uint64_t n = TTriangleView::kMaxRow; n > 0; n /= r.Prime) ++exponents;
  } else {
    // Modulus 12 with prime 2 goes 12, 6, 3: exponents 0, 1 and 2, a span of 3.
    for (std::int32_t m = r.Rule.Modulus; m % static_cast<std::int32_t>(r.Prime) == 0;
         m /= static_cast<std::int32_t>(r.Prime)) {
      ++exponents;
    }
  }
  return exponents;
}

std::vector<TColor> RecipeColors(const TPictureRecipe& r) {
  if (r.OwnColors) return OwnColorTable(r.Colors, r.Rule.Modulus, r.BlackZero);
  return PaletteTable(r.Palette, PaletteSpan(r), r.Rule.Modulus, r.Drawing, r.BlackZero);
}
