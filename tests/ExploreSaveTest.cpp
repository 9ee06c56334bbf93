// "Save view" in the explorer, driven through the real window offscreen: the
// saved picture frames the middle of the view on screen (at its scale, or
// fitted), is painted and written on a thread of its own with progress and
// Cancel, and goes through the project's own file writing: a failure says
// what failed and why, a symbolic link is replaced and not followed, and
// nothing is left behind. The checks that need mounts of their own run in a
// child process.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "ChildProcess.h"
#include "ExploreTestWindow.h"
#include "FileSizeLimit.h"
#include "OwnFileSystem.h"
#include "ViewMiddle.h"
#include "WindowFiles.h"
#include "ExploreTestMain.h"
#include "explore/ExploreWindow.h"
#include "explore/SaveJob.h"
#include "picture/ViewLocation.h"
#include "platform/QtColor.h"

namespace {

constexpr int kWaitMs = 60000;
// A view of one cell a pixel at row 10^12 under 10000, at the window's size.
const QString kCellPerPixelAt10To12 =
    QStringLiteral("corvana:m=10000;mode=remainder;top=1000000000000;left=-300;scale=1/1;size=592x506");

bool WaitForFrame(TExploreWindow& w) { return WaitForFrame(w, kWaitMs); }

bool WaitForSave(TExploreWindow& w) {
  return QTest::qWaitFor([&] { return w.SaveInWork() == nullptr; }, kWaitMs);
}

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// a x <= b y, ratios.
bool AtMost(TRatio a, std::uint64_t x, TRatio b, std::uint64_t y) {
  return static_cast<i128>(a.Num) * x * b.Den <= static_cast<i128>(b.Num) * y * a.Den;
}

}  // namespace

class ExploreSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (InTestChild()) {
      place = TestChildValue();
      return;
    }
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    place = dir->path();
  }
  void cleanup() {
    disk.reset();
    dir.reset();
  }

  // The saved picture's view, read back from its location, has the middle of
  // the view on screen (to the nearest row and half cell) and, by default,
  // its scales; fitted, the scales change by one factor so that the region
  // on screen just fits. Near the apex the picture begins at row 0.
  void savedPictureFramesTheMiddleOfTheView_data() {
    QTest::addColumn<QString>("location");  // empty: the start
    QTest::addColumn<QString>("row");       // a "Go to" first, unless empty
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fit");
    QTest::newRow("the start at 1920x1080") << QString() << QString() << 1920 << 1080 << false;
    QTest::newRow("row 10^12 at 1920x1080") << QString() << "1e12" << 1920 << 1080 << false;
    QTest::newRow("row 10^12, smaller") << QString() << "1e12" << 301 << 199 << false;
    QTest::newRow("magnified 8 times at row 10^15")
        << "corvana:m=10000;mode=remainder;top=1000000000000000;left=-37;scale=1/8;size=592x506" << QString() << 1001
        << 777 << false;
    QTest::newRow("cells not square")
        << "corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506" << QString()
        << 1280 << 720 << false;
    QTest::newRow("fitted, twice the size") << QString() << "1e12" << 2 * kWidth << 2 * kHeight << true;
    QTest::newRow("fitted, wider") << QString() << "1e12" << 1920 << 600 << true;
    QTest::newRow("fitted, taller") << QString() << "1e12" << 600 << 1000 << true;
    QTest::newRow("fitted, cells not square")
        << "corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506" << QString()
        << 1280 << 720 << true;
  }

  void savedPictureFramesTheMiddleOfTheView() {
    QFETCH(QString, location);
    QFETCH(QString, row);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fit);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(10000);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TExploreColoring::Residue));
    QString error;
    if (!location.isEmpty()) QVERIFY2(w->OpenLocation(location, error), qPrintable(error));
    if (!row.isEmpty()) QVERIFY(w->GoTo(row, QString()));
    const TTriangleView shown = w->Canvas()->View().View();
    const QString path = place + "/view.png";
    QVERIFY(w->SaveView(path, width, height, fit ? TSaveFraming::FitRegion : TSaveFraming::SameScale));
    QVERIFY(WaitForSave(*w));
    QVERIFY2(w->SaveStatus()->text().startsWith(QStringLiteral("Saved ")), qPrintable(w->SaveStatus()->text()));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(width, height));
    const QString text = saved.text(QStringLiteral("Corvana location"));
    QCOMPARE(QApplication::clipboard()->text(), text);
    const TTriangleView v = ParseLocation(text.toStdString()).View;
    QCOMPARE(v.Width(), width);
    QCOMPARE(v.Height(), height);

    QVERIFY2(WithinHalf(UMiddle2(v), UMiddle2(shown)), "the middle across moved");
    // The top row the middle asks for, when it lies above row 0: the picture begins at row 0.
    const TTwiceMiddle middle = RowMiddle2(shown);
    const TRatio s = v.RowsPerPixel();
    const bool aboveTheApex = middle.Num * s.Den < static_cast<i128>(height) * s.Num * middle.Den;
    if (aboveTheApex) {
      QCOMPARE(v.TopRow(), quint64(0));
    } else {
      QVERIFY2(WithinHalf(RowMiddle2(v), middle), "the middle down moved");
    }
    if (!fit) {
      QCOMPARE(v.RowsPerPixel(), shown.RowsPerPixel());
      QCOMPARE(v.UPerPixel(), shown.UPerPixel());
      return;
    }
    // Fitted: the region on screen fits, just, the cells' aspect kept.
    const TRatio s0 = shown.RowsPerPixel(), u0 = shown.UPerPixel(), u = v.UPerPixel();
    const auto h0 = static_cast<std::uint64_t>(kHeight), w0 = static_cast<std::uint64_t>(kWidth);
    const auto h = static_cast<std::uint64_t>(height), wi = static_cast<std::uint64_t>(width);
    QVERIFY2(AtMost(s0, h0, s, h) && AtMost(u0, w0, u, wi), "the region on screen does not fit");
    const bool byWidth = w0 * h >= h0 * wi;
    QVERIFY2(byWidth ? AtMost(u, wi, u0, w0) : AtMost(s, h, s0, h0), "the region on screen does not fill the picture");
    QCOMPARE(static_cast<i128>(s.Num) * u.Den * s0.Den * u0.Num, static_cast<i128>(u.Num) * s.Den * s0.Num * u0.Den);
  }

  // At one cell a pixel, a larger picture at the same scale holds the
  // picture on screen pixel for pixel in its middle, and a smaller one the
  // middle of it.
  void theViewOnScreenIsTheMiddleOfTheSavedPicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("larger, 1920x1080") << 1920 << 1080;
    QTest::newRow("smaller, 300x200") << 300 << 200;
  }

  void theViewOnScreenIsTheMiddleOfTheSavedPicture() {
    QFETCH(int, width);
    QFETCH(int, height);
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(kCellPerPixelAt10To12, error), qPrintable(error));
    QVERIFY(WaitForFrame(*w));
    const QImage shown = w->Canvas()->Picture();
    const QString path = place + "/view.png";
    QVERIFY(w->SaveView(path, width, height));
    QVERIFY(WaitForSave(*w));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(width, height));
    // Both differences are even: the offset is whole.
    const int dx = (width - kWidth) / 2, dy = (height - kHeight) / 2;
    for (int y = std::max(0, -dy); y < std::min(kHeight, height - dy); ++y) {
      for (int x = std::max(0, -dx); x < std::min(kWidth, width - dx); ++x) {
        if ((saved.pixel(x + dx, y + dy) & 0xFFFFFFU) != (shown.pixel(x, y) & 0xFFFFFFU)) {
          QFAIL(qPrintable(QStringLiteral("screen pixel (%1, %2) is not at (%3, %4)").arg(x).arg(y).arg(x + dx).arg(y + dy)));
        }
      }
    }
  }

  // Saved at the size of the view, the picture is the one on screen, pixel
  // for pixel, in every colouring the window paints itself (the valuations)
  // and for a rule computed row by row.
  void aPictureOfTheViewsSizeIsThePictureOnScreen_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<QString>("prime");
    QTest::addColumn<QString>("row");
    QTest::newRow("valuation of 2 mod 12 at row 2^40") << 12 << 1 << 0 << 2 << "2" << "2^40";
    QTest::newRow("valuation of 3 mod 12 at row 10^18") << 12 << 1 << 0 << 2 << "3" << "10^18";
    QTest::newRow("valuation of 2 mod 12, row by row") << 12 << 2 << 1 << 2 << "2" << "300";
    QTest::newRow("remainders mod 7, row by row") << 7 << 2 << 1 << 1 << "" << "300";
  }

  void aPictureOfTheViewsSizeIsThePictureOnScreen() {
    QFETCH(int, modulus);
    QFETCH(int, K);
    QFETCH(int, M);
    QFETCH(int, coloring);
    QFETCH(QString, prime);
    QFETCH(QString, row);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(modulus);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(K);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(M);
    w->ColoringBox()->setCurrentIndex(coloring);
    if (!prime.isEmpty()) w->PrimeBox()->setCurrentIndex(w->PrimeBox()->findText(prime));
    QVERIFY(w->GoTo(row, QString()));
    QVERIFY(WaitForFrame(*w));
    const QString path = place + "/view.png";
    QVERIFY(w->SaveView(path, kWidth, kHeight));
    QVERIFY(WaitForSave(*w));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(kWidth, kHeight));
    const QImage shown = w->Canvas()->Picture();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if ((saved.pixel(x, y) & 0xFFFFFFU) != (shown.pixel(x, y) & 0xFFFFFFU)) {
          QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
        }
      }
    }
  }

  // The start saved at the default size: the apex at the top, as far from
  // the middle as on screen (to within a pixel, a half cell there being two).
  void theStartSavedHasTheApexInTheMiddle() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    const QString path = place + "/view.png";
    QVERIFY(w->SaveView(path, 1920, 1080));
    QVERIFY(WaitForSave(*w));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(1920, 1080));
    // Twice the apex's offset from the middle of line 0, in pixels.
    const auto apexOffset2 = [](const QImage& image) {
      int first = -1, last = -1;
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, 0) & 0xFFFFFFU) == 0xFFFFFFU) continue;
        if (first < 0) first = x;
        last = x;
      }
      return first < 0 ? 1 << 30 : first + last + 1 - image.width();
    };
    const int onScreen = apexOffset2(w->Canvas()->Picture());
    QVERIFY2(std::abs(onScreen) <= 2, "the apex is not at the middle on screen");
    const int inPicture = apexOffset2(saved);
    QVERIFY2(std::abs(inPicture - onScreen) <= 2,
             qPrintable(QStringLiteral("the apex is %1 half pixels off the middle, on screen %2").arg(inPicture).arg(onScreen)));
  }

  // The panel's button asks for a file name and saves at the size the panel
  // gives, fitted when "Fit the view's region" is ticked: twice the size,
  // half the scale, the same region.
  void theSaveButtonSavesAtThePanelsSizeFittedWhenTicked_data() {
    QTest::addColumn<bool>("fit");
    QTest::newRow("the same scale") << false;
    QTest::newRow("fitted") << true;
  }

  void theSaveButtonSavesAtThePanelsSizeFittedWhenTicked() {
    QFETCH(bool, fit);
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(kCellPerPixelAt10To12, error), qPrintable(error));
    w->findChild<QSpinBox*>(QStringLiteral("saveWidth"))->setValue(2 * kWidth);
    w->findChild<QSpinBox*>(QStringLiteral("saveHeight"))->setValue(2 * kHeight);
    if (fit) QTest::mouseClick(w->SaveFitBox(), Qt::LeftButton, {}, QPoint(8, w->SaveFitBox()->height() / 2));
    QCOMPARE(w->SaveFitBox()->isChecked(), fit);
    const QString path = place + "/button.png";
    // The file dialog runs its own loop: fill it in from there.
    bool answered = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      // selectFile leaves the name field alone while it has the focus, as it
      // may in a second dialog: type the name as a user would.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr) return;
      name->setText(path);
      if (dialog->selectedFiles().value(0) != path) return;
      answered = true;
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as its Save button
    });
    answer.start(10);
    QPushButton* save = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Save view...")) save = b;
    }
    QVERIFY(save != nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(answered);
    QVERIFY(w->SaveInWork() != nullptr);
    QVERIFY(!save->isEnabled());
    QVERIFY(WaitForSave(*w));
    QVERIFY(save->isEnabled());
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(2 * kWidth, 2 * kHeight));
    const TTriangleView v = ParseLocation(saved.text(QStringLiteral("Corvana location")).toStdString()).View;
    QCOMPARE(v.RowsPerPixel(), fit ? (TRatio{1, 2}) : (TRatio{1, 1}));
    QCOMPARE(v.UPerPixel(), fit ? (TRatio{1, 1}) : (TRatio{2, 1}));
  }

  // A modulus still being typed when the save is asked for is the picture's:
  // the location and the colours saved are those of the modulus shown.
  void aModulusBeingTypedIsThePicturesModulus() {
    auto w = NewWindow();
    w->ModulusEdit()->setFocus();
    w->ModulusEdit()->selectAll();
    QTest::keyClicks(w->ModulusEdit(), QStringLiteral("7"));
    const QString path = place + "/typed.png";
    QVERIFY(w->SaveView(path, 64, 48));
    QVERIFY(WaitForSave(*w));
    const QImage saved(path);
    QCOMPARE(ParseLocation(saved.text(QStringLiteral("Corvana location")).toStdString()).Recipe.Rule.Modulus, 7);
  }

  // A symbolic link in the way is replaced by the picture; the file it
  // points to keeps its bytes.
  void aLinkIsReplacedNotFollowed() {
    const QString earlier = place + "/earlier.png";
    const QString link = place + "/view.png";
    {
      QFile f(earlier);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("an earlier picture");
    }
    QVERIFY(QFile::link(earlier, link));
    auto w = NewWindow();
    QVERIFY(w->SaveView(link, 64, 48));
    QVERIFY(WaitForSave(*w));
    QVERIFY2(w->SaveStatus()->text().startsWith(QStringLiteral("Saved ")), qPrintable(w->SaveStatus()->text()));
    QCOMPARE(ContentOf(earlier), QByteArray("an earlier picture"));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(QImage(link).size(), QSize(64, 48));
    QCOMPARE(EntriesOf(place), (QStringList{"earlier.png", "view.png"}));
  }

  // A save the system refuses says what failed and the system's reason, in
  // the message box and beside the button, leaves nothing behind, and an
  // earlier picture of that name keeps its bytes.
  void aRefusedSaveSaysWhyAndLeavesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("beyond the file size limit") << "limit" << "File too large";
    QTest::newRow("full disk") << "disk" << "No space left on device";
    QTest::newRow("no such folder") << "folder" << "No such file or directory";
  }

  void aRefusedSaveSaysWhyAndLeavesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString target = place + "/target";
    if (!InTestChild()) {
      if (fault != "folder") QVERIFY(QDir(place).mkdir("target"));
      if (fault == "disk") {
        if (RunInTestChild(WithPrivateMounts(TTestChild{place, {}, {}}))) {
          QCOMPARE(EntriesOf(target), QStringList());
        }
        return;
      }
    } else {
      if (!HasPrivateMounts()) QSKIP("this process has no mounts of its own");
      disk.emplace(target, QByteArray("size=20k"));
      if (!disk->Mounted()) QSKIP(qPrintable("cannot mount a tmpfs of its own: " + disk->Error()));
    }
    auto w = NewWindow();
    QString error;
    // A cell a pixel in 9973 colours: megabytes of PNG.
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=9973;mode=remainder;top=123456789;left=-500;"
                                            "scale=1/1;size=592x506"),
                             error),
             qPrintable(error));
    std::optional<TFileSizeLimit> limit;
    if (fault == "limit") limit.emplace(20000);  // far below the picture (about 70 kB)
    const QString path = target + "/view.png";
    const TShownMessages shown;
    QVERIFY(w->SaveView(path, 1024, 768));
    QVERIFY(WaitForSave(*w));
    limit.reset();
    QCOMPARE(shown.Messages(), QStringList{"Cannot create file " + path});
    QCOMPARE(w->SaveStatus()->text(), "Not saved: Cannot create file " + path + ": " + reason);
    if (fault != "folder") QCOMPARE(EntriesOf(target), QStringList());
    // The window goes on, and saves where it can.
    QVERIFY(w->SaveView(place + "/next.png", 64, 48));
    QVERIFY(WaitForSave(*w));
    QVERIFY2(w->SaveStatus()->text().startsWith(QStringLiteral("Saved ")), qPrintable(w->SaveStatus()->text()));
  }

  // A long save runs beside the window, which goes on meanwhile: its
  // progress shows, a second save waits for it, and Cancel ends it with
  // nothing written.
  void aLongSaveGoesOnBesideTheWindowAndCancels() {
    auto w = NewWindow();
    w->SetMaxRowByRow(10);  // the window's own picture quick; the save computes its rows itself
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(2);
    w->findChild<QSpinBox*>(QStringLiteral("L"))->setValue(3);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(1);  // no closed form: row by row from row 0
    w->ModulusEdit()->setValue(7);
    QVERIFY(w->GoTo(QStringLiteral("2000000"), QString()));
    const QString path = place + "/deep.png";
    QVERIFY(w->SaveView(path, 800, 600));
    // Two million rows take many seconds even on many cores: it is in work
    // now, and the window is not.
    QVERIFY(w->SaveInWork() != nullptr);
    QProgressDialog* progress = w->SaveProgress();
    QVERIFY(progress != nullptr);
    QVERIFY(QTest::qWaitFor([&] { return progress->isVisible(); }, kWaitMs));
    QVERIFY2(progress->labelText().contains(QStringLiteral("painting 800x600 pixels")), qPrintable(progress->labelText()));
    QVERIFY(!w->SaveView(place + "/other.png", 64, 48));
    QVERIFY2(w->SaveStatus()->text().contains(QStringLiteral("is being saved")), qPrintable(w->SaveStatus()->text()));
    QVERIFY(w->GoTo(QStringLiteral("5"), QString()));
    QVERIFY(WaitForFrame(*w));
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(WaitForSave(*w));
    QVERIFY(w->SaveProgress() == nullptr);
    QCOMPARE(w->SaveStatus()->text(), "Save of " + path + " cancelled: nothing was written");
    QCOMPARE(EntriesOf(place), QStringList());
  }

  // Closing the window in the middle of a save stops it and leaves nothing.
  void closingTheWindowEndsASaveInWork() {
    auto w = NewWindow();
    w->SetMaxRowByRow(10);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(2);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(1);
    QVERIFY(w->GoTo(QStringLiteral("2000000"), QString()));
    QVERIFY(w->SaveView(place + "/deep.png", 800, 600));
    QVERIFY(w->SaveInWork() != nullptr);
    w.reset();
    QCOMPARE(EntriesOf(place), QStringList());
  }

 private:
  std::unique_ptr<QTemporaryDir> dir;
  std::optional<TOwnFileSystem> disk;
  QString place;  // the directory to work in, shared with a child
};

CORVANA_EXPLORE_TEST_MAIN(ExploreSaveTest)
#include "ExploreSaveTest.moc"
