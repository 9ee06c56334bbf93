#pragma once

#include <vector>

#include "palette/Color.h"
#include "palette/RenderPalette.h"
#include "picture/PictureRecipe.h"
#include "render/RenderOptions.h"

// Puts the options' palette choice (--palette, a palette file's colours,
// --location's palette or colors) into the recipe, whose rule, colouring,
// Drawing and BlackZero are set, and makes its colour table: the table
// RecipeColors gives, then the colours of --colors over it, colour 0 black
// with BlackZero. Without a palette choice this is RenderColors' table.
void SetJobColors(TPictureRecipe& recipe, const TRenderOptions& options, const TGivenColors& given);
