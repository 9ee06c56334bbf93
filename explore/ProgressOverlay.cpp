/*
 * Turns a TRowProgress into a sentence and paints it above a bar on a translucent strip;
 * PaintProgress takes its words from ProgressText and its bar from the same share.
 */
#include "explore/ProgressOverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace {

constexpr int kMargin = 6;
constexpr int kBarHeight = 5;

}  // namespace

QString ProgressText(const TRowProgress& progress) {
  return QStringLiteral("Computing rows %1 - %2 one after another: row %3 (%4% of the work)")
      .arg(progress.From)
      .arg(progress.To)
      .arg(progress.Row)
      .arg(static_cast<int>(progress.Share() * 100));
}

void PaintProgress(QPainter& painter, const QRect& area, const TRowProgress& progress) {
  const QString text = ProgressText(progress);
  const QFontMetrics metrics = painter.fontMetrics();
  // The three margins lie above the text, between text and bar, and below the bar: a font 15 high
  // gives 15 + 5 + 18 = 38.
  const int height = metrics.height() + kBarHeight + 3 * kMargin;
  // QRect::bottom() is top + height - 1, hence the + 1 that ends the box on the area's last row.
  const QRect box(area.left(), area.bottom() + 1 - height, area.width(), height);
  painter.save();
  painter.fillRect(box, QColor(255, 255, 255, 224));
  painter.setPen(Qt::black);
  const QRect line(box.left() + kMargin, box.top() + kMargin, box.width() - 2 * kMargin, metrics.height());
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, line.width()));
  const QRect bar(line.left(), line.bottom() + 1 + kMargin, line.width(), kBarHeight);
  painter.fillRect(bar, QColor(200, 200, 200));
  painter.fillRect(QRect(bar.left(), bar.top(), static_cast<int>(bar.width() * progress.Share()), bar.height()),
                   QColor(40, 90, 200));
  painter.restore();
}
