#pragma once

#include <QRectF>
#include <cstdint>
#include <optional>

#include "picture/TriangleView.h"

class QPainter;

// Where cell (n, k) lies in the view's picture, in pixels (only to draw it:
// the differences from the view's top row and left edge are taken in whole
// numbers first); nothing when it lies far off the picture.
std::optional<QRectF> CellRect(const TTriangleView& view, std::uint64_t n, std::uint64_t k);

// An outline around that rectangle that shows on any colour (dark outside,
// light inside), at least kLeastSide pixels across when the cell is smaller.
void PaintCellOutline(QPainter& painter, QRectF cell);
inline constexpr double kLeastOutlineSide = 9;
