#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "platform/Application.h"

// Paths between Qt's strings and the file system's bytes.
inline std::filesystem::path FsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString QtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// Every entry of a directory, hidden ones included, sorted by name.
inline QStringList EntriesOf(const QString& directory) {
  return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

// Collects what the exception display would show while it lives.
class TShownMessages {
 public:
  TShownMessages() : previous_(TApplication::SetExceptionSink([this](const QString& m) { messages_ << m; })) {}
  ~TShownMessages() { TApplication::SetExceptionSink(previous_); }
  TShownMessages(const TShownMessages&) = delete;
  TShownMessages& operator=(const TShownMessages&) = delete;

  const QStringList& Messages() const { return messages_; }

 private:
  QStringList messages_;
  TApplication::ExceptionSink previous_;
};
