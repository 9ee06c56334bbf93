/*
 * Turns a location into a region job, and also into a whole-triangle job when its view is exactly
 * rows 0 to R-1 within the window's limits. The recipe's rule, colouring, Drawing and BlackZero
 * are filled in before SetJobColors, which builds the table from them. A whole view returns early;
 * otherwise the deepest row shown is tested against the rule.
 */
#include "render/LocationJob.h"

#include <stdexcept>
#include <string>

#include "picture/ArithmeticColoring.h"
#include "render/JobColors.h"
#include "render/RenderOptions.h"

TLocationJob LocationJob(const TViewLocation& location, const TGivenColors& given, bool movesView) {
  // The colours' options a location gives, then the colour table from them.
  const TPictureRecipe& r = location.Recipe;
  TRenderOptions options;
  options.Palette = r.Palette;
  options.OwnColors = r.OwnColors;
  options.Colors = r.Colors;
  TLocationJob plan{location.View, TRegionJob{}, std::nullopt};
  TPictureRecipe& recipe = plan.Job.Recipe;
  recipe.Rule = r.Rule;
  recipe.LockOnes = r.LockOnes;
  recipe.SetMode(r.Mode());
  if (r.Coloring == TColoring::Valuation) {
    recipe.Coloring = TColoring::Valuation;
    recipe.Prime = r.Prime;
  }
  if (IsArithmeticColoring(r.Coloring)) {
    recipe.Coloring = r.Coloring;
    const std::string refusal = ArithmeticColoringRefusal(recipe.Coloring, recipe.Rule, recipe.LockOnes);
    if (!refusal.empty()) throw std::invalid_argument(refusal);
  }
  recipe.Drawing = r.Drawing;
  recipe.BlackZero = r.BlackZero;
  SetJobColors(recipe, options, given);
  recipe.Hidden = r.Hidden;
  std::uint64_t lastRow = 0;
  const TTriangleView& view = location.View;
  // RowAt fills lastRow, so it must stand before the tests that read it. The last comparison
  // demands the very view OfRows builds for rows 0 to lastRow at this size. A lastRow of 242
  // becomes a Range of 243.
  if (!movesView && r.Coloring != TColoring::Valuation && !IsArithmeticColoring(r.Coloring) && r.Hidden.empty() &&
      view.RowAt(view.Height() - 1, lastRow) && lastRow >= static_cast<std::uint64_t>(kMinRange) - 1 &&
      lastRow < static_cast<std::uint64_t>(kMaxRange) && lastRow >= 1 &&
      view == TTriangleView::OfRows(0, lastRow, view.Width(), view.Height())) {
    TRenderJob& whole = plan.Whole.emplace();
    whole.Recipe.Rule = r.Rule;
    whole.Range = static_cast<int>(lastRow) + 1;
    whole.Recipe.SetMode(r.Mode());
    whole.Recipe.LockOnes = r.LockOnes;
    whole.Recipe.Drawing = r.Drawing;
    whole.Recipe.BlackZero = r.BlackZero;
    SetJobColors(whole.Recipe, options, given);
    whole.Width = view.Width();
    whole.Height = view.Height();
    return plan;
  }
  // Searches upward from the bottom line, because RowAt can fail there; the first success leaves
  // its row in lastRow.
  for (int y = plan.View.Height() - 1; y >= 0; --y) {
    if (plan.View.RowAt(y, lastRow)) break;
  }
  const std::string refusal = RegionRowRefusal(recipe.Rule, recipe.LockOnes, lastRow);
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  return plan;
}
