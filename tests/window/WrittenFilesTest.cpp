// The program writes no file but the pictures the user saves: a whole session
// (draw, shuffle, a colour picked in the real dialog, one save, close) runs in
// a child process whose home, configuration, cache, data, runtime and
// temporary folders and working directory all lie in one fresh folder; after
// it, the one new file anywhere in that folder is the picture.

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/support/ProgramSession.h"
#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "platform/Application.h"
#include "platform/DirectoryListBox.h"
#include "platform/QtColor.h"

namespace {

constexpr char kSessionArgument[] = "--user-session";

// The folders a session may be pointed at, each by its environment variable.
constexpr const char* kFolders[][2] = {
    {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"},
    {"TMPDIR", "tmp"},
};

// The program's start-up with a user who draws, shuffles, picks a colour for
// swatch 3 in the real dialog (adding a custom colour on the way), draws
// again, saves once and closes the window.
// Prints the directory it saved into and the colour swatch 3 took.
int RunSession() {
  TForm1 form;
  Form1 = &form;
  form.show();
  QTimer::singleShot(0, &form, [&] {
    Click(form.DrawButton);
    Click(form.ShuffleButton);
    {
      const TDialogWatcher watcher([](QColorDialog* dialog) {
        QColorDialog::setCustomColor(0, ToQColor(0x563412));  // Qt would keep these in a settings file
        dialog->setCurrentColor(ToQColor(0x0000FF));
        dialog->accept();
      });
      QTest::mouseClick(form.Swatches[3], Qt::LeftButton);
    }
    Click(form.DrawButton);
    Click(form.Button1);
    std::printf("directory=%s\nswatch3=%06X\n", form.DirectoryListBox1->Directory().c_str(),
                static_cast<unsigned>(form.Swatches[3]->Color()));
    std::fflush(stdout);
    form.close();
  });
  return TApplication::exec();
}

}  // namespace

class WrittenFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void aSessionLeavesOnlyTheSavedPicture() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [variable, folder] : kFolders) {
      QVERIFY(QDir(root.path()).mkdir(folder));
      env.insert(variable, root.filePath(folder));
    }
    QVERIFY(QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    env.remove("XDG_CONFIG_DIRS");
    env.remove("XDG_DATA_DIRS");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QMap<QString, QByteArray> before = Tree(root.path());

    QProcess session;
    session.setProcessEnvironment(env);
    session.setWorkingDirectory(root.path());
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(QCoreApplication::applicationFilePath(), {kSessionArgument});
    QVERIFY(session.waitForFinished(120000));
    QCOMPARE(session.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(session.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], QString("swatch3=0000FF"));  // the dialog did confirm
    QVERIFY(lines[0].startsWith("directory="));
    const QString directory = QDir(root.path()).relativeFilePath(lines[0].mid(10));
    QCOMPARE(directory, QString("home"));  // the list starts in the home folder here

    QMap<QString, QByteArray> after = Tree(root.path());
    QStringList added;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
      if (!before.contains(it.key())) added << it.key();
    }
    QVERIFY2(added.size() == 1, qPrintable("new entries: " + added.join(' ')));
    QVERIFY2(QRegularExpression("^home/Zor[0-9]{1,5}\\.bmp$").match(added[0]).hasMatch(), qPrintable(added[0]));
    QImage picture;
    QVERIFY(picture.loadFromData(after.take(added[0]), "BMP"));
    QCOMPARE(picture.size(), QSize(593, 507));
    QCOMPARE(after, before);  // and nothing that was there changed
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  if (argc == 2 && qstrcmp(argv[1], kSessionArgument) == 0) return RunSession();
  WrittenFilesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WrittenFilesTest.moc"
