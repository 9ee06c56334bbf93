#pragma once

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

// corvana-render's picture of a location (run as its own process, the path of
// its binary given), written to path and read back as RGB32; a null image, and
// why, when the run or the reading fails.
inline QImage RenderedLocation(const QString& program, const QString& location, const QString& path, QString& error,
                               int waitMs) {
  QProcess render;
  render.start(program, {QStringLiteral("--location=") + location, QStringLiteral("-q"), path});
  if (!render.waitForFinished(waitMs)) {
    error = QStringLiteral("corvana-render did not finish");
    return {};
  }
  if (render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0) {
    error = QString::fromLocal8Bit(render.readAllStandardError());
    return {};
  }
  QImage picture = QImage(path).convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) error = QStringLiteral("cannot read ") + path;
  return picture;
}

// How two pictures of one size compare: the pixels that differ and the
// colours of the second.
struct TPictureComparison {
  int Differing = 0;
  QSet<QRgb> Colours;
};

inline TPictureComparison ComparePictures(const QImage& a, const QImage& b) {
  TPictureComparison c;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      c.Differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
      c.Colours.insert(b.pixel(x, y));
    }
  }
  return c;
}
