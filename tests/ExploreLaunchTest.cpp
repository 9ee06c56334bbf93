// A double click on the main window's drawing opens the explorer at that
// cell: the cell is the one the window painted there (read back from its
// picture), and the arguments carry the window's settings and colours.
#include <QTest>

#include "palette/ColorSelection.h"
#include "picture/ViewLocation.h"
#include "tests/WindowFixture.h"
#include "tests/WindowTestMain.h"
#include "window/ExploreLaunch.h"

// Sets the modulus and the number of rows through the main window's controls, draws, and asks
// DrawnCellAt which cell lies under given pixels. One test works out that cell's value
// independently and compares its colour with the pixel on the canvas; the other hands a cell to
// ExploreArguments and reads the strings back. Both wait until Drawing is false, since before that
// the picture may be unfinished.
class ExploreLaunchTest : public QObject {
  Q_OBJECT

 private slots:
  void cellUnderTheClickIsThePaintedOne_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("remainder");
    QTest::newRow("start-up drawing, cells wider than a pixel") << 2 << 128 << false;
    QTest::newRow("remainders mod 7, 300 rows") << 7 << 300 << true;
    QTest::newRow("columns: 2000 rows mod 5") << 5 << 2000 << true;
  }

  void cellUnderTheClickIsThePaintedOne() {
    QFETCH(int, modulus);
    QFETCH(int, range);
    QFETCH(bool, remainder);
    auto form = NewWindow();
    TypeInto(form->ModSpinEdit, QString::number(modulus));
    TypeInto(form->RangeSpinEdit, QString::number(range));
    if (remainder) Click(form->Remainder);
    Click(form->DrawButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Drawing, 20000);
    int checked = 0;
    // A grid of 22 by 35 points, 770 in all, because each point computes its row afresh from the
    // apex.
    for (int y = 12; y < 516; y += 23) {
      for (int x = 161; x < 752; x += 17) {
        const auto cell = DrawnCellAt(*form, QPoint(x, y));
        if (!cell) continue;
        // Pascal's rule mod m, worked out here, gives the value the pixel shows.
        std::vector<std::int64_t> row{1};
        for (int n = 1; n <= cell->Row; ++n) {
          std::vector<std::int64_t> next(static_cast<std::size_t>(n) + 1);
          for (int k = 0; k <= n; ++k) {
            // Neighbours outside the row count as 0, and reducing at each step keeps the values
            // below the modulus. Mod 2, the row 1 1 gives 1, (1 + 1) % 2 = 0, 1.
            next[static_cast<std::size_t>(k)] = ((k > 0 ? row[static_cast<std::size_t>(k) - 1] : 0) +
                                                 (k < n ? row[static_cast<std::size_t>(k)] : 0)) % modulus;
          }
          row.swap(next);
        }
        const std::int32_t value = static_cast<std::int32_t>(row[static_cast<std::size_t>(cell->Entry)]);
        TColor expected = 0;
        // The apex is expected in Colors[1] whatever the colour mode. Elsewhere, a value for which
        // SelectColor gives no colour is passed over and not counted.
        if (cell->Row == 0) {
          expected = form->Colors[1];
        } else if (!SelectColor(value, form->ColorMode(), modulus, form->Colors, expected)) {
          continue;
        }
        QCOMPARE(form->Canvas.Pixel(x, y), expected);
        ++checked;
      }
    }
    // Without this minimum the test would pass even if DrawnCellAt found no cell at all.
    QVERIFY(checked > 50);
  }

  void argumentsCarryTheSettingsAndColours() {
    auto form = NewWindow();
    TypeInto(form->ModSpinEdit, QStringLiteral("10"));
    Click(form->Remainder);
    Click(form->DrawButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Drawing, 20000);
    const auto cell = DrawnCellAt(*form, QPoint(456, 400));
    QVERIFY(cell.has_value());
    const QStringList args = ExploreArguments(*form, *cell);
    QCOMPARE(args.size(), 2);
    QVERIFY(args[0].startsWith(QStringLiteral("--location=")));
    const TViewLocation l = ParseLocation(args[0].mid(11).toStdString());
    QCOMPARE(l.Modulus, 10);
    QCOMPARE(l.Mode, TColorMode::Remainder);
    // The clicked cell at the middle of the explorer's view.
    std::uint64_t n = 0, k = 0;
    QVERIFY(l.View.RowAt(l.View.Height() / 2, n) && l.View.EntryAt(l.View.Width() / 2, n, k));
    QVERIFY(n >= static_cast<std::uint64_t>(cell->Row) - 1 && n <= static_cast<std::uint64_t>(cell->Row) + 1);
    // One entry either way is allowed. The 1 is added to k, not taken from Entry, because an
    // unsigned 0 - 1 would wrap to a huge number.
    QVERIFY(k + 1 >= static_cast<std::uint64_t>(cell->Entry) && k <= static_cast<std::uint64_t>(cell->Entry) + 1);
    const QStringList colors = args[1].mid(9).split(QLatin1Char(','));
    QCOMPARE(colors.size(), 24);
    const TColor c3 = form->Colors[3];
    // The lowest byte of the colour is written first, each byte as two hex digits: 0x030201
    // becomes "010203".
    QCOMPARE(colors[3], QStringLiteral("%1%2%3")
                            .arg(c3 & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c3 >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c3 >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper());
    // Outside the drawing area nothing opens.
    QVERIFY(!DrawnCellAt(*form, QPoint(20, 20)).has_value());
  }
};

CORVANA_WINDOW_TEST_MAIN(ExploreLaunchTest)
#include "ExploreLaunchTest.moc"
