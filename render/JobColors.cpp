/*
 * Settles which palette source a recipe uses, then replaces its colours with the finished table.
 */
#include "render/JobColors.h"

#include "palette/ColorTable.h"
#include "picture/RecipeColors.h"

void SetJobColors(TPictureRecipe& recipe, const TRenderOptions& options, const TGivenColors& given) {
  recipe.Palette = options.OwnColors ? std::string() : options.Palette;
  recipe.OwnColors = options.OwnColors;
  recipe.Colors = options.OwnColors ? options.Colors : std::vector<TColor>();
  std::vector<TColor> colors = RecipeColors(recipe);
  for (std::size_t i = 0; i < given.size() && i < colors.size(); ++i) {
    if (given[i]) colors[i] = *given[i];
  }
  // Blackening comes last, so even a given colour 0 gives way to it.
  if (recipe.BlackZero) BlackenColorZero(colors);
  recipe.Colors = std::move(colors);
}
