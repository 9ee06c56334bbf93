// A drag in the explorer's real window moves the picture by exactly the
// pixels the pointer moved, at every magnification: the new picture is the
// old one shifted (equal wherever both show), the cell under the pointer
// stays the same, and a location copied after a drag by part of a cell
// reopens to the very same picture. A location of another size than the
// window's opens with its middle at the middle of the window, its scale kept.
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <memory>

#include "explore/CellOutline.h"
#include "explore/CellOverlays.h"
#include "explore/ExploreSession.h"
#include "explore/SaveFraming.h"
#include "explore/ExploreWindow.h"
#include "picture/ViewLocation.h"
#include "picture/ViewPainter.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/ViewMiddle.h"

namespace {

constexpr int kTimeoutMs = 20000;

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Pixels of `after` that differ from `before` moved by (dx, dy), where both show.
int ShiftedDifferences(const QImage& before, const QImage& after, int dx, int dy) {
  int differ = 0;
  for (int y = std::max(0, dy); y < std::min(after.height(), before.height() + dy); ++y) {
    for (int x = std::max(0, dx); x < std::min(after.width(), before.width() + dx); ++x) {
      if (after.pixel(x, y) != before.pixel(x - dx, y - dy)) ++differ;
    }
  }
  return differ;
}

// The cell the status bar names: "row N, entry K" of its text.
QString StatusCell(TExploreWindow& w) { return w.CellStatus()->text().section(QLatin1Char(':'), 0, 0); }

// Distinct colours by residue mod 7, so that a shift shows in the picture.
void ShowResidues(TExploreWindow& w) {
  const QString text = QStringLiteral("corvana:m=7;mode=remainder;top=0;left=-1;scale=1/1;size=592x506");
  QString error;
  QVERIFY2(w.OpenLocation(text, error), qPrintable(error));
}

// The overlays that move with the cells (the block grid, the cell under the
// pointer at `pointer`, the outline of cell (n, k)) over white, as the canvas
// draws them. They are drawn on a larger image and cut out: a slanted line
// that the image's edge clips can come out a pixel over, since Qt clips it
// where the edge meets it, which a shift moves along the line.
QImage Overlays(const TTriangleView& view, QPoint pointer, std::uint64_t n, std::uint64_t k) {
  constexpr int kRoom = 1000;
  QImage image(view.Width() + 2 * kRoom, view.Height() + 2 * kRoom, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(kRoom, kRoom);
  TExploreSettings settings;
  settings.Recipe.Prime = 7;
  TOverlays overlays;
  overlays.Grid = true;
  overlays.Pointer = true;
  PaintOverlays(painter, view, settings, nullptr, image, overlays, pointer);
  if (const std::optional<QRectF> cell = CellRect(view, n, k)) PaintCellOutline(painter, *cell);
  return image.copy(kRoom, kRoom, view.Width(), view.Height());
}

// The labels of values, as picture pixels and values painted for the view.
std::vector<TCellLabel> Labels(const TTriangleView& view) {
  TExploreSettings settings;
  settings.Recipe.Rule.Modulus = 7;
  settings.Recipe.Coloring = TColoring::Residue;
  TExploreImage image;
  TViewPainter(settings).Paint(view, 1, image, nullptr);
  const QImage picture(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                       static_cast<qsizetype>(image.Width) * 4, QImage::Format_RGBX8888);
  QImage font(1, 1, QImage::Format_RGB32);
  return CellLabels(view, image, picture, QFontMetrics(QPainter(&font).font()));
}

}  // namespace

Q_DECLARE_METATYPE(TRatio)

class ExploreDragTest : public QObject {
  Q_OBJECT

 private slots:
  void dragMovesThePictureByThePointersPixels_data() {
    QTest::addColumn<TRatio>("rows");  // rows down a pixel
    QTest::addColumn<TRatio>("us");    // half cells across a pixel
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<quint64>("row");  // at the middle, 7^3 - 1: no entry of it is 0 mod 7
    QTest::newRow("256 pixels a cell, 1 pixel right") << TRatio{1, 256} << TRatio{1, 128} << QPoint(1, 0) << quint64(342);
    QTest::newRow("256 pixels a cell, 1 pixel down") << TRatio{1, 256} << TRatio{1, 128} << QPoint(0, 1) << quint64(342);
    QTest::newRow("256 pixels a cell, 3 pixels up and right") << TRatio{1, 256} << TRatio{1, 128} << QPoint(3, -3) << quint64(342);
    QTest::newRow("256 pixels a cell, 7 pixels down and left") << TRatio{1, 256} << TRatio{1, 128} << QPoint(-7, 7) << quint64(342);
    QTest::newRow("37 pixels a cell, 3 pixels") << TRatio{1, 37} << TRatio{2, 37} << QPoint(3, 3) << quint64(342);
    QTest::newRow("7 pixels for 3 cells, 1 pixel") << TRatio{3, 7} << TRatio{6, 7} << QPoint(1, -1) << quint64(342);
    QTest::newRow("7 pixels for 3 cells, 7 pixels") << TRatio{3, 7} << TRatio{6, 7} << QPoint(-7, -7) << quint64(342);
    QTest::newRow("1000 cells in 3 pixels, 1 pixel") << TRatio{1000, 3} << TRatio{2000, 3} << QPoint(1, -1) << quint64(5000000);
    QTest::newRow("cells not square, 100 by 37 pixels, 7 pixels")
        << TRatio{1, 100} << TRatio{2, 37} << QPoint(7, -7) << quint64(342);
  }

