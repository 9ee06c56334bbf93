/*
 * Paints a view of the triangle by turning a job into the painter's settings and pass.
 * RenderRegion makes a bitmap of the view's size and hands it to PaintRegion, which checks the
 * size before the painter runs. RegionRowRefusal tells without painting whether a rule reaches a
 * row, and SampleGrid splits a number of samples into columns and rows.
 */
#include "picture/RegionRender.h"

#include <cmath>
#include <stdexcept>

#include "picture/ViewPainter.h"
#include "triangle/CellFormula.h"

namespace {

std::string RuleText(const TRowRule& rule, bool lockOnes) {
  return "K=" + std::to_string(rule.K) + ", L=" + std::to_string(rule.L) + ", M=" + std::to_string(rule.M) +
         ", modulus " + std::to_string(rule.Modulus) + (lockOnes ? ", Lock Ones" : "");
}

}  // namespace

std::pair<int, int> SampleGrid(int samples) {
  if (samples < 1 || samples > kMaxRegionSamples) {
    throw std::invalid_argument("samples must be 1 to " + std::to_string(kMaxRegionSamples));
  }
  // Starts at the whole square root and goes down to the first divisor: 12 gives 3 and so {4, 3},
  // 8 gives {4, 2}, and a prime such as 7 ends at 1 with {7, 1}.
  int sy = static_cast<int>(std::sqrt(static_cast<double>(samples)));
  while (sy * sy > samples) --sy;
  while (samples % sy != 0) --sy;
  return {samples / sy, sy};
}

std::string RegionRowRefusal(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow) {
  // The depth is tested first, so a formula is looked for only when the row engine cannot reach
  // the row.
  if (lastRow <= kMaxRowByRowRow) return {};
  if (TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes)) return {};
  return "row " + std::to_string(lastRow) + " is too deep for this rule (" + RuleText(rule, lockOnes) +
         "): it has no closed form, so its rows are computed one after another from row 0, every entry of "
         "every row, and this rule goes to row " +
         std::to_string(kMaxRowByRowRow) +
         " (about 2 minutes on 15 threads; the time grows with the square of the depth). Rules read straight "
         "from n and k reach any row to 10^18: K=L=1, M=0 (the binomials, with or without --lock-ones); "
         "M=0 with K, L >= 0 and (K+L)(m-1) < 2^31 (without --lock-ones, or with L mod m = 1); "
         "K=L=1 with M > 0 and 2(m-1)+M < 2^31, without --lock-ones; and modulus 1";
}

void PaintRegion(const TTriangleView& view, const TRegionJob& job, TBitmap& into) {
  if (into.Width() != view.Width() || into.Height() != view.Height()) {
    throw std::invalid_argument("the bitmap is not of the view's size");
  }
  TViewSettings settings;
  settings.Recipe = job.Recipe;
  settings.MaxRowByRow = kMaxRowByRowRow;
  TViewPass pass;
  pass.Samples = job.Samples;
  // With one sample the density is switched off, so each pixel keeps the colour of a single entry.
  pass.Density = job.Density && job.Samples > 1;
  pass.Workers = job.Workers;
  pass.Progress = job.Progress;
  pass.RefuseTooDeep = true;
  TViewPainter(settings).Paint(view, into.View(), {}, pass);
}

TBitmap RenderRegion(const TTriangleView& view, const TRegionJob& job) {
  TBitmap bitmap(view.Width(), view.Height(), job.Workers);
  PaintRegion(view, job, bitmap);
  return bitmap;
}
