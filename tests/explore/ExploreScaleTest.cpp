// The explorer on a screen of two device pixels to a logical one
// (QT_SCALE_FACTOR=2): the picture has the screen's pixels, each its own
// cell (held against Lucas for p = 2), and the mouse counts the same pixels.
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <memory>

#include "explore/ExploreActions.h"
#include "explore/ExploreWindow.h"
#include "explore/StartHint.h"
#include "platform/Application.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kTimeoutMs = 20000;
constexpr int kRatio = 2;

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void SendWheel(QWidget* widget, QPoint at, int delta) {
  QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class ExploreScaleTest : public QObject {
  Q_OBJECT

 private slots:
  void pictureHasTheScreensPixels() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    QCOMPARE(c->devicePixelRatioF(), double(kRatio));
    w->Actions().Hint->hide();  // the first start's hint lies over the picture
    QVERIFY(WaitForFrame(*w, kTimeoutMs));
    const QSize pixels(kWidth * kRatio, kHeight * kRatio);
    QCOMPARE(c->PictureSize(), pixels);
    QVERIFY(c->View() == TExploreView::Whole(128, pixels.width(), pixels.height()));
    QCOMPARE(c->LastFrame()->Image.Width, pixels.width());
    QCOMPARE(c->LastFrame()->Image.Height, pixels.height());
    // On the screen pixel for pixel as the picture, away from the focus frame.
    const QImage screen = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = c->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), pixels);
    const TTriangleView view = c->View().View();
    const std::int32_t odd = c->Settings().Recipe.Colors[1];
    int cells = 0;
    for (int y = 8; y < pixels.height() - 8; y += 3) {
      for (int x = 8; x < pixels.width() - 8; x += 5) {
        QVERIFY2(screen.pixel(x, y) == picture.pixel(x, y), qPrintable(QStringLiteral("%1 %2").arg(x).arg(y)));
        std::uint64_t n = 0, k = 0;
        if (!view.RowAt(y, n) || !view.EntryAt(x, n, k)) continue;
        // C(n, k) is odd exactly when k's bits lie within n's.
        std::int32_t value = -1;
        QVERIFY(c->PixelValue(x, y, value));
        QCOMPARE(value, (k & ~n) == 0 ? 1 : 0);
        if (value == 1) QCOMPARE(picture.pixelColor(x, y).rgb(), QColor(odd & 0xFF, (odd >> 8) & 0xFF, (odd >> 16) & 0xFF).rgb());
        ++cells;
      }
    }
    QVERIFY(cells > 10000);
  }

  void mouseCountsTheScreensPixels() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    // A drag of 100 logical pixels up is 200 of the screen's at 129 / 1012 rows each: 25 rows.
    SendMouse(c, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseMove, QPoint(300, 200), Qt::NoButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(c->View().TopRow(), 25U);
    // The wheel keeps the cell under the screen's pixel below the pointer.
    const QPoint at(150, 220);
    std::uint64_t n0 = 0, k0 = 0, n1 = 0, k1 = 0;
    QVERIFY(c->View().View().RowAt(at.y() * kRatio, n0) && c->View().View().EntryAt(at.x() * kRatio, n0, k0));
    SendWheel(c, at, 2 * 120);
    QVERIFY(c->View().View().RowAt(at.y() * kRatio, n1) && c->View().View().EntryAt(at.x() * kRatio, n1, k1));
    QCOMPARE(n1, n0);
    QCOMPARE(k1, k0);
  }
};

// As CORVANA_EXPLORE_TEST_MAIN, on a screen scaled by two.
int main(int argc, char** argv) {
  QTemporaryDir config;
  if (!config.isValid()) {
    std::fputs("cannot make a temporary configuration folder\n", stderr);
    return 1;
  }
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", QByteArray::number(kRatio));
  TApplication app(argc, argv);
  ExploreScaleTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "ExploreScaleTest.moc"
