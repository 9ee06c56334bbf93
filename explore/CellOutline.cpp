#include "explore/CellOutline.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace {

__extension__ typedef __int128 i128;

// Cells further off the picture than this many pixels are not drawn.
constexpr double kFarPixels = 1e7;

double Pixels(i128 units, TRatio perPixel) {
  return static_cast<double>(units) * static_cast<double>(perPixel.Den) / static_cast<double>(perPixel.Num);
}

// The pixels from an edge a part of a unit (in 1 / Den) past a whole one to a
// whole position `units` past that whole one.
double PixelsFrom(i128 units, std::uint64_t part, TRatio perPixel) {
  return static_cast<double>(units * static_cast<i128>(perPixel.Den) - static_cast<i128>(part)) /
         static_cast<double>(perPixel.Num);
}

}  // namespace

std::optional<QRectF> CellRect(const TTriangleView& view, std::uint64_t n, std::uint64_t k) {
  if (k > n) return std::nullopt;
  const i128 rows = static_cast<i128>(n) - static_cast<i128>(view.TopRow());
  const i128 us = 2 * static_cast<i128>(k) - static_cast<i128>(n) - view.LeftU();
  const double top = PixelsFrom(rows, view.RowPart(), view.RowsPerPixel());
  const double left = PixelsFrom(us, view.UPart(), view.UPerPixel());
  if (std::abs(top) > kFarPixels || std::abs(left) > kFarPixels) return std::nullopt;
  return QRectF(left, top, Pixels(2, view.UPerPixel()), Pixels(1, view.RowsPerPixel()));
}

void PaintCellOutline(QPainter& painter, QRectF cell) {
  QRectF r = cell;
  if (r.width() < kLeastOutlineSide || r.height() < kLeastOutlineSide) {
    const QPointF middle = r.center();
    r.setSize(QSizeF(std::max(r.width(), kLeastOutlineSide), std::max(r.height(), kLeastOutlineSide)));
    r.moveCenter(middle);
  }
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(r.adjusted(-1, -1, 1, 1));
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(r.adjusted(1, 1, -1, -1));
  painter.restore();
}
