// A view coloured by valuation, saved by the explorer's real window
// ("Save view") and drawn by the real corvana-render from the location the
// saved picture carries: the two pictures are the same pixel for pixel. Where
// the rule is the binomials', pixels are held against Kummer's count of
// carries, worked out here digit by digit.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/RenderedLocation.h"
#include "explore/ExploreWindow.h"
#include "palette/ColorTableText.h"
#include "palette/DistinctColors.h"
#include "picture/ViewLocation.h"
#include "platform/QtColor.h"

namespace {

constexpr int kWaitMs = 120000;

// The carries when k and n - k are added in base p: the exponent of p in C(n, k).
int CarriesOfSum(std::uint64_t n, std::uint64_t k, std::uint64_t p) {
  std::uint64_t a = k;
  std::uint64_t b = n - k;
  int carries = 0;
  std::uint64_t carry = 0;
  while (a > 0 || b > 0 || carry > 0) {
    const std::uint64_t digit = a % p + b % p + carry;
    carry = digit >= p ? 1 : 0;
    carries += static_cast<int>(carry);
    a /= p;
    b /= p;
  }
  return carries;
}

}  // namespace

class ValuationRenderTest : public QObject {
  Q_OBJECT

 private slots:
  void theRendererDrawsTheSavedView_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("binomial");
    QTest::newRow("binomials under 8, p=2, from the apex")
        << "corvana:m=8;mode=valuation;p=2;rows=0:255;size=592x506" << true;
    QTest::newRow("binomials under 81, p=3, at row 10^12")
        << "corvana:m=81;mode=valuation;p=3;top=1000000000000;left=-300;scale=1/1;size=592x506" << true;
    QTest::newRow("binomials under 27, p=3, magnified near row 10^18")
        << "corvana:m=27;mode=valuation;p=3;top=999999999999999000;left=-37;scale=1/8;size=592x506" << true;
    QTest::newRow("binomials under 4, cells not square, drawing 5, colour 0 not black")
        << "corvana:m=4;mode=valuation;p=2;drawing=5;black-zero=no;top=1234;left=-2000;"
           "rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506"
        << true;
    QTest::newRow("closed form K=1, L=3 under 8, p=2, rows 0 to 505")
        << "corvana:m=8;K=1;L=3;M=0;mode=valuation;p=2;rows=0:505;size=592x506" << false;
    QTest::newRow("closed form K=L=1, M=2 under 10, p=5")
        << "corvana:m=10;K=1;L=1;M=2;mode=valuation;p=5;rows=5000:5505;size=592x506" << false;
    QTest::newRow("row by row K=2, L=3, M=1 under 8, p=2")
        << "corvana:m=8;K=2;L=3;M=1;mode=valuation;p=2;rows=1000:1505;size=592x506" << false;
    QTest::newRow("row by row with Lock Ones under 8, p=2, at row 20000")
        << "corvana:m=8;K=1;L=3;M=0;lock-ones=yes;mode=valuation;p=2;top=20000;left=-300;scale=1/1;size=592x506"
        << false;
  }

  void theRendererDrawsTheSavedView() {
    QFETCH(QString, location);
    QFETCH(bool, binomial);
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
    QVERIFY(text.contains(QStringLiteral("mode=valuation")));

    const QString drawn = dir.path() + "/drawn.png";
    QString renderError;
    const QImage picture = RenderedLocation(QStringLiteral(CORVANA_RENDER_PATH), text, drawn, renderError, kWaitMs);
    QVERIFY2(!picture.isNull(), qPrintable(renderError));
    QCOMPARE(picture.size(), view.size());
    const TPictureComparison compared = ComparePictures(view, picture);
    QCOMPARE(compared.Differing, 0);
    QSet<QRgb> shades = compared.Colours;
    // Cells of more than one exponent: a picture, not a blank.
    shades.remove(QColor(Qt::white).rgb());
    QVERIFY2(shades.size() >= 2, qPrintable(QStringLiteral("%1 colours").arg(shades.size())));

    if (!binomial) return;
    // Exponent e takes colour e of the saved table made distinct (DistinctColors: colours of their
    // own past the table and where it repeats one), white beside the triangle.
    std::vector<TColor> table;
    QVERIFY(ParseColorTable(view.text(QStringLiteral("Corvana colors")).toStdString(), table));
    const std::vector<TColor> colors = DistinctColors(table, 65);
    const TViewLocation l = ParseLocation(text.toStdString());
    const std::uint64_t p = l.Recipe.Prime;
    int cells = 0;
    int colored = 0;  // cells of an exponent above 0
    for (int y = 3; y < view.height(); y += 17) {
      for (int x = 5; x < view.width(); x += 13) {
        std::uint64_t n = 0, k = 0;
        const QRgb got = picture.pixel(x, y);
        if (!l.View.RowAt(y, n) || !l.View.EntryAt(x, n, k)) {
          QCOMPARE(got, QColor(Qt::white).rgb());
          continue;
        }
        const int e = CarriesOfSum(n, k, p);
        ++cells;
        colored += e > 0 ? 1 : 0;
        QVERIFY2(got == ToQColor(colors[static_cast<std::size_t>(e)]).rgb(),
                 qPrintable(QStringLiteral("pixel (%1, %2), row %3, entry %4").arg(x).arg(y).arg(n).arg(k)));
      }
    }
    QVERIFY(cells > 50);
    QVERIFY(colored > 0);
  }
};

CORVANA_EXPLORE_TEST_MAIN(ValuationRenderTest)
#include "ValuationRenderTest.moc"
