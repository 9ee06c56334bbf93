#pragma once

#include "explore/ExploreView.h"
#include "picture/TriangleView.h"

// How "Save view" frames the view on screen in a picture of another size.
enum class TSaveFraming {
  // The same middle and the same scales: a larger picture shows more of the
  // surroundings, a smaller one less.
  SameScale,
  // The same middle, the scales changed by one factor so that the region on
  // screen just fits: all of it, and more across or down where the aspects differ.
  FitRegion,
};

// The view of a width x height picture that frames `shown` as `framing`
// says. Its middle is the middle of `shown` to the nearest 1 / Den of a row
// and of a half cell (the edges' parts, Den each scale's denominator). Like the
// explorer's own views it never begins above row 0, so near the apex a
// picture taller than the view begins at row 0 and shows more rows below;
// and its scales stay within the explorer's bounds for that size (a scale
// coarser than shows twice the deepest row becomes that one, the aspect
// kept). Both sides 1 ... TTriangleView::kMaxSide.
TTriangleView SavedView(const TExploreView& shown, int width, int height, TSaveFraming framing);
