#include "picture/ColorLegend.h"

#include <algorithm>

#include "picture/ViewPainter.h"
#include "picture/RuleForm.h"

TColorLegend ColorLegend(const TPictureRecipe& recipe) {
  TColorLegend legend;
  legend.Coloring = recipe.Coloring;
  const std::vector<TColor>& colors = recipe.Colors;
  switch (recipe.Coloring) {
    case TColoring::Residue: {
      const std::size_t m = std::min(colors.size(), static_cast<std::size_t>(std::max(recipe.Rule.Modulus, 1)));
      legend.Colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(m));
      break;
    }
    case TColoring::Divisibility:
      legend.Colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(colors.size(), 2)));
      break;
    case TColoring::Valuation: {
      // The painter's own table of exponent colours, so that the two never differ.
      TViewSettings settings;
      settings.Recipe = recipe;
      settings.Recipe.Hidden.clear();
      const TViewPainter painter(settings);
      legend.Prime = recipe.Prime;
      legend.Colors = painter.ValuationColors();
      legend.LastIsZero = !BinomialRule(recipe.Rule, recipe.LockOnes);
      break;
    }
  }
  return legend;
}

std::string TColorLegend::Label(std::size_t index) const {
  switch (Coloring) {
    case TColoring::Residue:
      return std::to_string(index);
    case TColoring::Divisibility:
      return index == 0 ? "0" : "not 0";
    case TColoring::Valuation: {
      std::string text = "v" + std::to_string(Prime) + " = " + std::to_string(index);
      if (LastIsZero && index + 1 == Colors.size()) text += " or value 0";
      return text;
    }
  }
  return {};
}
