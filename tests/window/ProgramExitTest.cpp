// Closing the window during a drawing: the drawing runs to its last row, then
// the program ends normally with exit code 0. Runs the program's start-up in a
// child process so that the real event loop and its end are exercised.

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "window/Unit1.h"
#include "platform/Application.h"
#include "platform/SpinEdit.h"

namespace {

constexpr char kChildArgument[] = "--child-close-during-drawing";

// The program's start-up, with a user who starts a long drawing and closes
// the window while it runs.
int RunChild(int argc, char** argv) {
  TApplication app(argc, argv);
  TForm1 form;
  Form1 = &form;
  form.show();
  form.RangeSpinEdit->SetValue(2000);
  bool closeHandled = false;
  QTimer::singleShot(0, &form, [&] {
    QTimer::singleShot(0, &form, [&] {
      form.close();
      closeHandled = true;
    });
    QTest::mouseClick(form.DrawButton, Qt::LeftButton);
  });
  const int code = TApplication::exec();
  // Row 1999 of 2000 fills y 515 - 516; column x = 160 shows entry 3, and
  // C(1999, 3) is odd.
  const bool lastRowPainted = form.Canvas.Pixel(160, 515) == form.Colors[1];
  std::printf("close handled: %d, last row painted: %d, drawing: %d\n", closeHandled, lastRowPainted,
              form.Drawing);
  return code;
}

}  // namespace

class ProgramExitTest : public QObject {
  Q_OBJECT

 private slots:
  void closingDuringADrawingEndsWithExitCodeZero() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {kChildArgument});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             QString("close handled: 1, last row painted: 1, drawing: 0"));
  }
};

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], kChildArgument) == 0) return RunChild(argc, argv);
  }
  QCoreApplication app(argc, argv);
  ProgramExitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ProgramExitTest.moc"
