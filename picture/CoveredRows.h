#pragma once

#include "picture/DrawingLayout.h"

// Rows that the next row covers, found without walking them one by one.
//
// In the column layout (cells narrower than a pixel) with rows less than a
// pixel apart, a row's top, its painted count and its right edge change only
// a few times per pixel of the picture, however many rows there are: the
// rows between two changes all lie under the row after them. The walk goes
// from change to change, each found by bisection, so that a picture of R rows
// costs O((width + height) log R), not O(R).
class TCoveredRows {
 public:
  TCoveredRows(const TDrawingArea& area, const TDrawingLayout& layout);

  // Whether this layout is one the shortcut applies to (the caller walks the
  // rows itself otherwise).
  bool Applies() const { return applies_; }

  // The first row r of from ... range-1 that row r+1 does not cover (row
  // range-1 has none after it); `range` when from >= range. Covered as
  // TTriangleDrawing means it: row r's lines and columns lie within row r+1's.
  int FirstUncovered(int from) const;

  // Row r's lines and columns lie within row r+1's (r + 1 < range).
  bool Covered(int r) const;

 private:
  int Top(int r) const;
  int Bottom(int r) const;
  int Right(int r) const;

  TDrawingLayout layout_;
  float areaTop_;
  float h_;
  int range_;
  bool applies_;
};
