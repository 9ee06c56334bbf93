// The window programs started where there is no display: each checks its
// command line first, then says that no display was found and ends with exit
// code 2, instead of Qt's abort and its advice to reinstall. Run as a shell
// would, with the display variables taken away.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace {

// A display number no X server listens on.
constexpr char kDeadDisplay[] = ":63999";

}  // namespace

// Qt Test finds the private slots through the meta-object: startedWithoutADisplay_data() fills the
// table once, then startedWithoutADisplay() runs once for each row. A check moved out of the slots
// section would compile and not run.
class NoDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  // Bad command lines and missing displays both end with code 2, so the text on standard error is
  // what shows which check came first. Each row streams its values in the order of the columns,
  // with matching types.
  void startedWithoutADisplay_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=value set in a child without display variables
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");  // on standard error
    const QString corvana = QStringLiteral(CORVANA_WINDOW_PATH);
    const QString explore = QStringLiteral(CORVANA_EXPLORE_PATH);
    const QStringList none;
    QTest::newRow("corvana: no display variables")
        << corvana << none << none << 2
        << "corvana: cannot open a window: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";
    QTest::newRow("corvana: xcb asked for without DISPLAY")
        << corvana << none << QStringList{"QT_QPA_PLATFORM=xcb"} << 2
        << "corvana: cannot open a window: no display found (QT_QPA_PLATFORM is xcb and DISPLAY is not set)\n";
    // DISPLAY is set here, so looking at the variables is not enough: the failure shows when a
    // connection is tried, and the message names the display instead of the unset variables.
    QTest::newRow("corvana: DISPLAY names no server, as Qt finds out")
        << corvana << none << QStringList{QStringLiteral("DISPLAY=") + kDeadDisplay} << 2
        << QStringLiteral("corvana: cannot open a window: no display found: could not connect to display %1\n")
               .arg(kDeadDisplay);
    QTest::newRow("corvana: a platform Qt does not have")
        << corvana << none << QStringList{"QT_QPA_PLATFORM=nosuchplatform"} << 2
        << "corvana: cannot open a window: no display found: Could not find the Qt platform plugin "
           "\"nosuchplatform\" in \"\"\n";
    QTest::newRow("corvana: a bad option before the display")
        << corvana << QStringList{"--bogus"} << none << 2 << "corvana: unrecognized option '--bogus'\n";
    QTest::newRow("explorer: no display variables")
        << explore << none << none << 2
        << "corvana-explore: cannot open a window: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";
    QTest::newRow("explorer: DISPLAY names no server")
        << explore << QStringList{"--location=corvana:m=3;rows=0:99;size=200x100"} << QStringList{QStringLiteral("DISPLAY=") + kDeadDisplay}
        << 2
        << QStringLiteral("corvana-explore: cannot open a window: no display found: could not connect to display %1\n")
               .arg(kDeadDisplay);
    QTest::newRow("explorer: a bad location before the display")
        << explore << QStringList{"--location=garbage"} << none << 2
        << "corvana-explore: invalid location 'garbage': it must start with 'corvana:'\n";
    QTest::newRow("explorer: bad colours before the display")
        << explore << QStringList{"--colors=red"} << none << 2
        << "corvana-explore: --colors takes RRGGBB hex values separated by commas\n";
  }

  void startedWithoutADisplay() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These go before the row's own settings are added; the other way round would take out the
    // DISPLAY or QT_QPA_PLATFORM a row asks for. The rest of the environment stays, as the child
    // may need it to start.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(name);
    // The first '=' divides name from value and later ones stay in the value: 'DISPLAY=:63999'
    // gives DISPLAY and ':63999'.
    for (const QString& setting : environment) env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(program, arguments);
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    // Returns false after a minute, which catches a program that waits instead of ending.
    QVERIFY(child.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    // An abort counts as a crash exit, after which exitCode() means nothing, so the status is
    // checked first.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("killed by a signal; it said:\n" + err));
    QCOMPARE(child.exitCode(), exitCode);
    // Only the beginning is compared, so more lines may follow; the next check keeps Qt's advice
    // out of them.
    QVERIFY2(err.startsWith(says), qPrintable(err));
    QVERIFY(!err.contains("Reinstalling"));
    QCOMPARE(child.readAllStandardOutput(), QByteArray());
  }

  void theExplorerNamesItsVersionWithoutADisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(CORVANA_EXPLORE_PATH), {"--version"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardError(), QByteArray());
    // Only the first line is compared, so the lines after it can change freely.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).section('\n', 0, 0),
             QStringLiteral("corvana-explore (Corvana) " CORVANA_VERSION));
  }
};

int main(int argc, char** argv) {
  // An application without a GUI, so that the test itself runs on a machine with no display.
  QCoreApplication app(argc, argv);
  NoDisplayTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "NoDisplayTest.moc"
