// "Save It" as a user meets it: the files it writes, read back and checked
// pixel by pixel, their names, and the failures it shows.

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "files/FileNumber.h"
#include "files/TimeStamp.h"
#include "platform/DirectoryListBox.h"
#include "platform/QtColor.h"

namespace {

// Clicks the window's own buttons and judges the saves by what then lies on disk, so a picture
// passes through the canvas, the BMP file and Qt's BMP reader before its pixels are compared. A
// fresh window and an empty temporary directory stand ready for every test and data row, which
// lets the checks expect an exact list of files. The tests steer a save through the directory set
// in the list box and through the replaceable clock that gives the file its number. Colours are
// compared as TColor, whether they come from the file or from the canvas.
constexpr int kWidth = 593;
constexpr int kHeight = 507;
constexpr double kExampleTime = 37515.25;  // gives "Zor15000.bmp"

// The drawing's first colour in a run (value 1); the apex has it.
constexpr TColor kOneColor = 0x1C96D6;

}  // namespace

class SaveTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls this before each test function and each data row, so no file from an earlier save
  // can push a name on to "-2".
  void init() {
    form = NewWindow();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    form->DirectoryListBox1->SetDirectory(FsPath(dir->path()));
    form->Clock = [] { return kExampleTime; };
  }
  void cleanup() {
    // The window goes first: its list still points into the directory, which QTemporaryDir deletes
    // when it is destroyed.
    form.reset();
    dir.reset();
  }

  void savesTheDefaultDrawingInsideAWhiteFrame() {
    Click(form->DrawButton);
    const TShownMessages shown;
    Click(form->Button1);
    QCOMPARE(shown.Messages(), QStringList());
    QCOMPARE(EntriesOf(dir->path()), QStringList{"Zor15000.bmp"});
    CheckHeader(dir->filePath("Zor15000.bmp"));
    const QImage saved = Load("Zor15000.bmp");
    QVERIFY(!saved.isNull());
    CheckWhiteFrame(saved);
    // Inside the frame, bitmap pixel (1 + i, 1 + j) is window pixel (160 + i, 10 + j).
    for (int j = 0; j < kHeight - 2; ++j) {
      // The frame takes one pixel on each side, so i runs from 0 to 590: bitmap columns 1 to 591
      // against window columns 160 to 750.
      for (int i = 0; i < kWidth - 2; ++i) {
        if (At(saved, 1 + i, 1 + j) != form->Canvas.Pixel(160 + i, 10 + j)) {
          QFAIL(qPrintable(QString("pixel %1, %2 differs").arg(1 + i).arg(1 + j)));
        }
      }
    }
    // The apex, window (453, 10) - (457, 13), is at (294, 1) - (298, 4).
    QCOMPARE(At(saved, 294, 1), kOneColor);
    // Right and bottom edges are exclusive: window (456, 12) is the apex's last pixel, at bitmap
    // (456 - 160 + 1, 12 - 10 + 1) = (297, 3). The two white checks that follow lie one column
    // outside it, left and right.
    QCOMPARE(At(saved, 297, 3), kOneColor);
    QCOMPARE(At(saved, 293, 3), clWhite);
    QCOMPARE(At(saved, 298, 1), clWhite);
    // Row 2's black middle cell, window (453, 17) - (457, 21).
    QCOMPARE(At(saved, 294, 8), clBlack);
    QCOMPARE(At(saved, 297, 11), clBlack);
    // Row 1's left cell starts at window x = 450.
    QCOMPARE(At(saved, 291, 4), kOneColor);
    QCOMPARE(At(saved, 290, 4), clWhite);
  }

  void savingBeforeAnyDrawingGivesTheBackgroundInsideTheFrame() {
    const TColor background = FromQColor(form->palette().color(QPalette::Button));
    // With a white background the frame could not be told from the inside, and the test would
    // prove nothing about either.
    QVERIFY(background != clWhite);
    Click(form->Button1);
    const QImage saved = Load("Zor15000.bmp");
    QVERIFY(!saved.isNull());
    CheckWhiteFrame(saved);
    for (int y = 1; y < kHeight - 1; ++y) {
      for (int x = 1; x < kWidth - 1; ++x) {
        if (At(saved, x, y) != background) QFAIL(qPrintable(QString("pixel %1, %2 is no background").arg(x).arg(y)));
      }
    }
  }

  // The times are sums of powers of two, such as 1/256 = 0.00390625 and 1/1048576, so a double
  // holds them exactly and no rounding of the input can shift the expected number.
  void theClockNamesTheFile_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("name");
    QTest::newRow("six in the morning of day 37515") << 37515.25 << "Zor15000.bmp";
    QTest::newRow("start of the count") << 0.0 << "Zor0.bmp";
    QTest::newRow("no leading zeros") << 100.00390625 << "Zor390.bmp";
    QTest::newRow("last step before midnight of day 99") << 100.0 - 1.0 / 1048576 << "Zor99999.bmp";
  }

  void theClockNamesTheFile() {
    QFETCH(double, t);
    QFETCH(QString, name);
    form->Clock = [t] { return t; };
    Click(form->Button1);
    QCOMPARE(EntriesOf(dir->path()), QStringList{name});
  }

  // Needs a window of its own, because init has already replaced the clock of the shared one. The
  // number may step on during the click, so the one read just before and the one read just after
  // are both accepted.
  void theRealClockIsTheDefault() {
    auto fresh = NewWindow();
    fresh->DirectoryListBox1->SetDirectory(FsPath(dir->path()));
    const int before = FileNumber(LocalTimeStamp());
    Click(fresh->Button1);
    const int after = FileNumber(LocalTimeStamp());
    const QStringList saved = EntriesOf(dir->path());
    QCOMPARE(saved.size(), 1);
    QVERIFY2(saved[0] == QString("Zor%1.bmp").arg(before) || saved[0] == QString("Zor%1.bmp").arg(after),
             qPrintable(saved[0]));
  }

  // The first save is made before drawing so that its content differs from the later ones: had a
  // later save overwritten it, pixel (294, 1) would show the apex colour instead of the
  // background.
  void savesWithTheSameNameKeepEveryPicture() {
    Click(form->Button1);  // the background
    Click(form->DrawButton);
    Click(form->Button1);  // the drawing
    Click(form->Button1);
    // '-' sorts before '.', which puts the numbered names first. The extra parentheses keep the
    // macro from splitting its arguments at the commas inside the braces.
    QCOMPARE(EntriesOf(dir->path()), (QStringList{"Zor15000-2.bmp", "Zor15000-3.bmp", "Zor15000.bmp"}));
    const TColor background = FromQColor(form->palette().color(QPalette::Button));
    QCOMPARE(At(Load("Zor15000.bmp"), 294, 1), background);
    QCOMPARE(At(Load("Zor15000-2.bmp"), 294, 1), kOneColor);
    QCOMPARE(Load("Zor15000-3.bmp"), Load("Zor15000-2.bmp"));
  }

  void savesIntoTheDirectoryOpenedInTheList() {
    QVERIFY(QDir(dir->path()).mkdir("pictures"));
    // The folder was made after init had set this directory, so it is set again before the new
    // entry is looked up.
    form->DirectoryListBox1->SetDirectory(FsPath(dir->path()));
    const QList<QListWidgetItem*> found = form->DirectoryListBox1->findItems("pictures", Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    // visualItemRect answers in viewport coordinates; an entry scrolled out of view would give a
    // point that the clicks below cannot hit.
    form->DirectoryListBox1->scrollToItem(found[0]);
    // A user's double click: QTest's double click alone lacks the first press.
    const QPoint at = form->DirectoryListBox1->visualItemRect(found[0]).center();
    QTest::mouseClick(form->DirectoryListBox1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->DirectoryListBox1->viewport(), Qt::LeftButton, {}, at);
    Click(form->Button1);
    QCOMPARE(EntriesOf(dir->filePath("pictures")), QStringList{"Zor15000.bmp"});
  }

  void aFailedSaveIsShownAndLeavesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("directory vanished") << "vanished";
    QTest::newRow("a file in the directory's place") << "file";
    QTest::newRow("a link to itself in the directory's place") << "loop";
    // A read-only directory, a full disk and others: SaveFaultTest.cpp.
  }

  void aFailedSaveIsShownAndLeavesNothing() {
    QFETCH(QString, how);
    const QString target = dir->filePath("target");
    QVERIFY(QDir(dir->path()).mkdir("target"));
    form->DirectoryListBox1->SetDirectory(FsPath(target));
    // The directory has to exist while it is selected and goes away only afterwards, so the save
    // meets a path that was good when chosen.
    QVERIFY(QDir(target).removeRecursively());
    if (how == "file") {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a directory");
    }
    // The link's target is its own path, so resolving it never ends and the system gives up with
    // an error.
    if (how == "loop") QVERIFY(QFile::link(target, target));
    // Taken after the obstacle is in place, so the later comparison shows just what the failed
    // save added or removed.
    const QStringList before = EntriesOf(dir->path());
    {
      const TShownMessages shown;
      Click(form->Button1);
      QCOMPARE(shown.Messages(), QStringList{"Cannot create file " + target + "/Zor15000.bmp"});
    }
    QCOMPARE(EntriesOf(dir->path()), before);
    // The program goes on: the next save into a usable directory works.
    form->DirectoryListBox1->SetDirectory(FsPath(dir->path()));
    Click(form->Button1);
    // Asks for the name alone, not the exact list, since the file or link called "target" may
    // still lie beside it.
    QVERIFY(EntriesOf(dir->path()).contains("Zor15000.bmp"));
  }

  void savingDuringADrawingHoldsTheRowsPaintedSoFar() {
    bool wasDrawing = false;
    QImage atSave;
    // Registered before the click on "Draw It", because the callback has to run while that click
    // is still drawing. If it ran at another time or not at all, wasDrawing would stay false and
    // fail the test.
    DuringNextEventPass([&] {
      wasDrawing = form->Drawing;
      // A deep copy, taken just before the save: the canvas itself goes on changing as the
      // remaining rows are painted.
      atSave = form->Canvas.Image().copy();
      Click(form->Button1);
    });
    Click(form->DrawButton);
    QVERIFY(wasDrawing);
    const QImage saved = Load("Zor15000.bmp");
    QVERIFY(!saved.isNull());
    CheckWhiteFrame(saved);
    for (int j = 0; j < kHeight - 2; ++j) {
      for (int i = 0; i < kWidth - 2; ++i) {
        if (At(saved, 1 + i, 1 + j) != FromQColor(atSave.pixelColor(160 + i, 10 + j))) {
          QFAIL(qPrintable(QString("pixel %1, %2 differs from the window at the save").arg(1 + i).arg(1 + j)));
        }
      }
    }
    // The apex was painted; the last row, 127, all odd, at window y 508 - 511,
    // was not yet.
    QCOMPARE(At(saved, 294, 1), kOneColor);
    // The same spot seen twice: window (300, 510) is bitmap (300 - 160 + 1, 510 - 10 + 1) = (141,
    // 501). It is coloured once the drawing has ended but still white in the file, so the save did
    // happen in between.
    QCOMPARE(form->Canvas.Pixel(300, 510), form->Colors[1]);
    QCOMPARE(At(saved, 141, 501), clWhite);
  }

 private:
  std::unique_ptr<TForm1> form;
  std::unique_ptr<QTemporaryDir> dir;

  // Gives a null image when the file is missing or cannot be read as a BMP.
  QImage Load(const QString& name) const { return QImage(dir->filePath(name), "BMP"); }

  static TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

  // Returns void because the QtTest macros leave a failing function with a plain return. The size
  // is compared first, so the pixel reads below stay within the image.
  static void CheckWhiteFrame(const QImage& image) {
    QCOMPARE(image.size(), QSize(kWidth, kHeight));
    for (int x = 0; x < kWidth; ++x) {
      QCOMPARE(At(image, x, 0), clWhite);
      QCOMPARE(At(image, x, kHeight - 1), clWhite);
    }
    for (int y = 0; y < kHeight; ++y) {
      QCOMPARE(At(image, 0, y), clWhite);
      QCOMPARE(At(image, kWidth - 1, y), clWhite);
    }
  }

  // A 24-bit bottom-up BMP with a BITMAPINFOHEADER and rows padded to 1780 bytes.
  static void CheckHeader(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // Puts a little-endian number together byte by byte, whatever the host's byte order; the
    // quint8 casts stop a signed char from spreading its sign bit. The width 593 is 0x251, stored
    // as 51 02 00 00.
    const auto u32 = [&](int at) {
      return static_cast<quint32>(static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8 |
                                  static_cast<quint8>(b[at + 2]) << 16 | static_cast<quint8>(b[at + 3]) << 24);
    };
    // A row is 593 * 3 = 1779 bytes, padded to a multiple of four: 1780. With 14 + 40 bytes of
    // headers the file has 54 + 902460 = 902514 bytes. This check also comes before the reads at
    // fixed offsets, which need the headers to be there.
    QCOMPARE(b.size(), 54 + 1780 * kHeight);
    QCOMPARE(b.left(2), QByteArray("BM"));
    QCOMPARE(u32(2), quint32(b.size()));
    QCOMPARE(u32(10), 54U);
    QCOMPARE(u32(14), 40U);
    QCOMPARE(u32(18), quint32(kWidth));
    QCOMPARE(u32(22), quint32(kHeight));  // positive: bottom-up
    // The bit count is a 16-bit field, so the mask drops the upper half, which already belongs to
    // the compression field at offset 30.
    QCOMPARE(u32(28) & 0xFFFF, 24U);
    QCOMPARE(u32(30), 0U);
  }
};

CORVANA_WINDOW_TEST_MAIN(SaveTest)
#include "SaveTest.moc"
