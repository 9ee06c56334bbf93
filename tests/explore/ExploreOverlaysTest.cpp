// Values in magnified cells, the cell tooltip and the overlays (numbers,
// block grid, outline) of the explorer's real window on the offscreen
// platform, read back from what the canvas draws and held against values
// worked out independently: a row loop mod m, a big integer of the test's
// own, hand-worked block sizes.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "explore/BinomialDigits.h"
#include "explore/CellOverlays.h"
#include "explore/CellTip.h"
#include "explore/ExploreWindow.h"
#include "explore/StartHint.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

// C(n, k) mod m for every k of rows 0 ... rows-1, by the row loop.
std::vector<std::vector<int>> PascalRows(int rows, int m) {
  std::vector<std::vector<int>> t{{1 % m}};
  for (int n = 1; n < rows; ++n) {
    std::vector<int> row(static_cast<std::size_t>(n) + 1, 1 % m);
    for (int k = 1; k < n; ++k) row[k] = (t[n - 1][k - 1] + t[n - 1][k]) % m;
    t.push_back(row);
  }
  return t;
}

// Decimal strings added digit by digit: the test's own big integers.
std::string Add(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    const int d =
        carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

// Row n of Pascal's triangle in full, by additions.
std::vector<std::string> BigRow(int n) {
  std::vector<std::string> row{"1"};
  for (int i = 1; i <= n; ++i) {
    std::vector<std::string> next(static_cast<std::size_t>(i) + 1, "1");
    for (int k = 1; k < i; ++k) next[k] = Add(row[k - 1], row[k]);
    row = std::move(next);
  }
  return row;
}

QAction* ActionNamed(TExploreWindow& w, const char* name) {
  for (QAction* a : w.Actions().All()) {
    if (a->objectName() == QLatin1String(name)) return a;
  }
  return nullptr;
}

// The modulus set as if typed and applied (the typing pause passed).
void SetModulus(TExploreWindow& w, int m) {
  w.ModulusEdit()->setValue(m);
  QTRY_COMPARE(w.Canvas()->Settings().Recipe.Rule.Modulus, m);
}

// A view from row topRow down, each row `rowPixels` tall and its cells as wide.
void ShowMagnified(TExploreWindow& w, std::uint64_t topRow, int rowPixels) {
  const TRatio rows = TRatio::Of(1, static_cast<std::uint64_t>(rowPixels));
  const TRatio u = TRatio::Of(2, static_cast<std::uint64_t>(rowPixels));
  // The triangle's axis (U = 1) near the middle column.
  const std::int64_t left = 1 - static_cast<std::int64_t>(kWidth / 2) * 2 / rowPixels;
  w.Canvas()->SetView(TExploreView::Of(topRow, left, rows, u, kWidth, kHeight));
}

std::unique_ptr<TExploreWindow> NewActiveWindow() {
  auto w = NewWindow();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w.get())) qWarning("the window did not become active");
  w->Canvas()->setFocus();
  return w;
}

// What the canvas draws, without the first start's hint over it.
QImage Drawn(TExploreWindow& w) {
  w.Actions().Hint->hide();
  return w.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsGrid(QRgb c) { return c == qRgb(230, 40, 40); }

}  // namespace

class ExploreOverlaysTest : public QObject {
  Q_OBJECT

