// The window on a high-density screen (two device pixels per pixel): the
// layout stays in device-independent pixels, the screen shows the picture
// scaled up, and "Save It" still writes exactly 593 x 507 pixels, copied from
// the picture as painted, not from the scaled screen.

#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "platform/DirectoryListBox.h"
#include "platform/QtColor.h"

namespace {

constexpr double kScale = 2.0;
constexpr TColor kOneColor = 0x1C96D6;  // colour 1 of the first drawing of a run

TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

}  // namespace

class HighDensityTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  void cleanup() { form.reset(); }

  void theScreenHasTwoDevicePixelsPerPixel() {
    QCOMPARE(form->devicePixelRatioF(), kScale);
    QCOMPARE(form->frameGeometry().size(), QSize(800, 600));
  }

  void controlsKeepTheirGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("ModSpinEdit") << "ModSpinEdit" << QRect(8, 24, 41, 22);
    QTest::newRow("RangeSpinEdit") << "RangeSpinEdit" << QRect(56, 24, 57, 22);
    QTest::newRow("ModeBox") << "ModeBox" << QRect(8, 56, 105, 65);
    QTest::newRow("Remainder") << "Remainder" << QRect(8, 40, 81, 17);
    QTest::newRow("ColorPanel") << "ColorPanel" << QRect(8, 126, 105, 131);
    QTest::newRow("last swatch") << "Swatch23" << QRect(87, 53, 16, 16);
    QTest::newRow("ShuffleButton") << "ShuffleButton" << QRect(5, 72, 92, 17);
    QTest::newRow("DrawButton") << "DrawButton" << QRect(8, 264, 49, 25);
    QTest::newRow("Button1") << "Button1" << QRect(64, 264, 49, 25);
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(8, 296, 105, 153);
    QTest::newRow("mspinedit") << "mspinedit" << QRect(24, 96, 65, 22);
    QTest::newRow("LockOnesCheckBox") << "LockOnesCheckBox" << QRect(8, 120, 89, 17);
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1" << QRect(8, 472, 105, 97);
  }

  void controlsKeepTheirGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QWidget* w = Control(name);
    QVERIFY2(w != nullptr, qPrintable(name));
    QCOMPARE(w->geometry(), rect);
  }

  void theScreenShowsThePictureScaledUp() {
    Click(form->DrawButton);
    QCOMPARE(form->Canvas.Image().size(), QSize(800, 600));
    QCOMPARE(form->Canvas.Image().devicePixelRatio(), 1.0);
    const QImage screen = form->grab().toImage();
    QCOMPARE(screen.size(), form->size() * 2);
    // Pixel (x, y) covers device pixels 2x ... 2x+1, 2y ... 2y+1. The apex is
    // (453, 10) - (457, 13); row 2's middle cell (453, 17) - (457, 21) is black.
    for (const QPoint& p : {QPoint(453, 10), QPoint(456, 12)}) {
      QCOMPARE(At(screen, 2 * p.x(), 2 * p.y()), kOneColor);
      QCOMPARE(At(screen, 2 * p.x() + 1, 2 * p.y() + 1), kOneColor);
    }
    QCOMPARE(At(screen, 2 * 454 + 1, 2 * 18), clBlack);
    QCOMPARE(At(screen, 2 * 452 + 1, 2 * 11), clWhite);
  }

  void saveWritesTheAreaInPixelsNotDevicePixels() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    form->DirectoryListBox1->SetDirectory(FsPath(dir.path()));
    form->Clock = [] { return 37515.25; };
    Click(form->DrawButton);
    const TShownMessages shown;
    Click(form->Button1);
    QCOMPARE(shown.Messages(), QStringList());
    const QImage saved(dir.filePath("Zor15000.bmp"), "BMP");
    QCOMPARE(saved.size(), QSize(593, 507));
    // Inside the white frame, bitmap pixel (1 + i, 1 + j) is picture pixel (160 + i, 10 + j).
    for (int j = 0; j < 505; ++j) {
      for (int i = 0; i < 591; ++i) {
        if (At(saved, 1 + i, 1 + j) != form->Canvas.Pixel(160 + i, 10 + j)) {
          QFAIL(qPrintable(QString("pixel %1, %2 differs").arg(1 + i).arg(1 + j)));
        }
      }
    }
    QCOMPARE(At(saved, 294, 1), kOneColor);
    QCOMPARE(At(saved, 0, 0), clWhite);
    QCOMPARE(At(saved, 592, 506), clWhite);
  }

 private:
  std::unique_ptr<TForm1> form;

  QWidget* Control(const QString& name) const {
    const std::pair<const char*, QWidget*> all[] = {
        {"ModSpinEdit", form->ModSpinEdit},   {"RangeSpinEdit", form->RangeSpinEdit},
        {"ModeBox", form->ModeBox},           {"Remainder", form->Remainder},
        {"ColorPanel", form->ColorPanel},     {"Swatch23", form->Swatches[23]},
        {"ShuffleButton", form->ShuffleButton}, {"DrawButton", form->DrawButton},
        {"Button1", form->Button1},           {"GroupBox1", form->GroupBox1},
        {"mspinedit", form->mspinedit},       {"LockOnesCheckBox", form->LockOnesCheckBox},
        {"DirectoryListBox1", form->DirectoryListBox1}};
    for (const auto& [n, w] : all) {
      if (name == QLatin1String(n)) return w;
    }
    return nullptr;
  }
};

// The scale is set here as well as by the test's environment, so that the
// test checks a scaled screen however it is started.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  TApplication app(argc, argv);
  HighDensityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "HighDensityTest.moc"
