// corvana-render against the window: for the same settings, the picture it
// writes at the default size equals what "Draw It" paints into the window's
// drawing area, pixel for pixel. The window is the real one, driven by clicks;
// the renderer is run by its command line, and its file read back with Qt.

#include <QImage>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/QtColor.h"
#include "render/Run.h"

// Each row sets up a new window and one run of the renderer from the same values, so a row fails
// when either side rounds, wraps or picks colours differently.
class RenderWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void renderEqualsTheWindowsDrawing_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("l");
    QTest::addColumn<int>("m");
    QTest::addColumn<bool>("remainder");
    QTest::addColumn<bool>("lockOnes");
    QTest::addColumn<bool>("blackZero");
    QTest::addColumn<int>("drawings");  // clicks on "Draw It", the last one compared
    QTest::addColumn<QString>("file");

    QTest::newRow("start-up values, BMP") << 2 << 128 << 1 << 1 << 0 << false << false << true << 1 << "t.bmp";
    QTest::newRow("start-up values, PNG") << 2 << 128 << 1 << 1 << 0 << false << false << true << 1 << "t.png";
    // Single-precision row edges n*h + 10 round differently from n*h here
    // (row 2 ends at 45 below the area's top, not at 46).
    QTest::newRow("row edges that depend on the area's offset (32 rows)")
        << 3 << 32 << 1 << 1 << 0 << true << false << true << 1 << "t.png";
    QTest::newRow("remainder mod 5") << 5 << 40 << 1 << 1 << 0 << true << false << true << 1 << "t.png";
    QTest::newRow("lock ones with M = 1, mod 10") << 10 << 60 << 1 << 1 << 1 << true << true << true << 1 << "t.png";
    QTest::newRow("negative K leaves white cells") << 5 << 30 << -1 << 1 << 0 << true << false << true << 1
                                                   << "t.png";
    // 2147483647 is the largest 32-bit integer, so twice K is already out of range; window and
    // renderer have to wrap to the same remainder.
    QTest::newRow("coefficients that wrap, mod 97")
        << 97 << 80 << 2147483647 << -7 << 123456789 << true << false << true << 1 << "t.png";
    QTest::newRow("cell width exactly 1 (591 rows)") << 2 << 591 << 1 << 1 << 0 << false << false << true << 1
                                                     << "t.png";
    // 1000 rows share 506 pixel lines, about two to a line, so the order in which rows are painted
    // decides what is seen.
    QTest::newRow("one-pixel columns, overlapping rows (1000 rows)")
        << 3 << 1000 << 1 << 1 << 0 << true << false << true << 1 << "t.png";
    QTest::newRow("rows 2 pixels tall (300 rows)") << 2 << 300 << 1 << 1 << 0 << false << false << true << 1
                                                   << "t.png";
    QTest::newRow("modulus 1: the apex in colour 1") << 1 << 20 << 1 << 1 << 0 << false << false << true << 1
                                                     << "t.png";
    QTest::newRow("colour 0 from the random sequence") << 2 << 128 << 1 << 1 << 0 << false << false << false << 1
                                                       << "t.png";
    // The window is clicked three times while the renderer is only told --drawing=3, so the number
    // alone must lead it to the third drawing's colours.
    QTest::newRow("third drawing of a run") << 3 << 100 << 1 << 1 << 0 << true << false << true << 3 << "t.png";
    QTest::newRow("more colours than swatches, second drawing")
        << 30 << 100 << 1 << 1 << 0 << true << false << false << 2 << "t.png";
  }

  void renderEqualsTheWindowsDrawing() {
    QFETCH(int, modulus);
    QFETCH(int, range);
    QFETCH(int, k);
    QFETCH(int, l);
    QFETCH(int, m);
    QFETCH(bool, remainder);
    QFETCH(bool, lockOnes);
    QFETCH(bool, blackZero);
    QFETCH(int, drawings);
    QFETCH(QString, file);

    const auto form = NewWindow();
    form->ModSpinEdit->SetValue(modulus);
    form->RangeSpinEdit->SetValue(range);
    form->kspinedit->SetValue(k);
    form->lspinedit->SetValue(l);
    form->mspinedit->SetValue(m);
    // Clicked only for remainders: the test relies on a new window starting in the divisible mode,
    // which is what --mode=divisible asks of the renderer.
    if (remainder) Click(form->Remainder);
    form->LockOnesCheckBox->setChecked(lockOnes);
    form->Color0CheckBox->setChecked(blackZero);
    for (int i = 0; i < drawings; ++i) Click(form->DrawButton);
    // The canvas is read below, so the last drawing has to be over by now.
    QVERIFY(!form->Drawing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    // No --size is given: the checks below count on the default of 592 by 506. The file name comes
    // last and its ending picks BMP or PNG.
    std::vector<std::string> args = {"--modulus=" + std::to_string(modulus),
                                     "--range=" + std::to_string(range),
                                     "--k=" + std::to_string(k),
                                     "--l=" + std::to_string(l),
                                     "--m=" + std::to_string(m),
                                     "--drawing=" + std::to_string(drawings),
                                     remainder ? "--mode=remainder" : "--mode=divisible",
                                     FsPath(path).string()};
    // Both flags are passed only where a row departs from the renderer's defaults, Lock Ones off
    // and colour 0 black.
    if (lockOnes) args.push_back("--lock-ones");
    if (!blackZero) args.push_back("--no-black-zero");
    std::ostringstream out;
    std::ostringstream err;
    QCOMPARE(RunRender(args, out, err, false), kExitOk);
    QCOMPARE(err.str(), std::string());

    const QImage picture(path);
    // A file Qt cannot read gives a null image of size 0 by 0, which fails here before the loop
    // reads a pixel.
    QCOMPARE(picture.size(), QSize(592, 506));
    int differing = 0;
    QString first;
    for (int y = 0; y < 506; ++y) {
      for (int x = 0; x < 592; ++x) {
        // The drawing area starts at (160, 10) in the window, so picture pixel (0, 0) is held
        // against canvas pixel (160, 10) and the last, (591, 505), against (751, 515).
        if (FromQColor(picture.pixelColor(x, y)) == form->Canvas.Pixel(160 + x, 10 + y)) continue;
        // Every differing pixel is counted, and the first one, topmost and then leftmost, is kept
        // for the message.
        if (differing++ == 0) first = QString("%1, %2").arg(x).arg(y);
      }
    }
    QVERIFY2(differing == 0, qPrintable(QString("%1 pixels differ, the first at %2").arg(differing).arg(first)));
  }
};

CORVANA_WINDOW_TEST_MAIN(RenderWindowTest)

#include "RenderWindowTest.moc"
