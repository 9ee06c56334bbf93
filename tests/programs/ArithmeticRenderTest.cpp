// Views coloured by arithmetic, saved by the explorer's real window ("Save
// view") and drawn by the real corvana-render from the location the saved
// picture carries: the two pictures are the same pixel for pixel; under a
// prime, pixels are held against the discrete logarithm worked out by brute
// force from Lucas' value of the cell.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/support/ArithmeticOracles.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/NumberTheoryOracles.h"
#include "tests/support/RenderedLocation.h"
#include "explore/ExploreWindow.h"
#include "palette/ColorTableText.h"
#include "picture/ViewLocation.h"
#include "platform/QtColor.h"

namespace {

constexpr int kWaitMs = 120000;

}  // namespace

class ArithmeticRenderTest : public QObject {
  Q_OBJECT

 private slots:
  void theRendererDrawsTheSavedView_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("shades");  // at least, besides white
    // Rows just above 13^11 and 9973^4: their high digits are p - 1, so that few cells are 0.
    QTest::newRow("discrete log under 13 above row 13^11")
        << "corvana:m=13;mode=log;top=1792160393437;left=-300;scale=1/1;size=592x506" << true << 8;
    QTest::newRow("discrete log under 9973 magnified above row 9973^4, colour 0 not black")
        << "corvana:m=9973;mode=log;black-zero=no;top=9892436613211381;left=-37;scale=1/8;size=592x506" << true
        << 20;
    QTest::newRow("unit part under 125 from the apex") << "corvana:m=125;mode=unit;rows=0:255;size=592x506" << false
                                                       << 50;
    QTest::newRow("last digit of a row-by-row rule under 9")
        << "corvana:m=9;K=2;L=3;M=1;mode=digit;rows=1000:1505;size=592x506" << false << 2;
  }

  void theRendererDrawsTheSavedView() {
    QFETCH(QString, location);
    QFETCH(bool, log);
    QFETCH(int, shades);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(location, error), qPrintable(error));
    const QString saved = dir.path() + "/saved.png";
    QVERIFY(w->SaveView(saved, 320, 240));
    QVERIFY(QTest::qWaitFor([&] { return w->SaveInWork() == nullptr; }, kWaitMs));
    QVERIFY2(w->SaveStatus()->text().startsWith(QStringLiteral("Saved ")), qPrintable(w->SaveStatus()->text()));
    const QImage view = QImage(saved).convertToFormat(QImage::Format_RGB32);
    const QString text = view.text(QStringLiteral("Corvana location"));
    const TViewLocation l = ParseLocation(text.toStdString());
    QCOMPARE(l.Recipe.Coloring, ParseLocation(location.toStdString()).Recipe.Coloring);

    const QString drawn = dir.path() + "/drawn.png";
    QString renderError;
    const QImage picture = RenderedLocation(QStringLiteral(CORVANA_RENDER_PATH), text, drawn, renderError, kWaitMs);
    QVERIFY2(!picture.isNull(), qPrintable(renderError));
    QCOMPARE(picture.size(), view.size());
    const TPictureComparison compared = ComparePictures(view, picture);
    QCOMPARE(compared.Differing, 0);
    QSet<QRgb> colours = compared.Colours;
    colours.remove(QColor(Qt::white).rgb());
    QVERIFY2(colours.size() >= shades, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));

    if (!log) return;
    // Value 0 takes colour 0 of the saved table, g^i colour i + 1.
    std::vector<TColor> colors;
    QVERIFY(ParseColorTable(view.text(QStringLiteral("Corvana colors")).toStdString(), colors));
    const std::uint64_t p = static_cast<std::uint64_t>(l.Recipe.Rule.Modulus);
    const std::uint64_t g = oracle::BrutePrimitiveRoot(p);
    int cells = 0;
    for (int y = 3; y < view.height(); y += 17) {
      for (int x = 5; x < view.width(); x += 13) {
        std::uint64_t n = 0, k = 0;
        const QRgb got = picture.pixel(x, y);
        if (!l.View.RowAt(y, n) || !l.View.EntryAt(x, n, k)) {
          QCOMPARE(got, QColor(Qt::white).rgb());
          continue;
        }
        const std::uint64_t v = LucasBinomial(n, k, p);
        const int index = v == 0 ? 0 : oracle::BruteLog(v, g, p) + 1;
        ++cells;
        QVERIFY2(got == ToQColor(colors[static_cast<std::size_t>(index)]).rgb(),
                 qPrintable(QStringLiteral("pixel (%1, %2), row %3, entry %4").arg(x).arg(y).arg(n).arg(k)));
      }
    }
    QVERIFY(cells > 50);
  }
};

CORVANA_EXPLORE_TEST_MAIN(ArithmeticRenderTest)
#include "ArithmeticRenderTest.moc"
