/*
 * Paints a 16 x 14 folder picture in layers, back first: body, tab, then for the two open kinds a
 * lighter flap, and a dot for the current directory.
 */
#include "platform/FolderIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

QIcon FolderIcon(TFolderPicture picture) {
  QPixmap pixmap(16, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor outline(0x80, 0x80, 0x00);
  const QColor body = picture == TFolderPicture::Current ? QColor(0xFF, 0xFF, 0x80) : QColor(0xFF, 0xD7, 0x40);
  p.setPen(outline);
  p.setBrush(body);
  // Tab and back of the folder.
  p.drawRect(1, 3, 12, 9);
  // The outline reaches one pixel beyond the given size: the tab's bottom edge falls on y = 3, the
  // body's top edge, so the two join.
  p.drawRect(1, 1, 5, 2);
  if (picture == TFolderPicture::Closed) {
    p.end();
    return QIcon(pixmap);
  }
  // An open folder: the front flap tilted forward.
  p.setBrush(body.lighter(115));
  p.drawPolygon(QPolygon({QPoint(3, 6), QPoint(15, 6), QPoint(13, 12), QPoint(1, 12)}));
  if (picture == TFolderPicture::Current) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x00, 0x80));
    p.drawEllipse(QPoint(8, 9), 2, 2);
  }
  // Painting must end before the pixmap is handed to the icon.
  p.end();
  return QIcon(pixmap);
}
