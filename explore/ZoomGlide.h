#pragma once

#include "explore/ExploreView.h"

// The frames a wheel zoom glides through on its way from one view to
// another: each an ordinary view (whole top row and left edge) zoomed about
// the pointer by a growing part of the whole factor, spread evenly on a
// logarithmic scale, and the last frame the target itself, exactly. The
// factor of a frame between is only a way there (a double is enough); no
// position is ever worked out in floating point.
class TZoomGlide {
 public:
  static constexpr int kFrames = 5;

  TZoomGlide(const TExploreView& from, const TExploreView& to, int x, int y) : from_(from), to_(to), x_(x), y_(y) {}

  // Frame 1 ... kFrames; frame kFrames (and any after it) is the target.
  TExploreView At(int frame) const;
  const TExploreView& Target() const { return to_; }

 private:
  TExploreView from_;
  TExploreView to_;
  int x_ = 0;
  int y_ = 0;
};
