#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "picture/PictureRecipe.h"

// What each colour of a picture stands for: entry i is colour index i as the
// view painter paints it (TViewPainter::Color): by remainder one per residue
// 0 ... m-1, divisible only 0 and "not 0", by valuation one per exponent the
// painter tells apart. Hidden indices (the recipe's Hidden) are listed as
// the others: the legend is where they are shown again.
struct TColorLegend {
  TColoring Coloring = TColoring::Divisibility;
  std::uint32_t Prime = TPictureRecipe::kNoPrime;
  // By valuation without Kummer's carries: the last exponent also stands for the value 0.
  bool LastIsZero = false;
  std::vector<TColor> Colors;  // one an entry
  // By discrete logarithm: the primitive root; by order: the orders in
  // increasing order (the divisors of p - 1).
  std::uint32_t Root = 0;
  std::vector<std::uint32_t> Orders;

  std::size_t Size() const { return Colors.size(); }
  // "3", "not 0", "v3 = 2", "v3 = 2 or value 0", "2^5" (a logarithm),
  // "order 4", "square", "non-square", "digit 3", "unit 7".
  std::string Label(std::size_t index) const;
};

TColorLegend ColorLegend(const TPictureRecipe& recipe);
