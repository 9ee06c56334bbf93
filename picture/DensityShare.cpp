/*
 * Factors the rule's modulus into a prime power, counts the picture's cells by exponent as one
 * rectangle, and adds the classes up, giving nullopt as soon as a condition fails.
 */
#include "picture/DensityShare.h"

#include "picture/DensityPaint.h"
#include "triangle/CellFormula.h"
#include "triangle/RegionDigitCounts.h"
#include "triangle/ValuationCounts.h"

std::optional<TCellShare> DensityNonZeroShare(const TTriangleView& view, const TRowRule& rule, bool lockOnes) {
  const std::optional<TCellFormula> formula = TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes);
  if (!formula || formula->Rule() != TCellFormula::TRule::Binomial || rule.Modulus < 2) return std::nullopt;
  std::uint32_t p = 0;
  int e = 0;
  if (!PrimePowerOf(static_cast<std::uint32_t>(rule.Modulus), p, e) || !TRegionDigitCounts::Supports(p)) {
    return std::nullopt;
  }
  // Classes 0 ... e-1 (not 0 mod p^e) and e (0); the colours are not used.
  const TDensityClasses classes{p, std::vector<int>(static_cast<std::size_t>(e) + 1, 0)};
  const TPixelDensity d = PixelsDensity(classes, view, 0, 0, view.Width(), view.Height());
  TCellShare share;
  share.Exact = true;
  // The total is summed from the classes because d.Places also counts positions beside the
  // triangle. Modulus 8 gives e = 3: classes 0, 1 and 2 are non-zero, class 3 adds to the total
  // alone.
  for (std::size_t c = 0; c < d.Cells.size(); ++c) {
    share.Cells += d.Cells[c];
    if (c < static_cast<std::size_t>(e)) share.NonZero += d.Cells[c];
  }
  return share;
}
