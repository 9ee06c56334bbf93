// How the explorer's picture moves between views: the wheel's zoom glides
// over a few frames to the exact view and a burst of steps is one step of
// the history; a held arrow pans on until it is let go.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "explore/ExploreWindow.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kTimeoutMs = 20000;

void SendWheel(QWidget* widget, QPoint at, int delta) {
  QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

void SendKey(QWidget* widget, QEvent::Type type, int key, bool autoRepeat) {
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(widget, &event);
}

double ToDouble(TRatio r) { return static_cast<double>(r.Num) / static_cast<double>(r.Den); }

// The cell pixel (x, y) of the view shows.
std::pair<std::uint64_t, std::uint64_t> CellAt(const TExploreView& view, QPoint at) {
  std::uint64_t n = 0, k = 0;
  if (!view.View().RowAt(at.y(), n) || !view.View().EntryAt(at.x(), n, k)) return {~0ULL, ~0ULL};
  return {n, k};
}

}  // namespace

class ExploreMotionTest : public QObject {
  Q_OBJECT

 private slots:
  void wheelGlidesToTheExactView_data() {
    QTest::addColumn<int>("notches");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<TRatio>("scale");  // of the whole 129 rows over 506 pixels, by 4/5 a notch in
    QTest::newRow("one notch in") << 1 << QPoint(300, 400) << TRatio::Of(129 * 4, 506 * 5);
    QTest::newRow("three notches in at once") << 3 << QPoint(300, 400) << TRatio::Of(129 * 64, 506 * 125);
    QTest::newRow("two notches out") << -2 << QPoint(100, 53) << TRatio::Of(129 * 25, 506 * 16);
  }

