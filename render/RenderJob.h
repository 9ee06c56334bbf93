#pragma once

#include <functional>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/PictureLimits.h"
#include "picture/TriangleDrawing.h"

class TWorkers;

// What a renderer draws: the recurrence and its rows, how values are coloured,
// and the picture's size in pixels.
struct TRenderJob {
  TDrawingSettings Settings;
  TColorMode Mode = TColorMode::DivisibleOnly;
  bool LockOnes = false;
  std::vector<TColor> Colors;  // by value, as the window's `Colors`
  int Width = kDefaultPictureWidth;
  int Height = kDefaultPictureHeight;
  TWorkers* Workers = nullptr;  // threads for the rows; nullptr: this thread alone
};

// Told after each row: rows 0 ... row are done, of `range`.
using TRowProgress = std::function<void(int row, int range)>;
