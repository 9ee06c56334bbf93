/*
 * Looks up one text entry of a PNG and turns each outcome into a string or a message. The file is
 * first opened through Qt and then read by ReadPngText through a std::filesystem path. An empty
 * result always comes with `error` set, while on success `error` keeps what it held before.
 */
#include "explore/PictureLocation.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "picture/PictureLocation.h"
#include "picture/PngText.h"

QString PictureLocation(const QString& path, QString& error) {
  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  // Opened only to learn Qt's reason for a failure; nothing is read through this handle.
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
    return {};
  }
  file.close();
  const std::filesystem::path where(QFile::encodeName(path).toStdString());
  const TPngTextRead read = ReadPngText(where, kLocationTextKey);
  switch (read.State) {
    case TPngTextRead::TState::Found: {
      const QString text = QString::fromLatin1(read.Text.data(), static_cast<qsizetype>(read.Text.size())).trimmed();
      // A text of blanks alone counts as none and gets the message after the switch.
      if (!text.isEmpty()) return text;
      break;
    }
    case TPngTextRead::TState::NotPng:
      error = QStringLiteral("%1 is not a picture that carries a location (not a PNG)").arg(name);
      return {};
    case TPngTextRead::TState::Unreadable:
      error = QStringLiteral("%1 cannot be read: %2").arg(name, QString::fromStdString(read.Reason));
      return {};
    case TPngTextRead::TState::NoText: break;
  }
  error = QStringLiteral("%1 carries no location (only pictures saved by corvana-explore or corvana-render do)")
              .arg(name);
  return {};
}
