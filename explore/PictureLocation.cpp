#include "explore/PictureLocation.h"

#include <QFileInfo>
#include <QImageReader>

QString PictureLocation(const QString& path, QString& error) {
  const QString name = QFileInfo(path).fileName();
  QImageReader reader(path);
  // Only the text chunks before the image data are wanted, not the pixels.
  if (!reader.canRead()) {
    error = QStringLiteral("%1 is not a picture that can be read (%2)").arg(name, reader.errorString());
    return {};
  }
  for (const char* key : {"Corvana location", "Location"}) {
    const QString text = reader.text(QString::fromLatin1(key)).trimmed();
    if (!text.isEmpty()) return text;
  }
  error = QStringLiteral("%1 carries no location (only pictures saved by corvana-explore or corvana-render do)").arg(name);
  return {};
}
