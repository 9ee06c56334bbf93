#pragma once

// Runs the test function that is running now once more, in a child process of
// the test program, for checks that change what a process cannot take back:
// its user, its mounts, its limits. The child runs the same function (and data
// row) and knows itself by InTestChild(); the parent fails or skips as the
// child did.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <functional>

inline constexpr char kTestChildVariable[] = "CORVANA_TEST_CHILD";
inline constexpr char kParentMountsVariable[] = "CORVANA_TEST_PARENT_MOUNTS";

// Which set of mounts this process sees, such as "mnt:[4026531832]".
inline QByteArray OwnMounts() {
  char name[64] = {};
  const ssize_t n = ::readlink("/proc/self/ns/mnt", name, sizeof name - 1);
  return n > 0 ? QByteArray(name, static_cast<int>(n)) : QByteArray();
}

// True in a child started by RunInTestChild.
inline bool InTestChild() { return qEnvironmentVariableIsSet(kTestChildVariable); }

// The value the parent gave the child, such as the directory to work in.
inline QString TestChildValue() { return qEnvironmentVariable(kTestChildVariable); }

struct TTestChild {
  QString Value = QStringLiteral("1");  // what TestChildValue() returns there; not empty
  // A program that starts the test program, with its arguments, such as
  // {"unshare", "-rm"}; empty to start it directly.
  QStringList Wrapper;
  // Runs in the child between fork and exec: only calls that are safe there.
  std::function<void()> BeforeStart;
};

// Starts the child, waits for it, and records the outcome here: a failure
// with the child's output when it failed or died, a skip when it skipped or
// the wrapper could not start it. True when the child passed.
inline bool RunInTestChild(const TTestChild& setup) {
  bool passed = false;
  [&] {
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (!tag.isEmpty()) function += QLatin1Char(':') + tag;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kTestChildVariable, setup.Value);
    environment.insert(kParentMountsVariable, QString::fromLatin1(OwnMounts()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (setup.BeforeStart) child.setChildProcessModifier(setup.BeforeStart);
    QStringList arguments = setup.Wrapper.mid(1);
    arguments << QCoreApplication::applicationFilePath() << function;
    child.start(setup.Wrapper.isEmpty() ? arguments.takeFirst() : setup.Wrapper.first(), arguments);
    QVERIFY2(child.waitForStarted(), qPrintable("cannot start the child: " + child.errorString()));
    QVERIFY2(child.waitForFinished(300000), "the child did not finish");
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable("the child was killed by a signal; its output:\n" + output));
    if (!output.contains(QLatin1String("Start testing of"))) {
      QSKIP(qPrintable("the test program could not be started that way: " + output.trimmed()));
    }
    const QRegularExpressionMatch skipped =
        QRegularExpression(QStringLiteral("^SKIP   : (.*)$"), QRegularExpression::MultilineOption).match(output);
    if (skipped.hasMatch()) QSKIP(qPrintable("in the child: " + skipped.captured(1)));
    QVERIFY2(child.exitCode() == 0, qPrintable("the child failed:\n" + output));
    const QString passLine = QStringLiteral("::%1(%2)\n").arg(QString::fromLatin1(QTest::currentTestFunction()), tag);
    QVERIFY2(
        QRegularExpression("^PASS   : \\S+" + QRegularExpression::escape(passLine), QRegularExpression::MultilineOption)
            .match(output)
            .hasMatch(),
        qPrintable("the child did not pass the test:\n" + output));
    passed = true;
  }();
  return passed;
}

// A child with mounts of its own, private to it, so that nothing it mounts is
// seen outside or outlives it: root unshares them itself, any other user
// through unshare(1) with a user namespace of its own.
inline TTestChild WithPrivateMounts(TTestChild setup) {
  if (::geteuid() != 0) {
    setup.Wrapper = {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                     QStringLiteral("--mount")};
    return setup;
  }
  setup.BeforeStart = [] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      static constexpr char kMessage[] = "cannot make the mounts private\n";
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
      ::_exit(1);
    }
  };
  return setup;
}

// True in a child whose mounts are not those of the parent test.
inline bool HasPrivateMounts() {
  const QByteArray own = OwnMounts();
  return !own.isEmpty() && qEnvironmentVariableIsSet(kParentMountsVariable) &&
         own != qgetenv(kParentMountsVariable);
}
