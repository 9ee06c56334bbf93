#include "explore/PictureLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <array>

namespace {

constexpr std::array<char, 8> kSignature{'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// Text chunks this long are not a location; past it the file is not looked into further.
constexpr quint32 kMostText = 1 << 20;

}  // namespace

QString PictureLocation(const QString& path, QString& error) {
  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
    return {};
  }
  const QByteArray signature = file.read(kSignature.size());
  if (signature != QByteArray(kSignature.data(), kSignature.size())) {
    error = QStringLiteral("%1 is not a picture that carries a location (not a PNG)").arg(name);
    return {};
  }
  // Chunks: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte CRC.
  // A tEXt chunk's data is a Latin-1 key, a zero byte and the text.
  for (;;) {
    const QByteArray head = file.read(8);
    if (head.size() < 8) break;
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    const QByteArray type = head.mid(4, 4);
    if (type == "IDAT" || type == "IEND") break;
    if (type == "tEXt" && length <= kMostText) {
      const QByteArray data = file.read(length);
      if (data.size() < static_cast<qsizetype>(length)) break;
      const qsizetype zero = data.indexOf('\0');
      const QByteArray key = data.left(zero);
      if (zero > 0 && (key == "Corvana location" || key == "Location")) {
        const QString text = QString::fromLatin1(data.mid(zero + 1)).trimmed();
        if (!text.isEmpty()) return text;
      }
      if (!file.skip(4)) break;
    } else if (!file.skip(static_cast<qint64>(length) + 4)) {
      break;
    }
  }
  error = QStringLiteral("%1 carries no location (only pictures saved by corvana-explore or corvana-render do)")
              .arg(name);
  return {};
}
