/*
 * Builds the list of colours that stand for something in a picture and names each one. ColorLegend
 * trims the recipe's colours to the classes its colouring uses, or takes them from the view
 * painter for valuations, and stores the prime, root or orders that the names need. Label later
 * works from that stored data alone, so the two functions must agree on what each index means.
 */
#include "picture/ColorLegend.h"

#include <algorithm>

#include "picture/ArithmeticColoring.h"
#include "triangle/NumberTheory.h"
#include "picture/ViewPainter.h"
#include "picture/RuleForm.h"

TColorLegend ColorLegend(const TPictureRecipe& recipe) {
  TColorLegend legend;
  legend.Coloring = recipe.Coloring;
  const std::vector<TColor>& colors = recipe.Colors;
  if (IsArithmeticColoring(recipe.Coloring)) {
    // Colour 0 for the value 0, then the colouring's own classes.
    if (!ArithmeticColoringRefusal(recipe.Coloring, recipe.Rule, recipe.LockOnes).empty()) return legend;
    const std::size_t n = std::min(colors.size(), ArithmeticColorCount(recipe.Coloring, recipe.Rule.Modulus));
    legend.Colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(n));
    if (recipe.Coloring == TColoring::UnitPart) {
      // The unit part is prime to p: the colours of the multiples of p stand for nothing.
      const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(recipe.Rule.Modulus));
      if (!primes.empty()) legend.Prime = primes.front();
    }
    if (recipe.Coloring == TColoring::DiscreteLog || recipe.Coloring == TColoring::Order) {
      const TPrimeResidues residues(static_cast<std::uint32_t>(recipe.Rule.Modulus));
      legend.Root = residues.PrimitiveRoot();
      legend.Orders.assign(residues.Orders().begin(), residues.Orders().end());
    }
    return legend;
  }
  switch (recipe.Coloring) {
    case TColoring::Residue: {
      // A modulus below 1 counts as 1, since a negative one would turn into a huge size when cast.
      // Modulus 5 with 3 colours lists 3.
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
      // Cleared in the copy only, so that hidden indices still get their own colours in the
      // legend.
      settings.Recipe.Hidden.clear();
      const TViewPainter painter(settings);
      legend.Prime = recipe.Prime;
      legend.Colors = painter.ValuationColors();
      legend.LastIsZero = !BinomialRule(recipe.Rule, recipe.LockOnes);
      break;
    }
    default:
      break;
  }
  return legend;
}

// For arithmetic colourings index 0 is the value 0 and is answered first, which keeps index - 1
// below from wrapping around.
std::string TColorLegend::Label(std::size_t index) const {
  if (IsArithmeticColoring(Coloring)) {
    if (index == 0) return "0";
    switch (Coloring) {
      case TColoring::DiscreteLog:
        // Index 1 is exponent 0, so root 2 and index 6 give "2^5".
        return std::to_string(Root) + "^" + std::to_string(index - 1);
      case TColoring::Order:
        // For p = 7 the orders are 1, 2, 3, 6, so index 4 reads "order 6"; an index past the list
        // gets an empty label.
        return index - 1 < Orders.size() ? "order " + std::to_string(Orders[index - 1]) : std::string();
      case TColoring::Character:
        return index == 1 ? "square" : "non-square";
      case TColoring::LastDigit:
        return "digit " + std::to_string(index);
      default:
        // With Prime 3, index 6 is no unit while index 7 is "unit 7".
        if (Prime > 1 && index % Prime == 0) return "no unit (a multiple of " + std::to_string(Prime) + ")";
        return "unit " + std::to_string(index);
    }
  }
  switch (Coloring) {
    case TColoring::Residue:
      return std::to_string(index);
    case TColoring::Divisibility:
      return index == 0 ? "0" : "not 0";
    case TColoring::Valuation: {
      std::string text = "v" + std::to_string(Prime) + " = " + std::to_string(index);
      // Only the last entry is shared with the value 0: with four colours and Prime 3, index 3
      // reads "v3 = 3 or value 0".
      if (LastIsZero && index + 1 == Colors.size()) text += " or value 0";
      return text;
    }
    default:
      return {};
  }
}
