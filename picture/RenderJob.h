#pragma once

#include <functional>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/PictureLimits.h"
#include "picture/PictureRecipe.h"
#include "picture/TriangleDrawing.h"

class TWorkers;

// What a picture of a whole triangle is drawn from: the recipe (divisibility
// or residue colouring; its colours by value, as the window's `Colors`), rows
// 0 ... Range-1, and the picture's size in pixels.
struct TRenderJob {
  TPictureRecipe Recipe;
  int Range = kDefaultRange;
  int Width = kDefaultPictureWidth;
  int Height = kDefaultPictureHeight;
  TWorkers* Workers = nullptr;  // threads for the rows; nullptr: this thread alone

  // What the window's drawing of the same rows starts from.
  TDrawingSettings Settings() const { return TDrawingSettings::Of(Recipe.Rule, Range); }
};

// Told after each row: rows 0 ... row are done, of `range`.
using TRowProgress = std::function<void(int row, int range)>;
