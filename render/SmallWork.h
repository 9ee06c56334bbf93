#pragma once

#include "render/RenderOptions.h"

// Pictures this small are drawn on the calling thread alone: starting the
// pool's threads (some milliseconds) would cost more than they save.
inline constexpr long long kSmallPicturePixels = 1LL << 21;
// Entries computed row by row (rows times the entries a row shows) that are
// still small work.
inline constexpr long long kSmallRowEntries = 1LL << 22;

// A whole-triangle picture, not shaded, with no animation, listing or
// counts, of at most kSmallPicturePixels pixels whose rows are read straight
// from n and k (or few enough to compute row by row): work that one thread
// does in a few milliseconds.
bool SmallPictureWork(const TRenderOptions& options, bool region);
