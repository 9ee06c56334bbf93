#include "platform/Application.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSettings>
#include <csignal>

namespace {

void ShowInMessageBox(const QString& message, const QString& detail) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setInformativeText(detail);
  box.exec();
}

// The sink a test put in place; none: the message box.
TApplication::ExceptionSink& Sink() {
  static TApplication::ExceptionSink sink;
  return sink;
}

// Qt's own dialogs keep state (the colour dialog's custom colours) in a
// settings file under the home folder. The program keeps no settings: point
// every settings location at a path that can never be created, so nothing is
// read at start and nothing is written at exit.
void DisableSettingsFiles() {
  const QString nowhere = QStringLiteral("/dev/null/corvana-keeps-no-settings");
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, nowhere);
    QSettings::setPath(format, QSettings::SystemScope, nowhere);
  }
}

// A write beyond the file size limit (ulimit -f) raises SIGXFSZ, which ends
// the program unless ignored; ignored, the write fails with EFBIG and the save
// reports "Cannot create file" like any other failed write.
void LetOversizedWritesFail() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  LetOversizedWritesFail();
  setApplicationName(QStringLiteral("Corvana"));
  DisableSettingsFiles();
}

TApplication::~TApplication() = default;

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::ProcessMessagesBetweenSteps() {
  static QElapsedTimer sinceFullPass;
  if (!sinceFullPass.isValid() || sinceFullPass.nsecsElapsed() >= kFullPassIntervalNs) {
    sinceFullPass.start();
    ProcessMessages();
    return;
  }
  QCoreApplication::sendPostedEvents();
}

void TApplication::ShowException(const std::exception& e) {
  const auto* detailed = dynamic_cast<const TDetailedError*>(&e);
  ShowException(QString::fromUtf8(e.what()), detailed ? QString::fromUtf8(detailed->Detail()) : QString());
}

void TApplication::ShowException(const QString& message, const QString& detail) {
  const ExceptionSink sink = Sink();  // a copy: the sink may replace itself
  if (sink) {
    sink(message);
  } else {
    ShowInMessageBox(message, detail);
  }
}

TApplication::ExceptionSink TApplication::SetExceptionSink(ExceptionSink sink) {
  ExceptionSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  return false;
}
