// A double click on the main window's drawing opens the explorer at the
// clicked cell: with the arguments the main window gives it (read as the
// explorer's command line reads them), the explorer's window, of any size,
// shows that cell at the middle of its picture, outlined on the screen and
// not in the picture itself.
#include <QTest>
#include <memory>

#include "explore/ExploreSession.h"
#include "explore/ExploreWindow.h"
#include "explore/MarkArgument.h"
#include "picture/ViewLocation.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/WindowFixture.h"
#include "window/ExploreLaunch.h"

namespace {

constexpr int kTimeoutMs = 20000;

// The cell the pixel of the view shows.
bool CellAt(const TExploreView& view, int x, int y, std::uint64_t& n, std::uint64_t& k) {
  return view.View().RowAt(y, n) && view.View().EntryAt(x, n, k);
}

}  // namespace

class ExploreMarkTest : public QObject {
  Q_OBJECT

 private slots:
  void doubleClickedCellOpensAtTheMiddleOutlined_data() {
    QTest::addColumn<QPoint>("at");  // in the main window's drawing of 20 rows
    QTest::addColumn<QSize>("canvas");
    // A cell nearer the apex than half the view's rows: in the middle across,
    // the apex at the top (no view reaches above row 0).
    QTest::addColumn<bool>("nearApex");
    QTest::newRow("a cell low on the left, a wide window") << QPoint(300, 420) << QSize(900, 520) << false;
    QTest::newRow("a cell near the apex, a tall window") << QPoint(455, 60) << QSize(500, 700) << true;
    QTest::newRow("a cell on the right, the drawing's size") << QPoint(520, 330) << QSize(592, 506) << false;
  }

  void doubleClickedCellOpensAtTheMiddleOutlined() {
    QFETCH(QPoint, at);
    QFETCH(QSize, canvas);
    QFETCH(bool, nearApex);
    auto form = NewWindow();
    TypeInto(form->RangeSpinEdit, QStringLiteral("20"));
    Click(form->DrawButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->Drawing, kTimeoutMs);
    const std::optional<TDrawnCell> cell = DrawnCellAt(*form, at);
    QVERIFY(cell.has_value());
    const QStringList args = ExploreArguments(*form, *cell);
    QCOMPARE(args.size(), 3);
    QVERIFY(args[0].startsWith(QStringLiteral("--location=")) && args[2].startsWith(QStringLiteral("--mark=")));
    const TMarkedCell mark = ParseMark(args[2].mid(7).toStdString());
    QCOMPARE(mark.Row, static_cast<std::uint64_t>(cell->Row));
    QCOMPARE(mark.Entry, static_cast<std::uint64_t>(cell->Entry));

    TExploreWindow w;
    w.Canvas()->setFixedSize(canvas);
    auto* session = new TExploreSession(w);
    QString error;
    QVERIFY2(session->Start({true, args[0].mid(11), {}, mark}, error), qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TExploreCanvas* c = w.Canvas();
    QVERIFY(QTest::qWaitFor([&] { return c->FrameCurrent(); }, kTimeoutMs));
    // The clicked cell at the middle pixel of the picture.
    const auto middleLine = [&] {
      if (!nearApex) return c->height() / 2;
      // The middle of the lines that show the cell's row.
      int first = -1, last = -1;
      std::uint64_t row = 0;
      for (int y = 0; y < c->height() && c->View().View().RowAt(y, row) && row <= mark.Row; ++y) {
        if (row == mark.Row) last = y, first = first < 0 ? y : first;
      }
      return (first + last) / 2;
    };
    std::uint64_t n = 0, k = 0;
    QVERIFY(CellAt(c->View(), c->width() / 2, middleLine(), n, k));
    QCOMPARE(n, mark.Row);
    QCOMPARE(k, mark.Entry);
    if (nearApex) QCOMPARE(c->View().TopRow(), 0U);
    // Outlined on the screen: dark around the cell, light just inside,
    // where the picture itself shows the cell's colour.
    const int y = middleLine();
    int left = c->width() / 2;
    for (std::uint64_t kk = 0; left > 0 && CellAt(c->View(), left - 1, y, n, kk) && kk == mark.Entry; --left) {
    }
    const QImage screen = c->grab().toImage();
    const QImage picture = c->Picture();
    const QColor inside = picture.pixelColor(left + 3, y);
    QCOMPARE(picture.pixelColor(left + 1, y), inside);
    QCOMPARE(screen.pixelColor(left + 1, y), QColor(Qt::white));
    QCOMPARE(screen.pixelColor(left - 2, y), QColor(Qt::black));
    QCOMPARE(screen.pixelColor(left + 3, y), inside);
    // Until it is moved, the view keeps the cell at the middle through a new size.
    c->setFixedSize(canvas.width() - 101, canvas.height() - 37);
    QVERIFY(CellAt(c->View(), c->width() / 2, middleLine(), n, k));
    QCOMPARE(n, mark.Row);
    QCOMPARE(k, mark.Entry);
  }

  void markOutsideTheTriangleIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    QTest::newRow("entry past the row") << "5,6" << "entry 6 lies past the end of row 5";
    QTest::newRow("no entry") << "12" << "ROW,ENTRY";
    QTest::newRow("row past 10^18") << "1000000000000000001,0" << "row of --mark";
    QTest::newRow("not a number") << "x,1" << "row of --mark";
  }

  void markOutsideTheTriangleIsRefused() {
    QFETCH(QString, text);
    QFETCH(QString, says);
    try {
      ParseMark(text.toStdString());
      QFAIL("no error");
    } catch (const TViewError& e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains(says), e.what());
    }
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreMarkTest)
#include "ExploreMarkTest.moc"
