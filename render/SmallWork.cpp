#include "render/SmallWork.h"

#include <algorithm>

#include "triangle/CellFormula.h"

bool SmallPictureWork(const TRenderOptions& options, bool region) {
  if (region || options.Shade || options.Print.Active || options.Stats != TStatsFormat::None ||
      options.Animate.Kind != TAnimateKind::None) {
    return false;
  }
  const long long pixels = static_cast<long long>(options.Width) * options.Height;
  if (pixels > kSmallPicturePixels) return false;
  const TDrawingSettings& s = options.Settings;
  std::optional<TCellFormula> formula = TCellFormula::For(s.K, s.L, s.M, s.Modulus, false);
  if (formula && options.LockOnes && !formula->SetLockOnes(true)) formula.reset();
  if (formula) return true;
  // Row by row: every row is computed, at most a pixel column's worth of its entries.
  const long long entries = static_cast<long long>(s.Range) * std::min(s.Range, options.Width);
  return entries <= kSmallRowEntries;
}