  void wheelGlidesToTheExactView() {
    QFETCH(int, notches);
    QFETCH(QPoint, at);
    QFETCH(TRatio, scale);
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    // Deep enough that zooming out is not held at the apex.
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QString()));
    QVERIFY(WaitForFrame(*w, kTimeoutMs));
    const TExploreView before = c->View();
    const auto cell = CellAt(before, at);
    std::vector<TExploreView> frames;
    connect(c, &TExploreCanvas::glided, this, [&] { frames.push_back(c->Drawn()); });
    SendWheel(c, at, notches * 120);
    // The view is the target at once; the picture follows it.
    QCOMPARE(c->View().Scale(), scale);
    QVERIFY(c->Gliding());
    QVERIFY(!c->FrameCurrent());
    QVERIFY(QTest::qWaitFor([&] { return !c->Gliding(); }, kTimeoutMs));
    QVERIFY2(frames.size() >= 3, "a glide of at least three frames");
    QVERIFY(frames.back() == c->View());
    // Every frame on the way: a scale strictly between, each nearer the
    // target, with the cell under the pointer staying under it.
    double last = ToDouble(before.Scale());
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const double s = ToDouble(frames[i].Scale());
      if (notches > 0) QVERIFY2(s < last && s > ToDouble(scale), qPrintable(QString::number(i)));
      else QVERIFY2(s > last && s < ToDouble(scale), qPrintable(QString::number(i)));
      QVERIFY(CellAt(frames[i], at) == cell);
      last = s;
    }
    QVERIFY(CellAt(c->View(), at) == cell);
    QVERIFY(WaitForFrame(*w, kTimeoutMs));
    QVERIFY(c->LastFrame()->View == c->View().View());
  }

  void burstOfWheelStepsIsOneStepOfTheHistory() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    const TExploreView start = c->View();
    const QPoint at(250, 300);
    SendWheel(c, at, 120);
    SendWheel(c, at, 120);
    SendWheel(c, at, 120);
    QCOMPARE(c->View().Scale(), TRatio::Of(129 * 64, 506 * 125));
    QVERIFY(QTest::qWaitFor([&] { return !c->Gliding(); }, kTimeoutMs));
    QCOMPARE(c->HistorySize(), 1U);
    const TExploreView zoomed = c->View();
    // A key afterwards is a step of its own.
    QTest::keyClick(c, Qt::Key_Plus);
    QCOMPARE(c->HistorySize(), 2U);
    QVERIFY(c->Back());
    QVERIFY(c->View() == zoomed);
    QVERIFY(c->Back());
    QVERIFY(c->View() == start);
  }

  void keysDuringAGlideGoOnFromItsTarget() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    SendWheel(c, QPoint(100, 200), 2 * 120);
    const TExploreView target = c->View();
    QVERIFY(c->Gliding());
    QTest::keyClick(c, Qt::Key_Right);
    QVERIFY(!c->Gliding());
    QVERIFY(c->Drawn() == c->View());
    // No frame of the glide went to the history: back is the target, then the start.
    QVERIFY(c->Back());
    QVERIFY(c->View() == target);
    QVERIFY(c->Back());
    QVERIFY(c->View() == TExploreView::Whole(128, kWidth, kHeight));
  }

  void heldArrowPansOnUntilLetGo_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rowSign");  // how the top row moves: -1, 0, 1
    QTest::addColumn<int>("uSign");    // how the left edge moves
    QTest::newRow("right looks right") << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("left looks left") << int(Qt::Key_Left) << 0 << -1;
    QTest::newRow("down looks down") << int(Qt::Key_Down) << 1 << 0;
    QTest::newRow("up looks up") << int(Qt::Key_Up) << -1 << 0;
  }

  void heldArrowPansOnUntilLetGo() {
    QFETCH(int, key);
    QFETCH(int, rowSign);
    QFETCH(int, uSign);
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QString()));
    const TExploreView start = c->View();
    const std::size_t history = c->HistorySize();
    SendKey(c, QEvent::KeyPress, key, false);
    const TExploreView tapped = c->View();
    // The platform's repeats of the key held down.
    SendKey(c, QEvent::KeyRelease, key, true);
    SendKey(c, QEvent::KeyPress, key, true);
    QVERIFY(c->Holding());
    const auto far = [&](const TExploreView& a, const TExploreView& b) {
      // At least three of the held steps (a 64th of the width each) past b.
      const auto rows = static_cast<double>(a.TopRow()) - static_cast<double>(b.TopRow());
      const auto us = static_cast<double>(a.LeftU()) - static_cast<double>(b.LeftU());
      const double rowStep = kWidth / 64 * ToDouble(a.Scale()), uStep = kWidth / 64 * ToDouble(a.UScale());
      return rowSign != 0 ? rows * rowSign >= 3 * rowStep && us == 0 : us * uSign >= 3 * uStep && rows == 0;
    };
    QVERIFY(QTest::qWaitFor([&] { return far(c->View(), tapped); }, kTimeoutMs));
    SendKey(c, QEvent::KeyRelease, key, false);
    QVERIFY(!c->Holding());
    const TExploreView released = c->View();
    QTest::qWait(100);
    QVERIFY(c->View() == released);
    // The whole hold is one step of the history.
    QCOMPARE(c->HistorySize(), history + 1);
    QVERIFY(c->Back());
    QVERIFY(c->View() == start);
  }

  // Z or the middle button held zooms on about the pointer, the cell under
  // it staying there, until let go: one step of the history.
  void heldZoomGoesOnAboutThePointerUntilLetGo_data() {
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<int>("direction");
    QTest::newRow("Z zooms in") << false << 1;
    QTest::newRow("X zooms out") << false << -1;
    QTest::newRow("middle button zooms in") << true << 1;
    QTest::newRow("Shift and the middle button zoom out") << true << -1;
  }

  void heldZoomGoesOnAboutThePointerUntilLetGo() {
    QFETCH(bool, mouse);
    QFETCH(int, direction);
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QStringLiteral("+1000")));
    const TExploreView start = c->View();
    const std::size_t history = c->HistorySize();
    const QPoint at(150, 200);
    QTest::mouseMove(c, at);
    const auto cell = CellAt(start, at);
    const Qt::KeyboardModifiers shift = direction < 0 ? Qt::ShiftModifier : Qt::NoModifier;
    if (mouse) {
      QTest::mousePress(c, Qt::MiddleButton, shift, at);
    } else {
      c->StartZooming(direction, at);  // as Z or X pressed with the pointer at `at`
    }
    QVERIFY(c->Zooming());
    // Twice in or out at least, a tick at a time.
    const double startScale = ToDouble(start.Scale());
    QVERIFY(QTest::qWaitFor(
        [&] {
          const double ratio = ToDouble(c->View().Scale()) / startScale;
          return direction > 0 ? ratio <= 0.5 : ratio >= 2;
        },
        kTimeoutMs));
    if (direction > 0) QVERIFY(CellAt(c->View(), at) == cell);
    if (mouse) {
      QTest::mouseRelease(c, Qt::MiddleButton, shift, at);
    } else {
      c->StopZooming();
    }
    QVERIFY(!c->Zooming());
    const TExploreView released = c->View();
    QTest::qWait(100);
    QVERIFY(c->View() == released);
    QCOMPARE(c->HistorySize(), history + 1);
    QVERIFY(c->Back());
    QVERIFY(c->View() == start);
  }

  void heldZKeyZoomsUntilItsRelease() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QStringLiteral("+1000")));
    const TExploreView start = c->View();
    SendKey(c, QEvent::KeyPress, Qt::Key_Z, false);
    QVERIFY(c->Zooming());
    // The platform's repeats change nothing; only the last release ends it.
    SendKey(c, QEvent::KeyRelease, Qt::Key_Z, true);
    SendKey(c, QEvent::KeyPress, Qt::Key_Z, true);
    QVERIFY(c->Zooming());
    QVERIFY(QTest::qWaitFor([&] { return ToDouble(c->View().Scale()) < ToDouble(start.Scale()) / 1.5; }, kTimeoutMs));
    SendKey(c, QEvent::KeyRelease, Qt::Key_Z, false);
    QVERIFY(!c->Zooming());
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreMotionTest)
#include "ExploreMotionTest.moc"
