#pragma once

// The middle of a view in whole numbers, for the tests of saved views: twice
// the middle, down in rows and across in half cells, as num / den, so that
// no rounding hides a shift of half a cell.

#include "picture/TriangleView.h"

__extension__ typedef __int128 i128;

struct TTwiceMiddle {
  i128 Num;
  i128 Den;
};

// 2 (Top + RowPart / Den) + Height RowsPerPixel.
inline TTwiceMiddle RowMiddle2(const TTriangleView& v) {
  const TRatio s = v.RowsPerPixel();
  return {2 * (static_cast<i128>(v.TopRow()) * s.Den + static_cast<i128>(v.RowPart())) +
              static_cast<i128>(v.Height()) * s.Num,
          s.Den};
}

// 2 (LeftU + UPart / UDen) + Width UPerPixel.
inline TTwiceMiddle UMiddle2(const TTriangleView& v) {
  const TRatio u = v.UPerPixel();
  return {2 * (static_cast<i128>(v.LeftU()) * u.Den + static_cast<i128>(v.UPart())) +
              static_cast<i128>(v.Width()) * u.Num,
          u.Den};
}

// |a - b| <= 1/2, both given twice.
inline bool WithinHalf(TTwiceMiddle a, TTwiceMiddle b) {
  const i128 d = a.Num * b.Den - b.Num * a.Den;
  return (d < 0 ? -d : d) <= a.Den * b.Den;
}
