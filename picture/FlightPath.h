#pragma once

#include <cstdint>

#include "picture/TriangleView.h"

// The views of a zoom flight from one view to another, frame by frame.
//
// Each frame is a view in whole numbers (TTriangleView), so every frame is as
// exact as any still picture; only where a frame looks is worked out with
// floating point, and the first and last frames are the two views as given.
//
// The scale changes by the same factor every frame (its logarithm moves in
// equal steps), each way on its own for views whose cells are not square.
// The path:
//  - when one view contains the other, the flight zooms about the one point
//    the two views share (the fixed point of the scaling that takes one to
//    the other); that point lies inside the smaller view, so the target is in
//    sight all the way;
//  - otherwise it zooms out to the smallest view that holds both (with a
//    margin), then in to the target, as map viewers fly between far places;
//    the frames are shared between the two legs by how far each zooms, so
//    that the factor a frame is about the same on both.
class TFlightPath {
 public:
  // The margin around both views of a flight's widest view, in percent.
  static constexpr int kMarginPercent = 10;

  // Throws TViewError unless the two views are of the same size and frames is
  // at least 2, or 1 with from == to.
  TFlightPath(const TTriangleView& from, const TTriangleView& to, int frames);

  int Frames() const { return frames_; }
  // Frame i, 0 ... Frames()-1: Frame(0) is `from`, Frame(Frames()-1) is `to`.
  TTriangleView Frame(int i) const;
  // The widest view of a flight that zooms out first; `to` otherwise.
  const TTriangleView& Turn() const { return turn_; }
  // Frames 0 ... TurnFrame() zoom from `from` to Turn(), the rest on to `to`;
  // Frames()-1 for a flight of one leg.
  int TurnFrame() const { return turnFrame_; }

 private:
  TTriangleView from_;
  TTriangleView to_;
  TTriangleView turn_;
  int frames_ = 1;
  int turnFrame_ = 0;
};

// Whether every cell position `inner` covers lies within what `outer` covers
// (both as rectangles of rows and half cells).
bool ViewContains(const TTriangleView& outer, const TTriangleView& inner);

// `view` in a picture of width x height: the same view when the size is its
// own; else the same middle, with both scales times one factor, the least
// that shows all of the view's region.
TTriangleView FittedView(const TTriangleView& view, int width, int height);

// A view of width x height showing the whole triangle of rows 0 ... rows-1 in
// square cells, the apex at the middle of the top: what the explorer's Home
// shows (rows + 1 rows over the smaller side, as the main window leaves a
// row's room around its drawing).
TTriangleView HomeView(std::uint64_t rows, int width, int height);
