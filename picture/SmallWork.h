#pragma once

#include <cstdint>

#include "picture/TriangleDrawing.h"
#include "picture/TriangleView.h"

// Work one thread does in a few milliseconds: starting the pool's threads
// (some milliseconds) or waking them would cost more than they save, so such
// work runs on the calling thread alone. The window, corvana-render and the
// explorer all ask here.

// Pixels of a picture read straight from n and k that are still small work.
inline constexpr long long kSmallPicturePixels = 1LL << 21;
// Entries computed row by row (rows times the entries a row shows) that are
// still small work.
inline constexpr long long kSmallRowEntries = 1LL << 22;
// Points of a view read straight from n and k (its pixels times the samples
// each mixes), and cells a view covers, that are still small work: a view's
// point costs 40 to 110 ns on one core (its position worked out in 128-bit
// arithmetic, then the entry from the digits of n and k), so 2^15 take 1.5
// to 4 ms.
inline constexpr long long kSmallViewPoints = 1LL << 15;

// A whole-triangle drawing of `settings` over width x height pixels with
// Lock Ones as given: at most kSmallPicturePixels pixels whose rows are read
// straight from n and k, or few enough rows to compute row by row.
bool SmallDrawingWork(const TDrawingSettings& settings, bool lockOnes, int width, int height);

// A view whose rows are read straight from n and k (`direct`), painted with
// `samples` points a pixel and its cells counted: small while its points
// and the cells it covers are at most kSmallViewPoints.
bool SmallViewWork(const TTriangleView& view, bool direct, int samples);

// Counting the cells of such a view takes its digit counts over the residues
// mod the modulus' primes: up to 1 to 9 ms on one core for a modulus of at
// most this, more above it, where the pool counts.
inline constexpr std::int32_t kSmallCountModulus = 1 << 16;
// SmallViewWork, counted under `modulus`: small while that is at most kSmallCountModulus.
bool SmallViewCount(const TTriangleView& view, bool direct, int samples, std::int32_t modulus);
