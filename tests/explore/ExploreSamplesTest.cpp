// The explorer zoomed out: where a pixel covers several cells it mixes the
// colours of samples spread over it, and the share of non-zero cells comes
// from all those samples; the pixels are held against Lucas' theorem for
// p = 2 and Kummer's theorem, the share against the same count done here.
// By valuation, every exponent a colour of its own.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "explore/ExploreWindow.h"
#include "explore/PixelSamples.h"
#include "fuzz/PlainRows.h"
#include "tests/support/NumberTheoryOracles.h"
#include "picture/RegionRender.h"
#include "platform/QtColor.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kFrameTimeoutMs = 30000;

// Whether C(n, k) is not 0 mod 2^e: fewer than e carries when k and n - k
// are added in base 2 (Kummer); for e = 1, k's bits lie within n's (Lucas).
bool NotZero(std::uint64_t n, std::uint64_t k, int e) {
  const int carries = std::popcount(k) + std::popcount(n - k) - std::popcount(n);
  return carries < e;
}

// Whether C(n, k) is not 0 mod p^e: fewer than e carries when k and n - k
// are added in base p (Kummer).
bool NotZeroUnder(std::uint64_t p, std::uint64_t n, std::uint64_t k, int e) {
  int carries = 0;
  std::uint64_t carry = 0;
  for (std::uint64_t a = k, b = n - k; a > 0 || b > 0; a /= p, b /= p) {
    carry = a % p + b % p + carry >= p ? 1 : 0;
    carries += static_cast<int>(carry);
  }
  return carries < e;
}

using TNotZero = std::function<bool(std::uint64_t n, std::uint64_t k)>;

// The colour of cell (n, k), divisibility colouring: the apex colour 1,
// cells not 0 colour 1, the others colour 0.
TColor CellColor(const std::vector<TColor>& colors, std::uint64_t n, std::uint64_t k, const TNotZero& notZero) {
  return colors[n == 0 || notZero(n, k) ? 1 : 0];
}

struct TSampleCount {
  std::uint64_t NotZero = 0;
  std::uint64_t OnCells = 0;
};

// Each pixel of the frame's view as the mean of its samples (the view
// refined to the sample grid), white for samples beside the triangle; the
// first pixel that differs from the picture, or an empty text.
QString DifferenceFromSampleMeans(const TExploreWindow& w, const TNotZero& notZero, TSampleCount& count) {
  const TFrame* frame = w.Canvas()->LastFrame();
  const TTriangleView& view = frame->View;
  const auto [sx, sy] = SampleGrid(frame->Samples);
  const TTriangleView fine = view.Refined(sx, sy);
  const QImage shown = w.Canvas()->Picture();
  const std::vector<TColor>& colors = frame->Settings.Recipe.Colors;
  for (int y = 0; y < view.Height(); ++y) {
    for (int x = 0; x < view.Width(); ++x) {
      std::array<std::uint32_t, 3> sum{};
      for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
          TColor c = clWhite;
          std::uint64_t n = 0, k = 0;
          if (fine.RowAt(y * sy + j, n) && fine.EntryAt(x * sx + i, n, k)) {
            c = CellColor(colors, n, k, notZero);
            ++count.OnCells;
            count.NotZero += notZero(n, k) ? 1 : 0;
          }
          for (int ch = 0; ch < 3; ++ch) sum[static_cast<std::size_t>(ch)] += (c >> (8 * ch)) & 0xFFU;
        }
      }
      const auto s = static_cast<std::uint32_t>(sx * sy);
      TColor expected = 0;
      for (int ch = 0; ch < 3; ++ch) expected |= static_cast<TColor>(((2 * sum[static_cast<std::size_t>(ch)] + s) / (2 * s)) << (8 * ch));
      if (FromQColor(shown.pixelColor(x, y)) != expected) return QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y);
    }
  }
  return {};
}

}  // namespace

class ExploreSamplesTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows 0 ... 11^k - 1 mod 11 in 592 x 506 pixels: one point a pixel
  // showed every pixel one cell. (Under the powers of 2, 3, 5 and 7 the
  // pixels mix every cell instead: exactDensityUnderSmallPrimePowers.)
  void zoomedOutPixelsMixTheirSamples_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("prime");     // of the modulus, or its first
    QTest::addColumn<int>("exponent");  // of that prime in the modulus
    QTest::addColumn<int>("three");     // of 3 in the modulus
    // Mod 121 zero and not zero are counted over every cell by Kummer's theorem.
    QTest::newRow("the whole triangle of 11^6 rows mod 121")
        << QStringLiteral("corvana:m=121;rows=0:1771560;size=592x506") << 11 << 2 << 0;
    // Mod 6 (no exact density: two primes) the cells are too many to count: the share is over the samples.
    QTest::newRow("the whole triangle of 2^20 rows mod 6")
        << QStringLiteral("corvana:m=6;rows=0:1048575;size=592x506") << 2 << 1 << 1;
    QTest::newRow("the whole triangle of 11^6 rows")
        << QStringLiteral("corvana:m=11;rows=0:1771560;size=592x506") << 11 << 1 << 0;
    QTest::newRow("cells not square, 3 rows down and 10 cells across a pixel")
        << QStringLiteral("corvana:m=11;top=0;left=-5920;rows-per-pixel=3/1;u-per-pixel=20/1;size=592x506") << 11 << 1
        << 0;
    QTest::newRow("a few cells a pixel") << QStringLiteral("corvana:m=11;top=0;left=-1500;scale=3/1;size=592x506")
                                         << 11 << 1 << 0;
  }

  void zoomedOutPixelsMixTheirSamples() {
    QFETCH(QString, location);
    QFETCH(int, prime);
    QFETCH(int, exponent);
    QFETCH(int, three);
    // Not 0 mod prime^exponent 3^three: not divisible by one of the two.
    const auto notZero = [prime, exponent, three](std::uint64_t n, std::uint64_t k) {
      return NotZeroUnder(static_cast<std::uint64_t>(prime), n, k, exponent) ||
             (three > 0 && KummerCarries(n, k, 3) < three);
    };
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(location, error), qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const TFrame* frame = w->Canvas()->LastFrame();
    QCOMPARE(frame->Samples, kFrameSamples);
    QVERIFY(!frame->ExactDensity);
    TSampleCount count;
    const QString difference = DifferenceFromSampleMeans(*w, notZero, count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Mixed: colours between colour 0 and colour 1, not just the two.
    std::set<QRgb> colours;
    const QImage shown = w->Canvas()->Picture();
    for (int y = 0; y < shown.height(); y += 3) {
      for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
    }
    QVERIFY2(colours.size() > 8, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
    // The value under a pointer stays that of the cell at the pixel's centre.
    const TTriangleView& view = frame->View;
    for (const QPoint at : {QPoint(296, 400), QPoint(300, 505), QPoint(100, 500)}) {
      std::uint64_t n = 0, k = 0;
      std::int32_t value = 0;
      QVERIFY(w->Canvas()->PixelValue(at.x(), at.y(), value));
      if (!view.RowAt(at.y(), n) || !view.EntryAt(at.x(), n, k)) {
        QCOMPARE(value, TExploreImage::kNoCell);
      } else {
        QCOMPARE(value != 0, notZero(n, k));
      }
    }
    // Too many cells to count them all: the share is over every sample.
    QTRY_VERIFY_WITH_TIMEOUT(w->Canvas()->LastFrame()->Share.has_value(), kFrameTimeoutMs);
    const TCellShare share = *w->Canvas()->LastFrame()->Share;
    // Under a prime power every cell is counted (Lucas and Fine, or Kummer's
    // theorem digit by digit, over whole rows): exact.
    QCOMPARE(share.Exact, three == 0);
    if (share.Exact) return;
    QCOMPARE(share.SamplesPerPixel, kFrameSamples);
    QVERIFY(share.NonZero == count.NotZero);
    QVERIFY(share.Cells == count.OnCells);
    QTRY_VERIFY2(w->ViewStatus()->text().contains(QStringLiteral(" sampled, of %1 samples, 16 a pixel").arg(count.OnCells)),
                 qPrintable(w->ViewStatus()->text()));
  }

  // The binomials under p^e, p <= 7, zoomed out: each pixel the mean colour
  // of every place whose centre lies in it (row n + 1/2, position 2k - n + 1),
  // a cell's colour or white beside the triangle, every cell counted here.
  void exactDensityUnderSmallPrimePowers_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("prime");
    QTest::addColumn<int>("exponent");
    QTest::newRow("mod 4, 3 cells a pixel") << QStringLiteral("corvana:m=4;top=0;left=-1500;scale=3/1;size=592x506")
                                            << 2 << 2;
    QTest::newRow("mod 25, 3 rows down and 10 cells across a pixel")
        << QStringLiteral("corvana:m=25;top=0;left=-5920;rows-per-pixel=3/1;u-per-pixel=20/1;size=592x506") << 5 << 2;
  }

  void exactDensityUnderSmallPrimePowers() {
    QFETCH(QString, location);
    QFETCH(int, prime);
    QFETCH(int, exponent);
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(location, error), qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const TFrame* frame = w->Canvas()->LastFrame();
    QVERIFY(frame->ExactDensity);
    const TTriangleView view = frame->View;
    const std::vector<TColor> colors = frame->Settings.Recipe.Colors;
    const TRatio r = view.RowsPerPixel();
    const TRatio u = view.UPerPixel();
    const auto width = static_cast<std::size_t>(view.Width());
    std::vector<std::array<std::uint64_t, 4>> sums(width * static_cast<std::size_t>(view.Height()), {0, 0, 0, 0});
    const auto p = static_cast<std::uint64_t>(prime);
    for (std::uint64_t n = 0; n <= view.LastCoveredRow() + 1; ++n) {
      // Line y holds centre n + 1/2: y R <= n + 1/2 - top < (y + 1) R.
      const std::int64_t y = static_cast<std::int64_t>(((2 * (n - view.TopRow()) + 1) * r.Den) / (2 * r.Num));
      if (n < view.TopRow() || y >= view.Height()) continue;
      const std::int64_t first = view.LeftU() - 2 - static_cast<std::int64_t>((view.LeftU() + static_cast<std::int64_t>(n)) % 2 == 0 ? 0 : 1);
      for (std::int64_t at = first; at < view.LeftU() + view.Width() * static_cast<std::int64_t>(u.Num / u.Den) + 4; at += 2) {
        if (at + 1 < view.LeftU()) continue;
        const auto x = static_cast<std::size_t>((static_cast<std::uint64_t>(at + 1 - view.LeftU()) * u.Den) / u.Num);
        if (x >= width) continue;
        const std::int64_t twiceK = at + static_cast<std::int64_t>(n);
        TColor c = clWhite;
        if (twiceK >= 0 && twiceK <= 2 * static_cast<std::int64_t>(n)) {
          const auto k = static_cast<std::uint64_t>(twiceK / 2);
          c = colors[n == 0 || NotZeroUnder(p, n, k, exponent) ? 1 : 0];
        }
        auto& s = sums[static_cast<std::size_t>(y) * width + x];
        for (int ch = 0; ch < 3; ++ch) s[static_cast<std::size_t>(ch)] += (c >> (8 * ch)) & 0xFFU;
        ++s[3];
      }
    }
    const QImage shown = w->Canvas()->Picture();
    for (int y = 0; y < view.Height(); ++y) {
      for (int x = 0; x < view.Width(); ++x) {
        const auto& s = sums[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
        QVERIFY2(s[3] > 0, qPrintable(QStringLiteral("pixel (%1, %2) holds no place").arg(x).arg(y)));
        TColor expected = 0;
        for (int ch = 0; ch < 3; ++ch) {
          expected |= static_cast<TColor>(((2 * s[static_cast<std::size_t>(ch)] + s[3]) / (2 * s[3])) << (8 * ch));
        }
        QVERIFY2(FromQColor(shown.pixelColor(x, y)) == expected,
                 qPrintable(QStringLiteral("pixel (%1, %2) of %3 places").arg(x).arg(y).arg(s[3])));
      }
    }
    QTRY_VERIFY2(w->ViewStatus()->text().contains(QStringLiteral("exact density")), qPrintable(w->ViewStatus()->text()));
  }

  // A rule without a closed form (K = 2, L = 3, M = 1 mod 7), row by row:
  // mixed too, its pixels held against rows computed the plain way.
  void rowByRowPixelsMixTheirSamplesToo() {
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=7;K=2;L=3;M=1;top=0;left=-1700;scale=3/1;size=592x506"),
                             error),
             qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const TFrame* frame = w->Canvas()->LastFrame();
    QCOMPARE(frame->Samples, kFrameSamples);
    const auto last = static_cast<int>(frame->View.LastCoveredRow());
    std::vector<std::vector<std::int32_t>> rows;
    TPlainRows plain;
    plain.Start(last + 1);
    rows.emplace_back(plain.Row().begin(), plain.Row().end());
    for (int n = 1; n <= last; ++n) {
      plain.Advance(n, 2, 3, 1, 7, false);
      rows.emplace_back(plain.Row().begin(), plain.Row().end());
    }
    TSampleCount count;
    const QString difference = DifferenceFromSampleMeans(
        *w, [&rows](std::uint64_t n, std::uint64_t k) { return rows[n][k] != 0; }, count);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // Off, each pixel shows the cell at its centre again; on, mixed again.
  void mixSamplesTurnsOffAndOn() {
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=2;top=0;left=-3000;scale=7/1;size=592x506"), error),
             qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    QCOMPARE(w->Canvas()->LastFrame()->Samples, kFrameSamples);
    QAction* mix = w->findChild<QAction*>(QStringLiteral("mixSamples"));
    QVERIFY(mix != nullptr && mix->isCheckable() && mix->isChecked());
    QTest::keyClick(w->Canvas(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(!mix->isChecked());
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const TFrame* frame = w->Canvas()->LastFrame();
    QCOMPARE(frame->Samples, 1);
    const QImage shown = w->Canvas()->Picture();
    const TTriangleView& view = frame->View;
    for (int y = 0; y < view.Height(); y += 5) {
      for (int x = 0; x < view.Width(); x += 3) {
        std::uint64_t n = 0, k = 0;
        const TColor expected = view.RowAt(y, n) && view.EntryAt(x, n, k)
                                    ? CellColor(frame->Settings.Recipe.Colors, n, k,
                                                [](std::uint64_t n, std::uint64_t k) { return NotZero(n, k, 1); })
                                    : clWhite;
        QVERIFY2(FromQColor(shown.pixelColor(x, y)) == expected, qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
      }
    }
    // When the share is not exact it is over the pixels' cells, as before.
    QTRY_VERIFY_WITH_TIMEOUT(w->Canvas()->LastFrame()->Share.has_value(), kFrameTimeoutMs);
    QCOMPARE(w->Canvas()->LastFrame()->Share->SamplesPerPixel, 0);
    QTest::keyClick(w->Canvas(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(mix->isChecked());
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    QCOMPARE(w->Canvas()->LastFrame()->Samples, kFrameSamples);
  }

  // By valuation under modulus 4 (colour 0 black, the table black past
  // colour 3) exponents 0 and 4 were both black: now every swatch differs
  // and exponent e is painted in swatch e's colour (e by Kummer: the carries).
  void everyValuationHasASwatchOfItsOwn() {
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=4;mode=valuation;p=2;rows=0:127;size=592x506"), error),
             qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    std::vector<QColor> swatches;
    std::set<QRgb> different;
    for (int i = 0; i < 24; ++i) {
      auto* swatch = w->findChild<QPushButton*>(QStringLiteral("swatch%1").arg(i));
      QVERIFY(swatch != nullptr);
      const QString style = swatch->styleSheet();
      const int at = style.indexOf(QStringLiteral("background: "));
      QVERIFY(at >= 0);
      swatches.emplace_back(style.mid(at + 12, 7));
      different.insert(swatches.back().rgb());
    }
    QCOMPARE(different.size(), std::size_t{24});
    const TFrame* frame = w->Canvas()->LastFrame();
    const TTriangleView& view = frame->View;
    const QImage shown = w->Canvas()->Picture();
    std::set<int> exponents;
    for (int y = 0; y < view.Height(); y += 3) {
      for (int x = 0; x < view.Width(); x += 2) {
        std::uint64_t n = 0, k = 0;
        if (!view.RowAt(y, n) || !view.EntryAt(x, n, k)) continue;
        const int e = std::popcount(k) + std::popcount(n - k) - std::popcount(n);
        exponents.insert(e);
        QVERIFY2(shown.pixelColor(x, y).rgb() == swatches[static_cast<std::size_t>(e)].rgb(),
                 qPrintable(QStringLiteral("pixel (%1, %2), exponent %3").arg(x).arg(y).arg(e)));
      }
    }
    QVERIFY(exponents.count(0) == 1 && exponents.count(4) == 1 && exponents.count(5) == 1);
  }

  // At one cell a pixel or more nothing is mixed: the pixels are the cells.
  void magnifiedViewsAreNotMixed() {
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=2;top=1000;left=-300;scale=1/1;size=592x506"), error),
             qPrintable(error));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    QCOMPARE(w->Canvas()->LastFrame()->Samples, 1);
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreSamplesTest)
#include "ExploreSamplesTest.moc"
