#include "platform/Application.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Display.h"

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

// While the application object is made, Qt's messages are held back: when it
// finds no window system it can start, it warns why and then aborts with
// advice to reinstall. Held, the warnings become the reason of one line that
// says no window can be opened, and the program ends with kNoDisplayExitCode;
// otherwise they are passed on as they came.
struct THeldMessage {
  QtMsgType Type;
  QByteArray Category;
  QString Text;
};
struct TStartMessages {
  QtMessageHandler Previous = nullptr;
  std::string Program;
  std::vector<THeldMessage> Held;
};
TStartMessages* starting = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    starting->Held.push_back({type, QByteArray(context.category ? context.category : ""), text});
    return;
  }
  QStringList reasons;
  for (const THeldMessage& m : starting->Held) {
    if (m.Type != QtDebugMsg && m.Type != QtInfoMsg) reasons << m.Text.trimmed();
  }
  if (reasons.isEmpty()) reasons << text.section(QLatin1Char('\n'), 0, 0).trimmed();
  std::fprintf(stderr, "%s: cannot open a window: no display found: %s\n", starting->Program.c_str(),
               reasons.join(QStringLiteral("; ")).toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(kNoDisplayExitCode);
}

int& HoldStartMessages(int& argc, char** argv) {
  static TStartMessages messages;
  const char* name = argc > 0 && argv[0] ? argv[0] : "corvana";
  const char* slash = std::strrchr(name, '/');
  messages.Program = slash ? slash + 1 : name;
  starting = &messages;
  messages.Previous = qInstallMessageHandler(HoldStartMessage);
  return argc;
}

void PassOnStartMessages() {
  qInstallMessageHandler(starting->Previous);
  for (const THeldMessage& m : starting->Held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.Category.isEmpty() ? nullptr : m.Category.constData());
    starting->Previous(m.Type, context, m.Text);
  }
  starting->Held.clear();
  starting = nullptr;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(HoldStartMessages(argc, argv), argv) {
  PassOnStartMessages();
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