 private slots:
  // C(n, k) in full against the test's own additions, and refused past the digits asked for.
  void binomialDigitsAreExact_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maxDigits");
    QTest::newRow("row 10, the whole row") << 10 << 300;
    QTest::newRow("row 97, past 64 bits") << 97 << 300;
    QTest::newRow("row 1000, 300 digits in the middle") << 1000 << 300;
    QTest::newRow("row 1000, the middle refused at 299 digits") << 1000 << 299;
  }
  void binomialDigitsAreExact() {
    QFETCH(int, n);
    QFETCH(int, maxDigits);
    const std::vector<std::string> row = BigRow(n);
    for (int k = 0; k <= n; ++k) {
      const std::optional<std::string> got =
          BinomialDigits(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k), maxDigits);
      if (static_cast<int>(row[k].size()) > maxDigits) {
        QVERIFY2(!got, qPrintable(QStringLiteral("C(%1, %2)").arg(n).arg(k)));
      } else {
        QVERIFY2(got.has_value(), qPrintable(QStringLiteral("C(%1, %2)").arg(n).arg(k)));
        QCOMPARE(*got, row[k]);
      }
    }
    QCOMPARE(*BinomialDigits(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(n) + 1, maxDigits),
             std::string("0"));
  }

  // Deep rows: C(10^18, 3) and C(10^18 - 1, 2) worked out by hand:
  // 10^18 (10^18 - 1)(10^18 - 2) / 6 and (10^18 - 1)(10^18 - 2) / 2.
  void binomialDigitsDeepDown() {
    const std::uint64_t e18 = 1000000000000000000ULL;
    QCOMPARE(*BinomialDigits(e18, 3, 300), std::string("166666666666666666166666666666666667000000000000000000"));
    QCOMPARE(*BinomialDigits(e18 - 1, e18 - 3, 300), std::string("499999999999999998500000000000000001"));
    QVERIFY(!BinomialDigits(e18, e18 / 2, 300));
  }

  // The tooltip of a Pascal cell: C(n, k) in full, its residue mod m and n, k in base p for each prime of m.
  void tooltipNamesTheCoefficient() {
    auto w = NewWindow();
    SetModulus(*w, 6);
    const TExploreSettings& s = w->Canvas()->Settings();
    const std::vector<std::string> row = BigRow(100);
    const QString tip = CellTip(s, 100, 37, std::nullopt);
    QVERIFY2(QString(tip).remove(QLatin1Char(0x0a)).contains(QString::fromStdString("C(100, 37) = " + row[37])),
             qPrintable(tip));
    // 100 = 1100100 in base 2, 10201 in base 3; 37 = 100101 and 1101.
    QVERIFY(tip.contains(QStringLiteral("base 2: n = 1100100, k = 100101")));
    QVERIFY(tip.contains(QStringLiteral("base 3: n = 10201, k = 1101")));
    // C(100, 37) mod 6 from the row loop.
    const int expected = PascalRows(101, 6)[100][37];
    QVERIFY2(tip.contains(QStringLiteral("= %1 (mod 6)").arg(expected)), qPrintable(tip));
    // Too long: said so, the residue still there.
    const QString deep = CellTip(s, 1000000000000ULL, 500000000000ULL, std::nullopt);
    QVERIFY2(deep.contains(QStringLiteral("more than 300 digits")), qPrintable(deep));
    QVERIFY(deep.contains(QStringLiteral("(mod 6)")));
  }

  // A tooltip event over a cell shows that cell's tip.
  void tooltipFollowsThePointer() {
    auto w = NewWindow();
    ShowMagnified(*w, 0, 32);
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const TTriangleView view = w->Canvas()->View().View();
    const QPoint at(kWidth / 2, 5 * 32 + 16);
    std::uint64_t n = 0, k = 0;
    QVERIFY(view.RowAt(at.y(), n) && view.EntryAt(at.x(), n, k));
    QCOMPARE(n, std::uint64_t{5});
    QHelpEvent help(QEvent::ToolTip, at, w->Canvas()->mapToGlobal(at));
    QApplication::sendEvent(w->Canvas(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), CellTip(w->Canvas()->Settings(), n, k, std::nullopt));
    QVERIFY(
        QToolTip::text().contains(QStringLiteral("C(5, %1) = %2").arg(k).arg(QString::fromStdString(BigRow(5)[k]))));
    QToolTip::hideText();
  }

  // Magnified cells hold their value, in black or white by the cell's
  // luminance, the text the row loop's value; zoomed out none is written.
  void valuesAreWrittenInMagnifiedCells_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<int>("rowPixels");
    QTest::newRow("mod 10 by remainder, 32 pixels a row") << 10 << 1 << 32;
    QTest::newRow("mod 7 divisible only, 20 pixels a row") << 7 << 0 << 20;
    QTest::newRow("mod 1000 by remainder, 48 pixels a row") << 1000 << 1 << 48;
  }
  void valuesAreWrittenInMagnifiedCells() {
    QFETCH(int, modulus);
    QFETCH(int, coloring);
    QFETCH(int, rowPixels);
    auto w = NewWindow();
    SetModulus(*w, modulus);
    w->ColoringBox()->setCurrentIndex(coloring);
    ShowMagnified(*w, 0, rowPixels);
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    TExploreCanvas* c = w->Canvas();
    const QImage picture = c->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = Drawn(*w);
    const std::vector<TCellLabel> labels =
        CellLabels(c->View().View(), c->LastFrame()->Image, c->Picture(), QFontMetrics(c->font()));
    const auto rows = PascalRows(64, modulus);
    int written = 0;
    for (const TCellLabel& label : labels) {
      QCOMPARE(label.Text, QString::number(rows[label.Row][label.Entry]));
      const QPoint mid = label.Cell.center();
      const QRgb cell = picture.pixel(mid.x(), label.Cell.top() + 1);
      const QRgb ink = label.Black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      if (std::abs(qGray(cell) - 128) > 16) QCOMPARE(label.Black, qGray(cell) >= 128);
      // Some pixels of the digits differ from the cell's colour, the darkest or lightest the ink.
      int differ = 0;
      int nearInk = 0;
      for (int y = label.Cell.top(); y <= label.Cell.bottom(); ++y) {
        for (int x = label.Cell.left(); x <= label.Cell.right(); ++x) {
          if (drawn.pixel(x, y) != picture.pixel(x, y)) ++differ;
          if (std::abs(qGray(drawn.pixel(x, y)) - qGray(ink)) < 40) ++nearInk;
        }
      }
      QVERIFY2(differ > 0 && nearInk > 0,
               qPrintable(QStringLiteral("row %1 entry %2").arg(label.Row).arg(label.Entry)));
      ++written;
    }
    // Every cell of the rows wholly shown whose number fits: rows 0 ... 9 at least.
    for (std::uint64_t n = 0; n < 10; ++n) {
      for (std::uint64_t k = 0; k <= n; ++k) {
        QVERIFY2(
            std::any_of(labels.begin(), labels.end(), [&](const TCellLabel& l) { return l.Row == n && l.Entry == k; }),
            qPrintable(QStringLiteral("row %1 entry %2").arg(n).arg(k)));
      }
    }
    QVERIFY(written > 50);
    // The picture itself holds no digit: copies and saves stay as they were.
    QCOMPARE(c->Picture().convertToFormat(QImage::Format_RGB32), picture);

    c->Home();
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    QVERIFY(CellLabels(c->View().View(), c->LastFrame()->Image, c->Picture(), QFontMetrics(c->font())).empty());
    const QImage whole = Drawn(*w);
    const QImage wholePicture = c->Picture().convertToFormat(QImage::Format_RGB32);
    // Inside the focus frame the canvas draws the picture alone.
    for (int y = 4; y < kHeight - 4; ++y) {
      for (int x = 4; x < kWidth - 4; ++x) QCOMPARE(whole.pixel(x, y), wholePicture.pixel(x, y));
    }
  }

  // G draws the blocks of p^j rows: lines on the top of rows a p^j across
  // the triangle, and none along the rows between; the block size as worked
  // out by hand (8 pixels a row: 4 rows of 32 pixels for p = 2 as 8 rows would
  // be 64; 3 rows of 24 for p = 3 as 9 would be 72).
  void gridLinesLieOnMultiplesOfTheBlock_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<qulonglong>("topRow");
    QTest::addColumn<int>("block");
    QTest::newRow("mod 2 at the apex: blocks of 4 rows") << 2 << 0ULL << 4;
    QTest::newRow("mod 3 at the apex: blocks of 3 rows") << 3 << 0ULL << 3;
    QTest::newRow("mod 2 at row 2^40: blocks of 4 rows") << 2 << (1ULL << 40) << 4;
  }
  void gridLinesLieOnMultiplesOfTheBlock() {
    QFETCH(int, modulus);
    QFETCH(qulonglong, topRow);
    QFETCH(int, block);
    auto w = NewActiveWindow();
    SetModulus(*w, modulus);
    ShowMagnified(*w, topRow, 8);
    QCOMPARE(GridBlockRows(w->Canvas()->View().View(), static_cast<std::uint32_t>(modulus)),
             std::optional<std::uint64_t>(static_cast<std::uint64_t>(block)));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const auto countGrid = [&](const QImage& image, int y) {
      int count = 0;
      for (int x = 4; x < kWidth - 4; ++x) count += IsGrid(image.pixel(x, y)) ? 1 : 0;
      return count;
    };
    const QImage before = Drawn(*w);
    for (int y = 4; y < kHeight - 4; ++y) QCOMPARE(countGrid(before, y), 0);
    w->Canvas()->setFocus();
    QTest::keyClick(w->Canvas(), Qt::Key_G);
    QVERIFY(ActionNamed(*w, "grid")->isChecked());
    const QImage drawn = Drawn(*w);
    const TTriangleView view = w->Canvas()->View().View();
    int lines = 0;
    for (int y = 4; y < kHeight - 4; ++y) {
      std::uint64_t n = 0, above = 0;
      QVERIFY(view.RowAt(y, n) && view.RowAt(y - 1, above));
      const bool rowTop = n != above;
      // Across the row's cells.
      if (rowTop && n % static_cast<std::uint64_t>(block) == 0) {
        int cells = 0;
        for (int x = 4; x < kWidth - 4; ++x) {
          std::uint64_t k = 0;
          cells += view.EntryAt(x, n, k) ? 1 : 0;
        }
        QVERIFY2(cells > 0 && countGrid(drawn, y) >= cells - 2, qPrintable(QStringLiteral("row %1").arg(n)));
        ++lines;
      } else {
        // Only the slanted sides cross the line: two a block.
        QVERIFY2(countGrid(drawn, y) <= 2 * (kWidth / (2 * 8 * block) + 2) * 2,
                 qPrintable(QStringLiteral("line %1 of row %2: %3").arg(y).arg(n).arg(countGrid(drawn, y))));
      }
    }
    QVERIFY(lines >= kHeight / (8 * block) - 1);
  }

  // O outlines the cell under the pointer, black just outside it; off, the picture is left as it is.
  void outlineFollowsThePointer() {
    auto w = NewActiveWindow();
    ShowMagnified(*w, 0, 32);
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    TExploreCanvas* c = w->Canvas();
    const QImage picture = c->Picture().convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(kWidth / 2, 3 * 32 + 5), QPoint(kWidth / 2 + 40, 7 * 32 + 20)}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), c->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(c, &move);
      const std::optional<QRect> cell = CellRectAt(c->View().View(), at.x(), at.y());
      QVERIFY(cell.has_value());
      const int y = cell->center().y();
      // Off: the picture around the cell; on: the black frame just outside it.
      const QImage off = Drawn(*w);
      QCOMPARE(off.pixel(cell->left() - 1, y), picture.pixel(cell->left() - 1, y));
      QTest::keyClick(c, Qt::Key_O);
      QVERIFY(ActionNamed(*w, "outline")->isChecked());
      const QImage on = Drawn(*w);
      QCOMPARE(on.pixel(cell->left() - 1, y), qRgb(0, 0, 0));
      QCOMPARE(on.pixel(cell->right() + 1, y), qRgb(0, 0, 0));
      QCOMPARE(on.pixel(cell->center().x(), cell->top() - 1), qRgb(0, 0, 0));
      QCOMPARE(on.pixel(cell->center().x(), cell->bottom() + 1), qRgb(0, 0, 0));
      QCOMPARE(on.pixel(cell->left() - 2, y), qRgb(255, 255, 255));
      QTest::keyClick(c, Qt::Key_O);
      QVERIFY(!ActionNamed(*w, "outline")->isChecked());
    }
  }

  // N writes row numbers along the left edge and entry numbers along the
  // top: dark digits where the picture is white beside the triangle.
  void numbersAlongTheEdges() {
    auto w = NewActiveWindow();
    ShowMagnified(*w, 0, 32);
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    TExploreCanvas* c = w->Canvas();
    const auto dark = [](const QImage& image, QRect r) {
      int count = 0;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
      }
      return count;
    };
    const QImage off = Drawn(*w);
    QTest::keyClick(c, Qt::Key_N);
    QVERIFY(ActionNamed(*w, "numbers")->isChecked());
    const QImage on = Drawn(*w);
    // Rows 1 ... 12 lie beside the left edge's white: each row's band gets its number.
    for (int n = 1; n < 13; ++n) {
      const QRect band(3, n * 32 + 4, 24, 24);
      QCOMPARE(dark(off, band), 0);
      QVERIFY2(dark(on, band) > 0, qPrintable(QStringLiteral("row %1").arg(n)));
    }
    // Row 0's one entry, 0, over the top.
    QVERIFY(dark(on, QRect(kWidth / 2 - 8, 3, 16, 10)) > 0);
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreOverlaysTest)
#include "ExploreOverlaysTest.moc"
