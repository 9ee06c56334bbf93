// "Save It" when the system refuses the picture: a full disk, no file left to
// create, a read-only file system or directory, a file size limit. Each save
// shows "Cannot create file " with the path it meant to write, replaces no
// earlier picture and leaves nothing behind, and the program goes on. The
// checks that need their own mounts, user or limits run in a child process.

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Nobody.h"
#include "tests/support/OwnFileSystem.h"
#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "files/NewFile.h"
#include "platform/DirectoryListBox.h"

namespace {

constexpr double kExampleTime = 37515.25;  // gives "Zor15000.bmp"
constexpr qint64 kPictureBytes = 54 + 1780 * 507;
constexpr rlim_t kFileSizeLimit = 100000;  // far below a picture

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why writing a picture's worth of bytes into directory fails, as the system
// says it; empty when it does not fail.
QString ReasonOfFailedSave(const QString& directory) {
  const std::vector<std::uint8_t> picture(static_cast<std::size_t>(kPictureBytes), 0x5A);
  try {
    WriteNewFile(FsPath(directory), "Zor15000", ".bmp", picture);
  } catch (const TFileCreateError& e) {
    return QString::fromStdString(e.ReasonText());
  }
  return QString();
}

}  // namespace

class SaveFaultTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    form->Clock = [] { return kExampleTime; };
    if (InTestChild()) {
      place = TestChildValue();  // the parent's directory
      return;
    }
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    place = dir->path();
  }
  void cleanup() {
    disk.reset();
    form.reset();
    if (!InTestChild() && dir) {
      ::chmod(QFile::encodeName(place + "/target").constData(), 0755);
      dir.reset();
    }
  }

  void aSaveTheSystemRefusesIsShownAndReplacesNothing_data() {
    QTest::addColumn<QByteArray>("mount");  // tmpfs options; empty: no file system of its own
    QTest::addColumn<bool>("readOnlyMount");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::addColumn<bool>("earlier");  // a picture saved first, under the same name
    QTest::addColumn<QString>("reason");  // what the failure says went wrong
    const QString full = "No space left on device";
    QTest::newRow("full disk") << QByteArray("size=200k") << false << false << false << full;
    QTest::newRow("disk full after an earlier picture")
        << QByteArray("size=1200k") << false << false << true << full;
    QTest::newRow("no file left to create") << QByteArray("size=4m,nr_inodes=1") << false << false << false << full;
    QTest::newRow("no file left after an earlier picture")
        << QByteArray("size=4m,nr_inodes=2") << false << false << true << full;
    QTest::newRow("read-only file system")
        << QByteArray("size=4m") << true << false << false << QString("Read-only file system");
    QTest::newRow("read-only directory") << QByteArray() << false << true << false << QString("Permission denied");
    QTest::newRow("read-only directory with an earlier picture")
        << QByteArray() << false << true << true << QString("Permission denied");
  }

  void aSaveTheSystemRefusesIsShownAndReplacesNothing() {
    QFETCH(QByteArray, mount);
    QFETCH(bool, readOnlyMount);
    QFETCH(bool, readOnlyDirectory);
    QFETCH(bool, earlier);
    QFETCH(QString, reason);
    const QString target = place + "/target";
    // Root writes into read-only directories: that check runs as nobody.
    const bool asNobody = readOnlyDirectory && RunAsRoot();
    if (!InTestChild()) {
      QVERIFY(QDir(place).mkdir("target"));
      if (asNobody)
        QVERIFY(GiveToNobody(QFile::encodeName(target).constData(), QFile::encodeName(place).constData(), 0755));
      if (!mount.isEmpty() || asNobody) {
        const TTestChild child{place, {}, {}};
        // Seen from here afterwards, past a mount that was the child's alone.
        if (RunInTestChild(mount.isEmpty() ? child : WithPrivateMounts(child))) {
          CheckTarget(target, mount.isEmpty() && earlier);
        }
        return;
      }
    }

    if (!mount.isEmpty()) {
      // Mount nothing where the rest of the system would see it.
      if (!HasPrivateMounts()) QSKIP("this process has no mounts of its own");
      disk.emplace(target, mount, readOnlyMount);
      if (!disk->Mounted()) QSKIP(qPrintable("cannot mount a tmpfs of its own: " + disk->Error()));
    }
    form->DirectoryListBox1->SetDirectory(FsPath(target));
    QByteArray earlierPicture;
    if (earlier) {
      const TShownMessages shown;
      Click(form->Button1);
      QCOMPARE(shown.Messages(), QStringList());
      earlierPicture = ContentOf(target + "/Zor15000.bmp");
      QCOMPARE(earlierPicture.size(), kPictureBytes);
    }
    if (readOnlyDirectory) {
      QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0555), 0);
      if (asNobody) QVERIFY2(BecomeNobody(), "cannot become nobody");
    }

    {
      const TShownMessages shown;
      Click(form->Button1);
      const QString meant = earlier ? "Zor15000-2.bmp" : "Zor15000.bmp";
      QCOMPARE(shown.Messages(), QStringList{"Cannot create file " + target + "/" + meant});
    }
    QCOMPARE(ReasonOfFailedSave(target), reason);
    CheckTarget(target, earlier);
    if (earlier) QCOMPARE(ContentOf(target + "/Zor15000.bmp"), earlierPicture);

    // The program goes on: the window still works and saves once there is room.
    Click(form->DrawButton);
    if (disk && !readOnlyMount && earlier) {
      QVERIFY(QFile::remove(target + "/Zor15000.bmp"));
      const TShownMessages shown;
      Click(form->Button1);
      QCOMPARE(shown.Messages(), QStringList());
      CheckTarget(target, true);
    }
  }

  // Without SIGXFSZ ignored, a write beyond the file size limit of the shell
  // (ulimit -f) would kill the program instead of failing.
  void aSaveBeyondTheFileSizeLimitIsShown() {
    if (!InTestChild()) {
      const TTestChild child{place, {}, [] {
                               struct rlimit limit {};
                               ::getrlimit(RLIMIT_FSIZE, &limit);
                               limit.rlim_cur = kFileSizeLimit;
                               ::setrlimit(RLIMIT_FSIZE, &limit);
                             }};
      if (RunInTestChild(child)) QCOMPARE(EntriesOf(place), QStringList());
      return;
    }
    struct rlimit limit {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    QCOMPARE(limit.rlim_cur, kFileSizeLimit);
    form->DirectoryListBox1->SetDirectory(FsPath(place));
    const TShownMessages shown;
    Click(form->Button1);
    QCOMPARE(shown.Messages(), QStringList{"Cannot create file " + place + "/Zor15000.bmp"});
    QCOMPARE(ReasonOfFailedSave(place), QString("File too large"));
    QCOMPARE(EntriesOf(place), QStringList());
  }

 private:
  std::unique_ptr<TForm1> form;
  std::unique_ptr<QTemporaryDir> dir;
  std::optional<TOwnFileSystem> disk;
  QString place;  // the directory to work in, shared with a child

  // The target holds the earlier picture, if there was one, and nothing else:
  // no partial file, no temporary one.
  static void CheckTarget(const QString& target, bool earlier) {
    QCOMPARE(EntriesOf(target), earlier ? QStringList{"Zor15000.bmp"} : QStringList());
    if (earlier) QCOMPARE(QFileInfo(target + "/Zor15000.bmp").size(), kPictureBytes);
  }
};

CORVANA_WINDOW_TEST_MAIN(SaveFaultTest)
#include "SaveFaultTest.moc"
