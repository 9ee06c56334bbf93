#pragma once

#include "picture/ViewPainter.h"

// The explorer's names of what the view painter paints from and into.
using TExploreSettings = TViewSettings;
using TExploreImage = TViewImage;
using TExploreColoring = TColoring;
