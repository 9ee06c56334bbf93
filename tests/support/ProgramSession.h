#pragma once

#include <QApplication>
#include <QByteArray>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTimer>
#include <functional>

// Helpers for tests that run a whole program session in a child process and
// look at what it left on disk.

// Every file and folder below dir, with the contents of the files.
inline QMap<QString, QByteArray> Tree(const QString& dir) {
  QMap<QString, QByteArray> tree;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QByteArray contents;
    if (it.fileInfo().isFile()) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) contents = f.readAll();
    }
    tree.insert(QDir(dir).relativeFilePath(path), contents);
  }
  return tree;
}

// Runs `act` on the real modal dialog of the given class once it is open.
template <class Dialog>
class TModalWatcher {
 public:
  explicit TModalWatcher(std::function<void(Dialog*)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, act = std::move(act)] {
      if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
        timer_.stop();
        act(dialog);
      }
    });
    timer_.start(5);
  }

 private:
  QTimer timer_;
};

using TDialogWatcher = TModalWatcher<QColorDialog>;
