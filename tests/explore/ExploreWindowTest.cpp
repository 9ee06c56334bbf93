// The explorer's real window on the offscreen platform: mouse, wheel, keys,
// Go to, history, locations and saved views, with the pixels held against
// number theory (Lucas and Kummer for p = 2) rather than against the painter.
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "explore/ExploreWindow.h"
#include "tests/support/ExploreTestWindow.h"
#include "platform/QtColor.h"
#include "platform/StatusLines.h"
#include "tests/support/ExploreTestMain.h"
#include "palette/ColorTable.h"
#include "picture/RegionRender.h"
#include "triangle/Limits.h"
#include "triangle/NumberTheory.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

bool WaitForFrame(TExploreWindow& w) { return WaitForFrame(w, kFrameTimeoutMs); }

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

void SendWheel(QWidget* widget, QPoint at, int delta) {
  QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// Under modulus 2 the cell (n, k) is odd exactly when k's bits lie within n's
// (Lucas), i.e. when adding k and n - k carries nowhere (Kummer).
void CheckPixelsModTwo(TExploreWindow& w) {
  const TTriangleView view = w.Canvas()->View().View();
  const TFrame* frame = w.Canvas()->LastFrame();
  QVERIFY(frame != nullptr);
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) continue;
    for (int x = 0; x < view.Width(); ++x) {
      std::uint64_t k = 0;
      const std::int32_t v = frame->Image.Values[static_cast<std::size_t>(y * view.Width() + x)];
      if (!view.EntryAt(x, n, k)) {
        QCOMPARE(v, TExploreImage::kNoCell);
        continue;
      }
      QCOMPARE(v, (n & k) == k ? 1 : 0);
    }
  }
}

// How the window's picture differs from corvana-render's picture of the
// location l (with as many samples a pixel as the window's picture mixes): its size or the first pixel that differs; empty when none does.
QString DifferenceFromRenderer(TExploreWindow& w, const TViewLocation& l) {
  TRegionJob job;
  job.Recipe = l.Recipe;
  job.Recipe.Colors = ColorTableOfDrawing(l.Recipe.Rule.Modulus, l.Recipe.Drawing, l.Recipe.BlackZero);
  // Zoomed out the window mixes samples as corvana-render's --samples does.
  if (const TFrame* frame = w.Canvas()->LastFrame()) job.Samples = frame->Samples;
  const TBitmap expected = RenderRegion(l.View, job);
  const QImage shown = w.Canvas()->Picture();
  if (shown.size() != QSize(expected.Width(), expected.Height())) {
    return QStringLiteral("the picture is %1x%2, the renderer's %3x%4")
        .arg(shown.width())
        .arg(shown.height())
        .arg(expected.Width())
        .arg(expected.Height());
  }
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      if (FromQColor(shown.pixelColor(x, y)) != expected.Pixel(x, y)) {
        return QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y);
      }
    }
  }
  return {};
}

std::unique_ptr<TExploreWindow> NewActiveWindow() {
  auto w = NewWindow();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w.get())) qWarning("the window did not become active");
  return w;
}

QAbstractButton* ButtonNamed(TExploreWindow& w, const QString& text) {
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

QStringList Words(const QString& text) {
  static const QRegularExpression kBetween(QStringLiteral("[\\s|,]+"));
  return text.split(kBetween, Qt::SkipEmptyParts);
}

// The whole text a status label is given (a plain label shows it as it is).
QString WholeText(QLabel* label) {
  const auto* lines = qobject_cast<TStatusLines*>(label);
  return lines != nullptr ? lines->Text() : label->text();
}

// The status text shows whole: every line within the label's width, the
// lines within its height, the label within the window, nothing shortened
// and every word of the text there.
void CheckShownWhole(TExploreWindow& w, QLabel* label, const QString& whole) {
  QVERIFY(label->isVisible());
  const QFontMetrics fm(label->font());
  const QRect room = label->contentsRect();
  const QStringList shown = label->text().split(QLatin1Char('\n'));
  QVERIFY2(shown.size() * fm.lineSpacing() <= room.height(), qPrintable(label->text()));
  for (const QString& line : shown) {
    QVERIFY2(fm.horizontalAdvance(line) <= room.width(),
             qPrintable(QStringLiteral("%1 pixels of %2: %3").arg(fm.horizontalAdvance(line)).arg(room.width()).arg(line)));
  }
  QVERIFY(w.rect().contains(QRect(label->mapTo(&w, room.topLeft()), room.size())));
  QVERIFY2(label->toolTip().isEmpty(), qPrintable(QStringLiteral("%1 wide: %2").arg(room.width()).arg(label->text())));
  QCOMPARE(Words(label->text()), Words(whole));
}

}  // namespace

class ExploreWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheWholeTriangleOf128Rows() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    const TExploreView& v = w->Canvas()->View();
    QCOMPARE(v.TopRow(), 0U);
    QCOMPARE(v.Scale(), (TRatio{129, 506}));
    CheckPixelsModTwo(*w);
    // The apex at the top centre, in colour 1.
    const QImage picture = w->Canvas()->Picture();
    QCOMPARE(picture.size(), QSize(kWidth, kHeight));
    QCOMPARE(picture.pixelColor(kWidth / 2, 1), ToQColor(w->Canvas()->Settings().Recipe.Colors[1]));
  }

  void wheelZoomsAboutThePointer() {
    auto w = NewWindow();
    const TExploreView before = w->Canvas()->View();
    const QPoint at(300, 400);
    std::uint64_t n0 = 0, k0 = 0, n1 = 0, k1 = 0;
    QVERIFY(before.View().RowAt(at.y(), n0) && before.View().EntryAt(at.x(), n0, k0));
    SendWheel(w->Canvas(), at, 3 * 120);
    const TExploreView after = w->Canvas()->View();
    QVERIFY(after.View().RowAt(at.y(), n1) && after.View().EntryAt(at.x(), n1, k1));
    QCOMPARE(n1, n0);
    QCOMPARE(k1, k0);
    // Three notches of 4/5.
    QCOMPARE(after.Scale(), TRatio::Of(129 * 64, 506 * 125));
    SendWheel(w->Canvas(), at, -3 * 120);
    QCOMPARE(w->Canvas()->View().Scale(), before.Scale());
  }

  void dragPansAndRubberBandFrames() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    const TExploreView start = c->View();
    SendMouse(c, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseMove, QPoint(280, 200), Qt::NoButton, Qt::LeftButton);
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(280, 200), Qt::LeftButton, Qt::NoButton);
    // 100 pixels up at 129/506 rows a pixel: 25 rows down the triangle.
    QCOMPARE(c->View().TopRow(), 25U);
    QVERIFY(c->View().LeftU() > start.LeftU());
    QCOMPARE(c->View().Scale(), start.Scale());
    QCOMPARE(c->HistorySize(), 1U);
    // A right drag frames 100 x 50 pixels: four times finer (the width is the tighter: 592/100 < 506/50).
    const TRatio scale = c->View().Scale();
    SendMouse(c, QEvent::MouseButtonPress, QPoint(200, 100), Qt::RightButton, Qt::RightButton);
    SendMouse(c, QEvent::MouseMove, QPoint(250, 130), Qt::NoButton, Qt::RightButton);
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::RightButton, Qt::NoButton);
    QCOMPARE(c->View().Scale(), TRatio::Of(scale.Num * 100, scale.Den * kWidth));
    QVERIFY(WaitForFrame(*w));
    CheckPixelsModTwo(*w);
    // A double click zooms in by two.
    const TRatio framed = c->View().Scale();
    SendMouse(c, QEvent::MouseButtonDblClick, QPoint(296, 253), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(c->View().Scale(), TRatio::Of(framed.Num, framed.Den * 2));
  }

  void keysNavigate_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("topChange");   // -1 less, 0 same, 1 more
    QTest::addColumn<int>("leftChange");
    QTest::addColumn<int>("scaleChange");
    QTest::newRow("right arrow looks right") << int(Qt::Key_Right) << 0 << 1 << 0;
    QTest::newRow("left arrow looks left") << int(Qt::Key_Left) << 0 << -1 << 0;
    QTest::newRow("down arrow looks down") << int(Qt::Key_Down) << 1 << 0 << 0;
    QTest::newRow("up arrow looks up") << int(Qt::Key_Up) << -1 << 0 << 0;
    QTest::newRow("plus zooms in") << int(Qt::Key_Plus) << 0 << 0 << -1;
    QTest::newRow("page up zooms in") << int(Qt::Key_PageUp) << 0 << 0 << -1;
    QTest::newRow("minus zooms out") << int(Qt::Key_Minus) << 0 << 0 << 1;
    QTest::newRow("page down zooms out") << int(Qt::Key_PageDown) << 0 << 0 << 1;
  }

  void keysNavigate() {
    QFETCH(int, key);
    QFETCH(int, topChange);
    QFETCH(int, leftChange);
    QFETCH(int, scaleChange);
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QString()));
    const TExploreView before = w->Canvas()->View();
    QTest::keyClick(w->Canvas(), static_cast<Qt::Key>(key));
    const TExploreView after = w->Canvas()->View();
    const auto sign = [](auto a, auto b) { return a < b ? 1 : a > b ? -1 : 0; };
    if (scaleChange == 0) {
      QCOMPARE(sign(before.TopRow(), after.TopRow()), topChange);
      QCOMPARE(sign(before.LeftU(), after.LeftU()), leftChange);
    }
    const double s0 = double(before.Scale().Num) / double(before.Scale().Den);
    const double s1 = double(after.Scale().Num) / double(after.Scale().Den);
    QCOMPARE(sign(s0, s1), scaleChange);
    // Backspace goes back, Home shows the whole triangle.
    QTest::keyClick(w->Canvas(), Qt::Key_Backspace);
    QVERIFY(w->Canvas()->View() == before);
    QTest::keyClick(w->Canvas(), Qt::Key_Home);
    QVERIFY(w->Canvas()->View() == TExploreView::Whole(128, kWidth, kHeight));
  }

  void goToReadsEveryNumberForm_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<quint64>("expectedRow");
    QTest::addColumn<quint64>("expectedEntry");
    QTest::newRow("plain digits") << "1000000000000" << "7" << quint64(1000000000000) << quint64(7);
    QTest::newRow("exponent") << "1e12" << "" << quint64(1000000000000) << quint64(500000000000);
    QTest::newRow("power of ten") << "10^12" << "10^11" << quint64(1000000000000) << quint64(100000000000);
    QTest::newRow("power of two") << "2^40" << "2^39" << quint64(1099511627776) << quint64(549755813888);
    QTest::newRow("product of powers") << "3*7^14" << "7^14" << quint64(2034669218547) << quint64(678223072849);
    QTest::newRow("commas") << "1,234,567" << "1,000" << quint64(1234567) << quint64(1000);
    QTest::newRow("deepest row") << "10^18" << "10^18" << quint64(1000000000000000000) << quint64(1000000000000000000);
    // From row 10^7, entry 5 * 10^6 (the first Go to of the test).
    QTest::newRow("step forward") << "+5000" << "+2500" << quint64(10005000) << quint64(5002500);
    QTest::newRow("step back") << "-1e6" << "-1e6" << quint64(9000000) << quint64(4000000);
    QTest::newRow("decimals that are whole") << "1.5e3" << "2.5e2" << quint64(1500) << quint64(250);
    // A step in the entry of a row typed anew goes from that row's middle.
    QTest::newRow("step in the entry of a typed row") << "100" << "-1" << quint64(100) << quint64(49);
    QTest::newRow("step in the entry of a typed deep row")
        << "1e12" << "+10" << quint64(1000000000000) << quint64(500000000010);
  }

  void goToReadsEveryNumberForm() {
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(quint64, expectedRow);
    QFETCH(quint64, expectedEntry);
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e7"), QStringLiteral("5e6")));
    QVERIFY(w->GoTo(row, entry));
    QVERIFY(w->GoToMessage()->text().isEmpty());
    const TExploreView& v = w->Canvas()->View();
    QCOMPARE(quint64(v.CentreRow()), expectedRow);
    QCOMPARE(quint64(v.CentreEntry()), expectedEntry);
  }

  void goToRejectsBadText_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::newRow("word") << "abc" << "";
    QTest::newRow("empty row") << "" << "";
    QTest::newRow("bad commas") << "1,23" << "";
    QTest::newRow("past 2^63") << "2^70" << "";
    QTest::newRow("past row 10^18") << "2*10^18" << "";
    QTest::newRow("back past row 0") << "-1e9" << "";
    QTest::newRow("entry beyond the row") << "1000" << "1001";
    QTest::newRow("bad entry") << "1000" << "x";
  }

  void goToRejectsBadText() {
    QFETCH(QString, row);
    QFETCH(QString, entry);
    auto w = NewWindow();
    const TExploreView before = w->Canvas()->View();
    // Through the fields, as a person types.
    w->RowField()->setText(row);
    w->EntryField()->setText(entry);
    QTest::keyClick(w->RowField(), Qt::Key_Return);
    QVERIFY(!w->GoToMessage()->text().isEmpty());
    QVERIFY(w->Canvas()->View() == before);
    QCOMPARE(w->Canvas()->HistorySize(), 0U);
    // A good number afterwards clears the message.
    w->RowField()->setText(QStringLiteral("1e6"));
    w->EntryField()->clear();
    QTest::keyClick(w->RowField(), Qt::Key_Return);
    QVERIFY(w->GoToMessage()->text().isEmpty());
    QCOMPARE(quint64(w->Canvas()->View().CentreRow()), quint64(1000000));
  }

  // A number too large names the limit that applies there, not the parser's.
  void goToNamesTheLimitThatApplies_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    const QString rows = QStringLiteral("Row: rows go from 0 to 10^18");
    QTest::newRow("row past 2^63 as a power") << "2^70" << "" << rows;
    QTest::newRow("row past 2^63 in digits") << "99999999999999999999" << "" << rows;
    QTest::newRow("row past 2^63 as an exponent") << "1e19" << "" << rows;
    QTest::newRow("row between 10^18 and 2^63") << "2*10^18" << "" << rows;
    QTest::newRow("entry past 2^63") << "1000" << "2^70" << "Entry: row 1000 has entries 0 to 1000";
  }

  void goToNamesTheLimitThatApplies() {
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    auto w = NewWindow();
    QVERIFY(!w->GoTo(row, entry));
    QCOMPARE(w->GoToMessage()->text(), message);
  }

  void statusForgetsTheCellWhenThePointerLeaves() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    QVERIFY(WaitForFrame(*w));
    SendMouse(c, QEvent::MouseMove, QPoint(kWidth / 2, 10), Qt::NoButton, Qt::NoButton);
    QVERIFY(w->CellStatus()->text().startsWith(QStringLiteral("row ")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c, &leave);
    QCOMPARE(w->CellStatus()->text(), QString());
    // A picture arriving afterwards does not bring the cell back.
    QVERIFY(w->GoTo(QStringLiteral("1e6"), QString()));
    QVERIFY(WaitForFrame(*w));
    QCOMPARE(w->CellStatus()->text(), QString());
  }

  // The rows the view covers, the last at most 10^18: rows 0 ... 128 of the
  // whole triangle (129 rows over the height), and at the deepest row.
  void viewStatusNamesTheRowsShown() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    QVERIFY2(w->ViewStatus()->text().contains(QStringLiteral("rows 0 - 128 |")), qPrintable(w->ViewStatus()->text()));
    QVERIFY(w->GoTo(QStringLiteral("10^18"), QString()));
    QVERIFY(WaitForFrame(*w));
    const QString text = w->ViewStatus()->text();
    QVERIFY2(text.contains(QStringLiteral(" - 1000000000000000000 |")), qPrintable(text));
    static const QRegularExpression kNumber(QStringLiteral("\\d{12,}"));
    for (const QRegularExpressionMatch& m : kNumber.globalMatch(text)) {
      QVERIFY2(m.captured().toULongLong() <= 1000000000000000000ULL, qPrintable(text));
    }
  }

  // The share of non-zero cells comes a moment after the picture, in the
  // words of corvana-render --stats: rows 0 ... 128 under 2 hold
  // sum 2^popcount(n) odd cells (Glaisher) of 129 * 130 / 2, every one counted.
  void viewStatusSaysTheShareOfNonZeroCellsAsStatsDoes() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    double odd = 0;
    for (int n = 0; n <= 128; ++n) odd += std::ldexp(1.0, __builtin_popcount(static_cast<unsigned>(n)));
    const QString expected =
        QStringLiteral(" | non-zero %1% exact, of 8385 cells |").arg(100.0 * odd / 8385.0, 0, 'f', 2);
    QTRY_VERIFY2(w->ViewStatus()->text().contains(expected),
                 qPrintable(w->ViewStatus()->text() + QStringLiteral(" lacks") + expected));
  }

  // The view's keys work wherever the focus is in the window, but in a text field.
  void viewKeysWorkWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::newRow("right arrow after the Shuffle button") << "Shuffle" << int(Qt::Key_Right);
    QTest::newRow("plus after Lock Ones") << "Lock Ones" << int(Qt::Key_Plus);
    QTest::newRow("B after Color 0 = Black") << "Color 0 = Black" << int(Qt::Key_B);
    QTest::newRow("minus after Copy location") << "Copy location" << int(Qt::Key_Minus);
    QTest::newRow("Home after tabbing to the colour box") << "coloring" << int(Qt::Key_Home);
    QTest::newRow("down arrow after a Go to with Return") << "return in the row field" << int(Qt::Key_Down);
    QTest::newRow("page up after the Go button") << "Go" << int(Qt::Key_PageUp);
  }

  void viewKeysWorkWhereverTheFocusIs() {
    QFETCH(QString, control);
    QFETCH(int, key);
    auto w = NewActiveWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QString()));
    if (control == QStringLiteral("coloring")) {
      w->ColoringBox()->setFocus(Qt::TabFocusReason);
    } else if (control == QStringLiteral("return in the row field")) {
      QTest::mouseClick(w->RowField(), Qt::LeftButton);
      w->RowField()->setText(QStringLiteral("2e9"));
      QTest::keyClick(w->RowField(), Qt::Key_Return);
    } else {
      if (control == QStringLiteral("Go")) w->RowField()->setText(QStringLiteral("3e9"));
      QAbstractButton* b = ButtonNamed(*w, control);
      QVERIFY(b != nullptr);
      QTest::mouseClick(b, Qt::LeftButton);
    }
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    const TExploreView before = w->Canvas()->View();
    QTest::keyClick(focus, static_cast<Qt::Key>(key));
    QVERIFY2(!(w->Canvas()->View() == before), qPrintable(focus->metaObject()->className()));
  }

  // Text fields keep their keys: the row field its arrows and digits, the
  // modulus its arrow up.
  void textFieldsKeepTheirKeys() {
    auto w = NewActiveWindow();
    const TExploreView before = w->Canvas()->View();
    QTest::mouseClick(w->RowField(), Qt::LeftButton);
    QTest::keyClicks(w->RowField(), QStringLiteral("2^40+"));
    QTest::keyClick(w->RowField(), Qt::Key_Left);
    QTest::keyClick(w->RowField(), Qt::Key_Backspace);
    QCOMPARE(w->RowField()->text(), QStringLiteral("2^4+"));
    w->ModulusEdit()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(w->ModulusEdit()->value(), 3);
    QVERIFY(w->Canvas()->View() == before);
  }

  // The frame in the highlight colour shows the picture has the keys.
  void pictureShowsWhenItHasTheFocus() {
    auto w = NewActiveWindow();
    QVERIFY(WaitForFrame(*w));
    const QColor highlight = w->Canvas()->palette().color(QPalette::Highlight);
    w->Canvas()->setFocus(Qt::OtherFocusReason);
    QVERIFY(w->Canvas()->hasFocus());
    const QImage focused = w->Canvas()->grab().toImage();
    for (const QPoint at : {QPoint(0, kHeight / 2), QPoint(1, kHeight / 2), QPoint(kWidth - 1, kHeight / 2),
                            QPoint(kWidth / 2, 0), QPoint(kWidth / 3, kHeight - 2)}) {
      QCOMPARE(focused.pixelColor(at), highlight);
    }
    w->RowField()->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = w->Canvas()->grab().toImage();
    QCOMPARE(unfocused.pixelColor(0, kHeight / 2), QColor(Qt::white));
    // The picture itself is the same inside the frame.
    QCOMPARE(focused.copy(2, 2, kWidth - 4, kHeight - 4), unfocused.copy(2, 2, kWidth - 4, kHeight - 4));
  }

  void windowHasTheProgramsIconAndNamesItsDesktopEntry() {
    auto w = NewWindow();
    const QIcon icon = w->windowIcon();
    for (const int size : {16, 32, 48}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
      QVERIFY(!icon.pixmap(QSize(size, size), 1.0).isNull());
    }
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("corvana-explore"));
  }

  // In the window as it opens (900 x 600), the longest things the status
  // bar and Go to say show whole.
  void statusShowsWholeInTheDefaultWindow_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::newRow("binomials mod 2 at row 10^18: 60 binary digits and Fine")
        << 2 << 1 << 1 << 0 << "10^18" << "576460752303435833";
    QTest::newRow("binomials mod 2310 at row 10^18: five primes") << 2310 << 1 << 1 << 0 << "10^18" << "";
    QTest::newRow("binomials mod 10000 at row 10^4: two prime powers") << 10000 << 1 << 1 << 0 << "12345" << "";
    QTest::newRow("binomials mod 1024 at row 10^9: ten exponents of 2") << 1024 << 1 << 1 << 0 << "10^9" << "";
    QTest::newRow("binomials mod 9973 deep down") << 9973 << 1 << 1 << 0 << "999999999999999999" << "123456789";
    QTest::newRow("a rule without a closed form mod 30") << 30 << 2 << 3 << 1 << "5000" << "";
    QTest::newRow("a closed-form rule mod 6930 at row 10^18") << 6930 << -1 << 1 << 0 << "10^18" << "";
  }

  // Every control of the side panel, down to "Copy location", shows in a new
  // window without scrolling.
  void panelShowsWholeInTheDefaultWindow() {
    auto w = std::make_unique<TExploreWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* scroll = w->findChild<QScrollArea*>();
    QVERIFY(scroll != nullptr);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    for (QPushButton* b : scroll->widget()->findChildren<QPushButton*>()) {
      const QRect inViewport(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
      QVERIFY2(scroll->viewport()->rect().contains(inViewport), qPrintable(b->text()));
    }
  }

  void statusShowsWholeInTheDefaultWindow() {
    QFETCH(int, modulus);
    QFETCH(int, K);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(QString, row);
    QFETCH(QString, entry);
    auto w = std::make_unique<TExploreWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->size(), QSize(TExploreWindow::kDefaultWidth, TExploreWindow::kDefaultHeight));
    w->SetMaxRowByRow(1000);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(K);
    w->findChild<QSpinBox*>(QStringLiteral("L"))->setValue(L);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(M);
    w->ModulusEdit()->setValue(modulus);
    QVERIFY(w->GoTo(row, entry));
    QVERIFY(WaitForFrame(*w));
    TExploreCanvas* c = w->Canvas();
    for (const QPoint at : {QPoint(c->width() / 2, c->height() / 2 - 1), QPoint(c->width() / 2 + 7, c->height() / 4),
                            QPoint(c->width() / 3, c->height() / 2 - 3)}) {
      SendMouse(c, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      QVERIFY(!w->CellStatus()->text().isEmpty());
      CheckShownWhole(*w, w->CellStatus(), w->CellText(at.x(), at.y()));
      if (QTest::currentTestFailed()) return;
    }
    CheckShownWhole(*w, w->ViewStatus(), WholeText(w->ViewStatus()));
    if (QTest::currentTestFailed()) return;
    // The longest complaint of Go to.
    QVERIFY(!w->GoTo(QStringLiteral("10^18"), QStringLiteral("10^18*2")));
    CheckShownWhole(*w, w->GoToMessage(),
                    QStringLiteral("Entry: row 1000000000000000000 has entries 0 to 1000000000000000000"));
    if (QTest::currentTestFailed()) return;
    // A location's view whose cells are not square says both scales.
    QString error;
    QVERIFY(w->OpenLocation(
        QStringLiteral("corvana:m=2;top=999999999999999000;left=-999999999999999000;rows-per-pixel=3/7;"
                       "u-per-pixel=4000000000000001/3;size=592x506"),
        error));
    QVERIFY(WaitForFrame(*w));
    CheckShownWhole(*w, w->ViewStatus(), WholeText(w->ViewStatus()));
  }

  // Made very small, the window shortens what does not fit and gives the
  // whole text as the tooltip.
  void verySmallWindowShortensWithTheWholeTextAsTooltip() {
    auto w = std::make_unique<TExploreWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->GoTo(QStringLiteral("10^18"), QStringLiteral("2^59")));
    w->resize(w->minimumSizeHint().width(), 400);
    QVERIFY(QTest::qWaitFor([&] { return w->width() < 600; }));
    TExploreCanvas* c = w->Canvas();
    SendMouse(c, QEvent::MouseMove, QPoint(c->width() / 2, c->height() / 2 - 1), Qt::NoButton, Qt::NoButton);
    QLabel* cell = w->CellStatus();
    const QString whole = w->CellText(c->width() / 2, c->height() / 2 - 1);
    QCOMPARE(cell->toolTip(), whole);
    const QFontMetrics fm(cell->font());
    for (const QString& line : cell->text().split(QLatin1Char('\n'))) {
      QVERIFY(fm.horizontalAdvance(line) <= cell->contentsRect().width());
    }
  }

  // The status lines break between parts, then after a comma of a part too
  // long; past the lines kept the last holds the rest, shortened, and the
  // whole text is the tooltip. Widths are those of the texts named.
  void statusLinesBreakBetweenParts_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf");
    QTest::addColumn<QString>("expected");  // before any shortening
    QTest::newRow("parts that fit share a line") << 2 << "row 5 | v2 = 0 | base 2" << "row 5 | v2 = 0 | base 2"
                                                 << "row 5 | v2 = 0 | base 2";
    QTest::newRow("a part that does not fit begins a line")
        << 3 << "row 5 | v2 = 0 | base 2" << "row 5 | v2 = 0" << "row 5 | v2 = 0\nbase 2";
    QTest::newRow("a long part breaks after a comma")
        << 3 << "row 5 | base 2: n = 101, k = 11" << "base 2: n = 101," << "row 5\nbase 2: n = 101,\nk = 11";
    QTest::newRow("the last comma that fits") << 3 << "a, bb, ccc, dddd" << "a, bb, ccc," << "a, bb, ccc,\ndddd";
    QTest::newRow("past the lines kept the last holds the rest")
        << 2 << "row 5 | v2 = 0 | v3 = 1 | base 2" << "row 5 | v2 = 0" << "row 5 | v2 = 0\nv3 = 1 | base 2";
    QTest::newRow("one line: all of it, shortened") << 1 << "row 5 | v2 = 0" << "row 5" << "row 5 | v2 = 0";
  }

  void statusLinesBreakBetweenParts() {
    QFETCH(int, lines);
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(QString, expected);
    TStatusLines label(lines);
    const QFontMetrics fm(label.font());
    const int width = fm.horizontalAdvance(widthOf);
    label.resize(width, label.sizeHint().height());
    label.SetText(text);
    QCOMPARE(label.contentsRect().width(), width);
    QStringList want = expected.split(QLatin1Char('\n'));
    bool shortened = false;
    for (QString& line : want) {
      if (fm.horizontalAdvance(line) <= width) continue;
      line = fm.elidedText(line, Qt::ElideRight, width);
      shortened = true;
    }
    QCOMPARE(label.text(), want.join(QLatin1Char('\n')));
    QCOMPARE(label.toolTip(), shortened ? text : QString());
    QCOMPARE(label.Text(), text);
    QCOMPARE(label.sizeHint().height(), lines * fm.lineSpacing());
  }

  void historyGoesBackThroughEveryChange() {
    auto w = NewWindow();
    TExploreCanvas* c = w->Canvas();
    std::vector<TExploreView> seen{c->View()};
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QString()));
    seen.push_back(c->View());
    SendWheel(c, QPoint(100, 100), 120);
    seen.push_back(c->View());
    QTest::keyClick(c, Qt::Key_B);
    seen.push_back(c->View());
    QTest::keyClick(c, Qt::Key_Down);
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      QTest::keyClick(c, Qt::Key_Backspace);
      QVERIFY(c->View() == *it);
    }
    QVERIFY(!c->Back());
  }

  void deepViewAtRow1e18FollowsKummer() {
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("10^18"), QStringLiteral("2^59")));
    QVERIFY(WaitForFrame(*w));
    CheckPixelsModTwo(*w);
    // Lines below the middle show no row.
    std::uint64_t n = 0;
    QVERIFY(!w->Canvas()->View().View().RowAt(kHeight - 1, n));
    // The status line: Kummer's carries, n and k in base 2.
    const TTriangleView view = w->Canvas()->View().View();
    std::uint64_t k = 0;
    QVERIFY(view.RowAt(kHeight / 2, n) && view.EntryAt(kWidth / 2, n, k));
    const QString text = w->CellText(kWidth / 2, kHeight / 2);
    QVERIFY2(text.contains(QStringLiteral("row %1, entry %2").arg(n).arg(k)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("v2(C) = %1").arg(KummerCarries(n, k, 2))), qPrintable(text));
    QVERIFY2(text.contains(QString::fromStdString(BaseDigits(n, 2))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("%1 non-zero entries (Fine), Gould's sequence A001316").arg(FineCount(n, 2))),
             qPrintable(text));
  }

  void rightEdgeHoldsTheView() {
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e15"), QStringLiteral("1e15")));
    for (int i = 0; i < 40; ++i) QTest::keyClick(w->Canvas(), Qt::Key_Right);
    const TExploreView& v = w->Canvas()->View();
    QVERIFY(v.CentreU() <= static_cast<std::int64_t>(v.CentreRow()) + 1);
    QCOMPARE(quint64(v.CentreEntry()), quint64(v.CentreRow()));
    QVERIFY(WaitForFrame(*w));
    CheckPixelsModTwo(*w);
  }

  void locationRoundTripsBetweenWindows() {
    auto w = NewWindow();
    w->ModulusEdit()->setValue(10000);
    w->ColoringBox()->setCurrentIndex(1);
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QStringLiteral("3^20")));
    SendWheel(w->Canvas(), QPoint(123, 321), -2 * 120);
    const QString text = w->CopyLocation();
    QCOMPARE(QApplication::clipboard()->text(), text);
    QVERIFY(text.startsWith(QStringLiteral("corvana:m=10000;")));
    auto other = NewWindow();
    QString error;
    QVERIFY2(other->OpenLocation(text, error), qPrintable(error));
    QVERIFY(other->Canvas()->View() == w->Canvas()->View());
    QCOMPARE(other->Canvas()->Settings(), w->Canvas()->Settings());
    QCOMPARE(other->CopyLocation(), text);
    // A malformed one changes nothing and says why.
    const TExploreView before = other->Canvas()->View();
    QVERIFY(!other->OpenLocation(QStringLiteral("corvana:m=10000;size=10x10;rows=5:2"), error));
    QVERIFY(!error.isEmpty());
    QVERIFY(other->Canvas()->View() == before);
  }

  void savedViewIsTheWindowsPictureWithItsLocation() {
    auto w = NewWindow();
    w->ModulusEdit()->setValue(9973);
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QString()));
    QVERIFY(WaitForFrame(*w));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    QVERIFY(w->SaveView(path, kWidth, kHeight));
    QVERIFY(QTest::qWaitFor([&] { return w->SaveInWork() == nullptr; }, kFrameTimeoutMs));
    QImage saved(path);
    QCOMPARE(saved.size(), QSize(kWidth, kHeight));
    const QImage shown = w->Canvas()->Picture();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) QCOMPARE(saved.pixel(x, y) & 0xFFFFFFU, shown.pixel(x, y) & 0xFFFFFFU);
    }
    QCOMPARE(saved.text(QStringLiteral("Corvana location")), QApplication::clipboard()->text());
    QVERIFY(saved.text(QStringLiteral("Corvana colors")).startsWith(QStringLiteral("000000,")));
    // Larger: twice the pixels each way, the same region.
    QVERIFY(w->SaveView(path, 2 * kWidth, 2 * kHeight, TSaveFraming::FitRegion));
    QVERIFY(QTest::qWaitFor([&] { return w->SaveInWork() == nullptr; }, kFrameTimeoutMs));
    QVERIFY(QImage(path).size() == QSize(2 * kWidth, 2 * kHeight));
  }

  // The window's picture of a place equals what corvana-render's region
  // painter makes of its location string.
  void viewEqualsTheRenderersPictureOfItsLocation_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("wheel");
    QTest::newRow("the start, mod 2") << 2 << 1 << 0 << 0 << QString() << QString() << 0;
    QTest::newRow("row 10^12 mod 10000, remainders") << 10000 << 1 << 0 << 1 << "1e12" << "" << 0;
    QTest::newRow("row 10^12 mod 10000 zoomed out") << 10000 << 1 << 0 << 1 << "1e12" << "" << -20;
    QTest::newRow("row 10^18 mod 9973, magnified") << 9973 << 1 << 0 << 1 << "10^18" << "3*7^20" << 8;
    QTest::newRow("right edge at 2^50 mod 12") << 12 << 1 << 0 << 1 << "2^50" << "2^50" << 0;
    QTest::newRow("weighted rule mod 7") << 7 << 3 << 0 << 1 << "1e9" << "" << 0;
    QTest::newRow("row by row mod 7 at row 3000") << 7 << 3 << 1 << 1 << "3000" << "" << 0;
    QTest::newRow("modulus 1") << 1 << 1 << 0 << 1 << QString() << QString() << 0;
    QTest::newRow("discrete log mod 9973, magnified") << 9973 << 1 << 0 << int(TColoring::DiscreteLog) << "10^18"
                                                      << "3*7^20" << 8;
    QTest::newRow("order, row by row mod 7") << 7 << 3 << 1 << int(TColoring::Order) << "3000" << "" << 0;
    QTest::newRow("unit part mod 3^8 at row 2^40") << 6561 << 1 << 0 << int(TColoring::UnitPart) << "2^40" << "" << 0;
  }

  void viewEqualsTheRenderersPictureOfItsLocation() {
    QFETCH(int, modulus);
    QFETCH(int, K);
    QFETCH(int, M);
    QFETCH(int, coloring);
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(int, wheel);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(modulus);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(K);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(M);
    w->ColoringBox()->setCurrentIndex(coloring);
    if (!row.isEmpty()) QVERIFY(w->GoTo(row, entry));
    if (wheel != 0) SendWheel(w->Canvas(), QPoint(200, 300), wheel * 120);
    QVERIFY(WaitForFrame(*w));
    const TViewLocation l = ParseLocation(w->CopyLocation().toStdString());
    const QString difference = DifferenceFromRenderer(*w, l);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // A location corvana-render made, with cells that are not square or a
  // view off to the side, opens as exactly that view: pixel for pixel the
  // renderer's picture of it, and it copies back as the view it names.
  void renderersLocationOpensAsItsView_data() {
    QTest::addColumn<QString>("location");
    QTest::newRow("whole rows 10^12 to 10^15 + 505")
        << "corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
           "rows=1000000000000:1000000000000505;size=592x506";
    QTest::newRow("506 rows, 10^12 entries across")
        << "corvana:m=10000;mode=remainder;rows=1000000000000:1000000000505;"
           "entries=1:1000000000000;size=592x506";
    QTest::newRow("entries narrower than the rows, magnified across")
        << "corvana:m=9973;mode=remainder;rows=999999999999999000:1000000000000000000;"
           "entries=499999999999999900:499999999999999999;size=592x506";
    QTest::newRow("the scales written out, mod 2")
        << "corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506";
    QTest::newRow("a region off the side of the triangle")
        << "corvana:m=6;mode=remainder;rows=0:1000;entries=0:10;size=592x506";
  }

  void renderersLocationOpensAsItsView() {
    QFETCH(QString, location);
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(location, error), qPrintable(error));
    QVERIFY(WaitForFrame(*w));
    const TViewLocation l = ParseLocation(location.toStdString());
    QVERIFY(w->Canvas()->View().View() == l.View);
    QCOMPARE(w->CopyLocation(), QString::fromStdString(FormatLocation(l)));
    const QString difference = DifferenceFromRenderer(*w, l);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Zoomed in and out again about the middle: the same scales both ways.
    const TExploreView opened = w->Canvas()->View();
    SendWheel(w->Canvas(), QPoint(kWidth / 2, kHeight / 2), 120);
    SendWheel(w->Canvas(), QPoint(kWidth / 2, kHeight / 2), -120);
    QCOMPARE(w->Canvas()->View().Scale(), opened.Scale());
    QCOMPARE(w->Canvas()->View().UScale(), opened.UScale());
  }

  // Coloured by valuation: the location says so, and opens that way again.
  void valuationLocationReopensColouredByValuation() {
    auto w = NewWindow();
    w->ModulusEdit()->setValue(12);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TExploreColoring::Valuation));
    w->PrimeBox()->setCurrentIndex(w->PrimeBox()->findText(QStringLiteral("3")));
    QVERIFY(w->GoTo(QStringLiteral("3^30"), QString()));
    const QString text = w->CopyLocation();
    QVERIFY2(text.contains(QStringLiteral(";mode=valuation;p=3;")), qPrintable(text));
    auto other = NewWindow();
    QString error;
    QVERIFY2(other->OpenLocation(text, error), qPrintable(error));
    QCOMPARE(other->Canvas()->Settings(), w->Canvas()->Settings());
    QCOMPARE(other->Canvas()->Settings().Recipe.Coloring, TExploreColoring::Valuation);
    QCOMPARE(other->Canvas()->Settings().Recipe.Prime, 3U);
    QCOMPARE(other->CopyLocation(), text);
  }

  // The window goes as deep as corvana-render (row 2097151) by default; a
  // small limit shows the note at once, the rows below it left blank.
  void rowByRowRuleSaysHowDeepItGoes() {
    auto w = NewWindow();
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(2);
    w->findChild<QSpinBox*>(QStringLiteral("L"))->setValue(3);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(1);  // no closed form
    w->ModulusEdit()->setValue(7);
    QLabel* note = w->findChild<QLabel*>(QStringLiteral("note"));
    QVERIFY(note->text().contains(QStringLiteral("one after another")));
    QVERIFY(note->text().contains(QString::number(kMaxRowByRowRow)));
    QCOMPARE(kMaxRowByRowRow, quint64(kMaxComputedRange - 1));
    QVERIFY(WaitForFrame(*w));
    w->SetMaxRowByRow(2999);
    QVERIFY(note->text().contains(QStringLiteral("row 2999")));
    QVERIFY(w->GoTo(QStringLiteral("3000"), QString()));
    QVERIFY(WaitForFrame(*w));
    QVERIFY2(note->text().contains(QStringLiteral("to row 2999; rows below are left blank")), qPrintable(note->text()));
    // Line by line: row 2999 painted, row 3000 and below not computed.
    const TTriangleView view = w->Canvas()->View().View();
    const TFrame* frame = w->Canvas()->LastFrame();
    QVERIFY(frame != nullptr);
    for (int y = 0; y < view.Height(); ++y) {
      std::uint64_t n = 0;
      if (!view.RowAt(y, n)) continue;
      const std::int32_t v = frame->Image.Values[static_cast<std::size_t>(y * view.Width() + view.Width() / 2)];
      if (n > 2999) QCOMPARE(v, TExploreImage::kNotComputed);
      else QVERIFY(v != TExploreImage::kNotComputed);
    }
  }

  // Typed key by key with a pause after each, the modulus takes effect at
  // every pause with a prime of its own: 9 and 99 with 3, 997, 9973; the
  // status, B and the location all go by 9973 at the end.
  void typedModulusTakesItsOwnPrime() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    w->TypingPause()->setInterval(1);
    QSpinBox* modulus = w->ModulusEdit();
    modulus->setFocus();
    modulus->selectAll();
    const QString typed = QStringLiteral("9973");
    for (int i = 0; i < typed.size(); ++i) {
      QTest::keyClick(modulus, typed[i].toLatin1());
      const std::int32_t shown = typed.left(i + 1).toInt();
      QTRY_COMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, shown);
      const std::uint32_t p = w->Canvas()->Settings().Recipe.Prime;
      const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(shown));
      QVERIFY2(std::find(primes.begin(), primes.end(), p) != primes.end(),
               qPrintable(QStringLiteral("modulus %1 with prime %2").arg(shown).arg(p)));
      QCOMPARE(w->PrimeBox()->currentText(), QString::number(p));
    }
    QCOMPARE(w->Canvas()->Settings().Recipe.Prime, 9973U);
    QVERIFY(WaitForFrame(*w));
    const QString cell = w->CellText(kWidth / 2, kHeight / 2);
    QVERIFY2(cell.contains(QStringLiteral("base 9973: ")), qPrintable(cell));
    // A 4 more would pass the largest modulus: the field keeps 9973.
    QTest::keyClick(modulus, '4');
    QTRY_VERIFY(!w->TypingPause()->isActive());
    QCOMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 9973);
    QCOMPARE(w->Canvas()->Settings().Recipe.Prime, 9973U);
    // B snaps to the block of 9973 rows about the view.
    TExploreView expected = w->Canvas()->View();
    expected.SnapToBlock(9973);
    w->Canvas()->setFocus();
    QTest::keyClick(w->Canvas(), Qt::Key_B);
    QVERIFY(w->Canvas()->View() == expected);
    const QString location = w->CopyLocation();
    QVERIFY2(location.startsWith(QStringLiteral("corvana:m=9973;")), qPrintable(location));
  }

  // Under valuation colouring, 9 then 98: the prime is 2 (3 does not divide
  // 98), the picture is not blank, and the location opens again.
  void typedModulusUnderValuationColouring() {
    auto w = NewWindow();
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TExploreColoring::Valuation));
    w->TypingPause()->setInterval(1);
    QSpinBox* modulus = w->ModulusEdit();
    modulus->setFocus();
    modulus->selectAll();
    QTest::keyClick(modulus, '9');
    QTRY_COMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 9);
    QCOMPARE(w->Canvas()->Settings().Recipe.Prime, 3U);
    QTest::keyClick(modulus, '8');
    QTRY_COMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 98);
    QCOMPARE(w->Canvas()->Settings().Recipe.Prime, 2U);
    QVERIFY(WaitForFrame(*w));
    // Odd and even cells: two colours, not the blank background alone.
    const TFrame* frame = w->Canvas()->LastFrame();
    QVERIFY(frame != nullptr);
    const std::uint32_t background = PixelOf(TViewPainter::kBackground);
    QVERIFY(std::any_of(frame->Image.Pixels.begin(), frame->Image.Pixels.end(),
                        [&](std::uint32_t p) { return p != background; }));
    const QString location = w->CopyLocation();
    QVERIFY2(location.startsWith(QStringLiteral("corvana:m=98;")), qPrintable(location));
    QVERIFY2(location.contains(QStringLiteral(";mode=valuation;p=2;")), qPrintable(location));
    auto other = NewWindow();
    QString error;
    QVERIFY2(other->OpenLocation(location, error), qPrintable(error));
    QCOMPARE(other->CopyLocation(), location);
  }

  // A number typed into a field reaches the picture once typing pauses, or
  // at once on Return; not at each keystroke, and text on its way to a
  // number ("-") is left alone.
  void typedNumbersTakeEffectAfterAPauseOrReturn() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w));
    w->TypingPause()->setInterval(1);
    QSignalSpy changes(w->Canvas(), &TExploreCanvas::viewChanged);
    QSpinBox* modulus = w->ModulusEdit();
    modulus->setFocus();
    modulus->selectAll();
    QTest::keyClicks(modulus, QStringLiteral("97"));
    QCOMPARE(modulus->text(), QStringLiteral("97"));
    QCOMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 2);
    QTRY_COMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 97);
    QCOMPARE(changes.count(), 1);  // 97, never 9
    modulus->selectAll();
    QTest::keyClicks(modulus, QStringLiteral("13"));
    QCOMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 97);
    QTest::keyClick(modulus, Qt::Key_Return);
    QCOMPARE(w->Canvas()->Settings().Recipe.Rule.Modulus, 13);
    QCOMPARE(changes.count(), 2);
    QSpinBox* K = w->findChild<QSpinBox*>(QStringLiteral("K"));
    K->setFocus();
    K->selectAll();
    QTest::keyClick(K, Qt::Key_Minus);
    QTRY_VERIFY(!w->TypingPause()->isActive());
    QCOMPARE(K->text(), QStringLiteral("-"));
    QCOMPARE(w->Canvas()->Settings().Recipe.Rule.K, 1);
    QTest::keyClick(K, '5');
    QTRY_COMPARE(w->Canvas()->Settings().Recipe.Rule.K, -5);
    QCOMPARE(changes.count(), 3);
  }

  // A rule without a closed form deep down: the picture shows how far the
  // rows above it have gone (the bar along its bottom), and another view
  // stops that computation and is drawn.
  void rowByRowProgressShowsOnThePicture() {
    auto w = NewWindow();
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(2);
    w->findChild<QSpinBox*>(QStringLiteral("L"))->setValue(3);
    w->findChild<QSpinBox*>(QStringLiteral("M"))->setValue(1);
    w->ModulusEdit()->setValue(7);
    QVERIFY(WaitForFrame(*w));
    QVERIFY(w->GoTo(QStringLiteral("2000000"), QString()));
    // From the last row the view before reached (row 128).
    QTRY_VERIFY_WITH_TIMEOUT(w->Canvas()->Progress().Active && w->Canvas()->Progress().Row > 128, kFrameTimeoutMs);
    const TRowProgress progress = w->Canvas()->Progress();
    QCOMPARE(progress.From, 128U);
    QVERIFY(progress.To >= 2000000);
    QVERIFY(progress.Row < progress.To);
    // The bar's track, a long run of its grey along a line near the bottom.
    const auto hasBar = [&] {
      const QImage shot = w->Canvas()->grab().toImage();
      for (int y = shot.height() - 30; y < shot.height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.width(); ++x) {
          run = shot.pixelColor(x, y) == QColor(200, 200, 200) ? run + 1 : 0;
          if (run >= shot.width() / 2) return true;
        }
      }
      return false;
    };
    QVERIFY(hasBar());
    QVERIFY(w->GoTo(QStringLiteral("100"), QString()));
    QVERIFY(WaitForFrame(*w));
    QVERIFY(!w->Canvas()->Progress().Active);
    QVERIFY(!hasBar());
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreWindowTest)
#include "ExploreWindowTest.moc"
