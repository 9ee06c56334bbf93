// The status line under the pointer: the row, the entry and its value of the
// cell whose colour the pixel shows. Checked at pixels worked out by hand, at
// 500000 rows against binomials evaluated directly, and over every pixel of
// a drawing whose unpainted (negative) entries leave the rows below showing.

#include <QMouseEvent>
#include <cmath>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "fuzz/PlainRows.h"
#include "platform/StatusLine.h"

namespace {

// The stated layout of the area 160 ... 752 x 10 ... 516 for N rows: the row
// whose 2-pixel band is painted last on line y (rows advance by h < 2), and
// the entry column x shows in it (one-pixel columns).
struct THandLayout {
  int N;
  float h = 0;
  float w = 0;
  int c = 0;

  explicit THandLayout(int range) : N(range) {
    h = static_cast<float>(506.0 / (N + 1.0));
    w = static_cast<float>(592.0 / (N + 1.0));
    c = static_cast<int>((160.0 + 752.0 - w) * 0.5);
  }
  int LastRowOn(int y) const {
    int last = -1;
    float prevBottom = 1000000.0F;
    for (int n = 1; n < N; ++n) {
      float top = static_cast<float>(n * static_cast<double>(h) + 10.0);
      const float bottom = static_cast<float>(top + 2.0);
      if (top > prevBottom) top = prevBottom;
      prevBottom = bottom;
      if (static_cast<int>(top) <= y && y < static_cast<int>(bottom)) last = n;
    }
    return last;
  }
  // The entry at column x of row n in the column layout, or -1 for none.
  int EntryAt(int n, int x) const {
    const int x0 = static_cast<int>(c - 592.0 * n / (2.0 * N));
    const std::int64_t j = x - x0;
    if (j < 0 || j * N >= 592LL * n) return -1;
    return static_cast<int>(j * N / 592);
  }
};

}  // namespace

class ReadoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  void cleanup() { form.reset(); }

  // Defaults: apex (453, 10) - (457, 13); row 1 cells (450, 13) - (455, 17)
  // and (455, 13) - (459, 17); row 2 [1 0 1], its middle cell (453, 17) - (457, 21).
  void theDefaultDrawingAtPixelsWorkedOutByHand_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("readout");
    QTest::newRow("apex") << QPoint(454, 11) << "Row 0, entry 0: 1";
    QTest::newRow("row 1, left cell") << QPoint(450, 13) << "Row 1, entry 0: 1";
    QTest::newRow("row 1, right cell") << QPoint(458, 16) << "Row 1, entry 1: 1";
    QTest::newRow("row 2, middle cell") << QPoint(456, 20) << "Row 2, entry 1: 0";
    QTest::newRow("white, right of row 1") << QPoint(459, 16) << "";
    QTest::newRow("white area") << QPoint(200, 300) << "";
    QTest::newRow("left of the area") << QPoint(159, 300) << "";
  }

  void theDefaultDrawingAtPixelsWorkedOutByHand() {
    QFETCH(QPoint, at);
    QFETCH(QString, readout);
    Click(form->DrawButton);
    QCOMPARE(form->CellReadout(at.x(), at.y()), readout);
    // The pointer there: the status line says so, and says the status again
    // where there is no cell.
    QTest::mouseMove(form.get(), at);
    QCOMPARE(form->StatusLine->Text(), readout.isEmpty() ? QString("Drawn: 128 rows") : readout);
  }

  // One drawing, read at points from the apex to the last line.
  void fiveHundredThousandRowsAgainstDirectBinomials() {
    constexpr int kRange = 500000;
    constexpr int kPrime = 9973;
    form->RangeSpinEdit->SetValue(kRange);
    form->ModSpinEdit->SetValue(kPrime);
    Click(form->Remainder);
    Click(form->DrawButton);
    const THandLayout hand(kRange);
    const struct {
      const char* where;
      QPoint at;
    } points[] = {{"near the apex", {456, 12}},  {"upper third", {420, 150}},
                  {"middle", {456, 300}},        {"lower left", {200, 480}},
                  {"last line, left edge", {160, 515}}, {"last line, right", {750, 515}}};
    for (const auto& [where, at] : points) {
      const int n = hand.LastRowOn(at.y());
      QVERIFY2(n > 0, where);
      const int k = hand.EntryAt(n, at.x());
      QVERIFY2(k >= 0, where);
      const auto value = static_cast<std::int32_t>(
          LucasBinomial(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(k), static_cast<std::uint64_t>(kPrime)));
      QCOMPARE(form->CellReadout(at.x(), at.y()), QString("Row %1, entry %2: %3").arg(n).arg(k).arg(value));
      // And that is the colour the pixel shows.
      QCOMPARE(form->Canvas.Pixel(at.x(), at.y()), form->Colors[static_cast<std::size_t>(value)]);
    }
  }

  // K = -1 gives negative entries, which no colour selects: they leave the
  // row below showing. Every pixel shows the colour of the value of the cell
  // its readout names, and that value is the entry's, from the plain loop.
  void everyPixelShowsTheCellItsReadoutNames() {
    constexpr int kRange = 300;
    constexpr int kModulus = 7;
    form->RangeSpinEdit->SetValue(kRange);
    form->ModSpinEdit->SetValue(kModulus);
    form->kspinedit->SetValue(-1);
    Click(form->Remainder);
    form->ShuffleCheckBox->setChecked(false);
    form->Color0CheckBox->setChecked(false);
    const TColor palette[kModulus] = {0x000011, 0x002200, 0x330000, 0x444444, 0x550055, 0x006666, 0x777700};
    for (std::size_t i = 0; i < kModulus; ++i) form->Swatches[i]->SetColor(palette[i]);
    Click(form->DrawButton);

    std::vector<std::vector<std::int32_t>> rows;
    TPlainRows plain;
    plain.Start(kRange);
    rows.emplace_back(plain.Row().begin(), plain.Row().end());
    for (int n = 1; n < kRange; ++n) {
      plain.Advance(n, -1, 1, 0, kModulus, false);
      rows.emplace_back(plain.Row().begin(), plain.Row().end());
    }
    const THandLayout hand(kRange);
    int showingARowBelow = 0;
    for (int y = 10; y < 518; ++y) {
      const int last = hand.LastRowOn(y);
      for (int x = 160; x < 752; ++x) {
        const auto cell = form->Cells.At(x, y);
        const TColor shown = form->Canvas.Pixel(x, y);
        if (!cell) {
          QVERIFY2(shown == clWhite, qPrintable(QString("(%1, %2) has no cell but is painted").arg(x).arg(y)));
          continue;
        }
        const auto& row = rows[static_cast<std::size_t>(cell->Row)];
        QCOMPARE(cell->Value, row[static_cast<std::size_t>(cell->Entry)]);
        QVERIFY(cell->Value >= 0);
        QCOMPARE(shown, palette[cell->Value]);
        if (cell->Row < last) ++showingARowBelow;
      }
    }
    QVERIFY(showingARowBelow > 0);  // the gaps were there and were followed
  }

 private:
  std::unique_ptr<TForm1> form;
};

CORVANA_WINDOW_TEST_MAIN(ReadoutTest)
#include "ReadoutTest.moc"