  void dragMovesThePictureByThePointersPixels() {
    QFETCH(TRatio, rows);
    QFETCH(TRatio, us);
    QFETCH(QPoint, move);
    QFETCH(quint64, row);
    auto w = NewWindow();
    ShowResidues(*w);
    TExploreCanvas* c = w->Canvas();
    TExploreView view = TExploreView::Of(0, 0, rows, us, kWidth, kHeight);
    view.CentreOn(row, row * 2 / 5);
    c->SetView(view);
    QVERIFY(WaitForFrame(*w, kTimeoutMs));
    const QImage before = c->Picture();
    const QPoint from(300, 250);
    SendMouse(c, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    const QString cell = StatusCell(*w);
    QVERIFY2(cell.startsWith(QStringLiteral("row ")), qPrintable(cell));

    SendMouse(c, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseMove, from + move, Qt::NoButton, Qt::LeftButton);
    // Until the new picture comes (it is handed over through the event loop,
    // not run here), the last one is drawn moved by the same pixels; the
    // focus frame along the edges aside.
    QCOMPARE(StatusCell(*w), cell);
    const QImage during = c->grab().toImage().copy(2, 2, kWidth - 4, kHeight - 4);
    QCOMPARE(ShiftedDifferences(before.copy(2, 2, kWidth - 4, kHeight - 4), during, move.x(), move.y()), 0);
    SendMouse(c, QEvent::MouseButtonRelease, from + move, Qt::LeftButton, Qt::NoButton);
    QVERIFY(WaitForFrame(*w, kTimeoutMs));
    const QImage after = c->Picture();
    QCOMPARE(ShiftedDifferences(before, after, move.x(), move.y()), 0);
    // Not the same picture either: it did move.
    QVERIFY(ShiftedDifferences(before, after, 0, 0) > 0);
    QCOMPARE(StatusCell(*w), cell);
    QCOMPARE(c->View().Scale(), view.Scale());
    QCOMPARE(c->View().UScale(), view.UScale());

    // The location copied now reopens to the same pixels, in another window.
    const QString location = w->CopyLocation();
    auto again = NewWindow();
    QString error;
    QVERIFY2(again->OpenLocation(location, error), qPrintable(error));
    QVERIFY(WaitForFrame(*again, kTimeoutMs));
    QCOMPARE(again->Canvas()->View().View(), c->View().View());
    QCOMPARE(ShiftedDifferences(after, again->Canvas()->Picture(), 0, 0), 0);
  }

  // A drag of many small moves, as a hand makes, ends where one move of the
  // same pixels does, and back where it started when it returns.
  void smallMovesAddUp() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    TExploreView view = TExploreView::Of(0, 0, TRatio{1, 256}, TRatio{1, 128}, kWidth, kHeight);
    view.CentreOn(1000, 400);
    c->SetView(view);
    const QPoint from(200, 200);
    SendMouse(c, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) SendMouse(c, QEvent::MouseMove, from + QPoint(i, -2 * i), Qt::NoButton, Qt::LeftButton);
    TExploreView once = view;
    once.Pan(10, -20);
    QCOMPARE(c->View(), once);
    QVERIFY(c->View().RowPart() != 0 && c->View().UPart() != 0);
    SendMouse(c, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(c->View(), view);
  }

  // What is drawn over the picture moves with it, by the same pixels: the
  // grid, the cell under the pointer, the outline of a marked cell, the values
  // written in the cells.
  void overlaysMoveWithThePicture_data() {
    QTest::addColumn<TRatio>("rows");
    QTest::addColumn<TRatio>("us");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("wholeCells");  // cells wholly inside the picture, to compare labels
    QTest::newRow("256 pixels a cell, 3 pixels") << TRatio{1, 256} << TRatio{1, 128} << QPoint(3, -3) << false;
    QTest::newRow("37 pixels a cell, 7 pixels") << TRatio{1, 37} << TRatio{2, 37} << QPoint(-7, 7) << true;
    QTest::newRow("cells not square, 1 pixel") << TRatio{1, 19} << TRatio{2, 101} << QPoint(1, 1) << true;
  }

  void overlaysMoveWithThePicture() {
    QFETCH(TRatio, rows);
    QFETCH(TRatio, us);
    QFETCH(QPoint, move);
    QFETCH(bool, wholeCells);
    TExploreView view = TExploreView::Of(0, 0, rows, us, kWidth, kHeight);
    view.CentreOn(342, 136);
    TExploreView moved = view;
    moved.Pan(move.x(), move.y());
    const QPoint pointer(300, 250);
    const QImage before = Overlays(view.View(), pointer, 342, 136);
    const QImage after = Overlays(moved.View(), pointer + move, 342, 136);
    QVERIFY(ShiftedDifferences(before, QImage(kWidth, kHeight, QImage::Format_RGB32), 0, 0) > 0);
    QCOMPARE(ShiftedDifferences(before, after, move.x(), move.y()), 0);
    // The labels of cells whole in both pictures: the same cells, moved.
    const std::vector<TCellLabel> labelsBefore = Labels(view.View()), labelsAfter = Labels(moved.View());
    const QRect inside(QPoint(8, 8), QPoint(kWidth - 9, kHeight - 9));
    int compared = 0;
    for (const TCellLabel& a : labelsAfter) {
      if (!inside.contains(a.Cell) || !inside.contains(a.Cell.translated(-move))) continue;
      const auto same = std::find_if(labelsBefore.begin(), labelsBefore.end(), [&](const TCellLabel& b) {
        return b.Row == a.Row && b.Entry == a.Entry;
      });
      QVERIFY(same != labelsBefore.end());
      QCOMPARE(a.Cell, same->Cell.translated(move));
      QCOMPARE(a.Text, same->Text);
      ++compared;
    }
    QCOMPARE(compared > 0, wholeCells);
  }

  // Drags by part of a cell are steps of the history, each given back as it
  // was; "Save view" at the window's size saves the very view on screen.
  void historyAndSavesKeepTheParts() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    TExploreView view = TExploreView::Of(0, 0, TRatio{1, 256}, TRatio{1, 128}, kWidth, kHeight);
    view.CentreOn(342, 136);
    c->SetView(view);
    const auto drag = [&](QPoint move) {
      const QPoint from(100, 100);
      SendMouse(c, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      SendMouse(c, QEvent::MouseMove, from + move, Qt::NoButton, Qt::LeftButton);
      SendMouse(c, QEvent::MouseButtonRelease, from + move, Qt::LeftButton, Qt::NoButton);
    };
    const std::size_t steps = c->HistorySize();
    drag(QPoint(1, 0));
    const TExploreView once = c->View();
    drag(QPoint(0, -3));
    QCOMPARE(c->HistorySize(), steps + 2);
    const TTriangleView shown = c->View().View();
    QVERIFY(shown.RowPart() != 0 && shown.UPart() != 0);
    QCOMPARE(SavedView(c->View(), kWidth, kHeight, TSaveFraming::SameScale), shown);
    QVERIFY(c->Back());
    QCOMPARE(c->View(), once);
    QVERIFY(c->Back());
    QCOMPARE(c->View(), view);
    QVERIFY(c->Forward());
    QCOMPARE(c->View(), once);
  }

  void locationOfAnotherSizeOpensAtTheMiddle_data() {
    QTest::addColumn<QString>("location");
    QTest::newRow("smaller, magnified")
        << QStringLiteral("corvana:m=2;top=1000;left=-30;scale=1/5;size=400x300");
    QTest::newRow("larger, cells not square")
        << QStringLiteral("corvana:m=2;top=7000;left=-400;rows-per-pixel=3/2;u-per-pixel=5/1;size=792x606");
    QTest::newRow("smaller, between whole rows and half cells")
        << QStringLiteral("corvana:m=2;top=1000;left=-30;scale=1/16;row-part=3/16;u-part=5/8;size=300x200");
  }

  void locationOfAnotherSizeOpensAtTheMiddle() {
    QFETCH(QString, location);
    const TTriangleView given = ParseLocation(location.toStdString()).View;
    TExploreWindow w;
    w.Canvas()->setFixedSize(kWidth, kHeight);
    auto* session = new TExploreSession(w);
    QString error;
    QVERIFY2(session->Start({true, location, {}, std::nullopt}, error), qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const TTriangleView shown = w.Canvas()->View().View();
    QCOMPARE(shown.Width(), kWidth);
    QCOMPARE(shown.RowsPerPixel(), given.RowsPerPixel());
    QCOMPARE(shown.UPerPixel(), given.UPerPixel());
    // The middles, twice, in whole numbers: the sizes differ by even pixels, so exactly.
    const TTwiceMiddle rowsShown = RowMiddle2(shown), rowsGiven = RowMiddle2(given);
    const TTwiceMiddle usShown = UMiddle2(shown), usGiven = UMiddle2(given);
    QVERIFY2(rowsShown.Num * rowsGiven.Den == rowsGiven.Num * rowsShown.Den, "the middle down moved");
    QVERIFY2(usShown.Num * usGiven.Den == usGiven.Num * usShown.Den, "the middle across moved");
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreDragTest)
#include "ExploreDragTest.moc"
