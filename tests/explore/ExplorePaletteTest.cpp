// The explorer's palette tools driven through the real window: favourites
// kept in the configuration, the palette's undo and redo, the legend and the
// residues it hides, and palette cycling.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSpinBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "explore/ExploreConfig.h"
#include "explore/ExploreWindow.h"
#include "explore/LegendView.h"
#include "explore/PaletteTools.h"
#include "palette/ColorTable.h"
#include "picture/ViewLocation.h"
#include "platform/QtColor.h"
#include "picture/RegionRender.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

bool WaitForFrame(TExploreWindow& w) { return WaitForFrame(w, kFrameTimeoutMs); }

void Shuffle(TExploreWindow& w) {
  for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
    if (b->text() == QStringLiteral("Shuffle")) {
      b->click();
      return;
    }
  }
  QFAIL("no Shuffle button");
}

// The drawing's colours as the window's table holds them: the first m (or
// kSwatchCount) of ColorTableOfDrawing.
std::vector<TColor> DrawingColors(std::int32_t m, std::int64_t drawing, bool blackZero, std::size_t count) {
  std::vector<TColor> colors = ColorTableOfDrawing(m, drawing, blackZero);
  colors.resize(count, clBlack);
  return colors;
}

// The colour the legend's entry i shows.
TColor LegendColor(const TExploreWindow& w, int i) {
  const TLegendModel& model = w.Legend()->Model();
  return FromQColor(model.data(model.index(i), Qt::DecorationRole).value<QColor>());
}

// Pixels of the window's picture that show a cell whose colour index the
// painter gives as `index` (the painter of the canvas's settings), and a
// check of every such pixel against `expected(index)`; a message for the first wrong one.
template <class Expected>
QString CheckPicture(TExploreWindow& w, Expected expected, int* cells = nullptr) {
  const TFrame* frame = w.Canvas()->LastFrame();
  if (frame == nullptr) return QStringLiteral("no picture");
  if (frame->Samples != 1) return QStringLiteral("the picture mixes samples");
  const TTriangleView view = frame->View;
  const TViewPainter painter(w.Canvas()->Settings());
  const QImage shown = w.Canvas()->Picture();
  int counted = 0;
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) continue;
    for (int x = 0; x < view.Width(); ++x) {
      std::uint64_t k = 0;
      if (!view.EntryAt(x, n, k)) continue;
      const std::int32_t v = frame->Image.Values[static_cast<std::size_t>(y) * view.Width() + x];
      ++counted;
      const TColor want = expected(n, k, v);
      if (FromQColor(shown.pixelColor(x, y)) != want) {
        return QStringLiteral("pixel (%1, %2), row %3 entry %4 value %5: %6, not %7")
            .arg(x)
            .arg(y)
            .arg(n)
            .arg(k)
            .arg(v)
            .arg(FromQColor(shown.pixelColor(x, y)), 6, 16, QLatin1Char('0'))
            .arg(want, 6, 16, QLatin1Char('0'));
      }
    }
  }
  if (cells != nullptr) *cells = counted;
  return {};
}

std::unique_ptr<TExploreWindow> NewActiveWindow() {
  auto w = NewWindow();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w.get())) qWarning("the window did not become active");
  w->Canvas()->setFocus();
  return w;
}

// corvana-render's painting of a location (RenderRegion, as --location paints
// it: RenderRegionTest holds the program's file to it), as an image.
QImage RendererPicture(const QString& location) {
  const TViewLocation l = ParseLocation(location.toStdString());
  TRegionJob job;
  job.Recipe = l.Recipe;
  job.Recipe.Colors = ColorTableOfDrawing(l.Recipe.Rule.Modulus, l.Recipe.Drawing, l.Recipe.BlackZero);
  const TBitmap bitmap = RenderRegion(l.View, job);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) image.setPixelColor(x, y, ToQColor(bitmap.Pixel(x, y)));
  }
  return image;
}

}  // namespace

class ExplorePaletteTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+N keeps the palette in the configuration, N brings it back, in this
  // window and in another one started later.
  void favouritesAreKeptInTheConfiguration_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ownColors");
    QTest::addColumn<bool>("blackZero");
    QTest::newRow("a drawing's palette on 2") << 2 << false << true;
    QTest::newRow("a table of its own on 7, colour 0 not black") << 7 << true << false;
  }
  void favouritesAreKeptInTheConfiguration() {
    QFETCH(int, slot);
    QFETCH(bool, ownColors);
    QFETCH(bool, blackZero);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(5);
    Shuffle(*w);
    Shuffle(*w);
    TPaletteState kept;
    kept.Drawing = 3;
    kept.BlackZero = blackZero;
    if (ownColors) kept.Colors = DrawingColors(5, 9, false, kSwatchCount);
    if (ownColors) kept.Colors[4] = 0x123456;
    w->SetPalette(kept);
    QCOMPARE(w->Palette(), kept);
    QTest::keySequence(w->Canvas(), QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + slot)));
    QString error;
    const std::optional<TPaletteState> stored = TExploreConfig::Favourite(slot, error);
    QVERIFY2(stored.has_value(), qPrintable(error));
    QCOMPARE(*stored, kept);
    Shuffle(*w);
    QVERIFY(!(w->Palette() == kept));
    QTest::keyClick(w->Canvas(), static_cast<Qt::Key>(Qt::Key_0 + slot));
    QCOMPARE(w->Palette(), kept);
    QCOMPARE(w->Canvas()->Settings().Recipe.BlackZero, blackZero);
    const std::vector<TColor> expected = ownColors ? kept.Colors : DrawingColors(5, 3, blackZero, kSwatchCount);
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, expected);
    w.reset();
    auto later = NewWindow();
    later->ModulusEdit()->setValue(5);
    QVERIFY(later->PaletteTools()->Recall(slot));
    QCOMPARE(later->Palette(), kept);
    QCOMPARE(later->Canvas()->Settings().Recipe.Colors, expected);
  }

  // A key with no favourite, and one the file holds no palette for, leave the
  // palette as it is and say why.
  void missingOrBrokenFavouritesSayWhy() {
    auto w = NewWindow();
    const TPaletteState before = w->Palette();
    QVERIFY(!w->PaletteTools()->Recall(9));
    QVERIFY2(w->statusBar()->currentMessage().contains(QStringLiteral("No palette is kept as favourite 9")),
             qPrintable(w->statusBar()->currentMessage()));
    {
      QSettings file(TExploreConfig::Path(), QSettings::IniFormat);
      file.setValue(QStringLiteral("favourites/8/drawing"), QStringLiteral("many"));
      file.sync();
    }
    QVERIFY(!w->PaletteTools()->Recall(8));
    QVERIFY2(w->statusBar()->currentMessage().contains(QStringLiteral("not a palette")),
             qPrintable(w->statusBar()->currentMessage()));
    QCOMPARE(w->Palette(), before);
  }

  // Undo and redo step back and forth over a Shuffle, a swatch's colour and a
  // favourite brought back (a palette choice), the picture's colours with them.
  void undoAndRedoGoOverEveryPaletteChange() {
    auto w = NewActiveWindow();
    w->ModulusEdit()->setValue(7);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TColoring::Residue));
    QVERIFY(WaitForFrame(*w));
    std::vector<TPaletteState> states{w->Palette()};
    Shuffle(*w);
    states.push_back(w->Palette());
    QCOMPARE(states.back().Drawing, 2);
    QVERIFY(w->PaletteTools()->Store(1));  // keeping is no change
    w->SetSwatchColor(5, 0x00ABCDEF);
    states.push_back(w->Palette());
    QCOMPARE(states.back().Colors.at(5), TColor{0x00ABCDEF});
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors.at(5), TColor{0x00ABCDEF});
    QVERIFY(w->PaletteTools()->Recall(1));
    states.push_back(w->Palette());
    QCOMPARE(states.back(), states[1]);
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      // The key once, the action the other times.
      if (i == 2) QTest::keySequence(w->Canvas(), QKeySequence(Qt::CTRL | Qt::Key_Z));
      else QVERIFY(w->PaletteTools()->Undo());
      QCOMPARE(w->Palette(), states[i - 1]);
    }
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, DrawingColors(7, 1, true, kSwatchCount));
    QVERIFY(!w->PaletteTools()->Undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
      if (i == 1) QTest::keySequence(w->Canvas(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
      else QVERIFY(w->PaletteTools()->Redo());
      QCOMPARE(w->Palette(), states[i]);
    }
    QVERIFY(!w->PaletteTools()->Redo());
    // A change after going back drops what was gone back from.
    QVERIFY(w->PaletteTools()->Undo());
    Shuffle(*w);
    QVERIFY(!w->PaletteTools()->Redo());
    QVERIFY(w->PaletteTools()->Undo());
    QCOMPARE(w->Palette(), states[2]);
    // The picture shows the colours undone to, as a fresh one would.
    QVERIFY(WaitForFrame(*w));
    const QString wrong = CheckPicture(*w, [&](std::uint64_t n, std::uint64_t, std::int32_t v) {
      return states[2].Colors[n == 0 ? 1 : static_cast<std::size_t>(v)];
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  // The legend's entries are the colours the picture's cells are painted
  // in: every cell's pixel is the entry of its colour index.
  void legendEntriesAreThePaintersColours_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<int>("entries");  // worked out by hand; 0: as the painter's exponent colours
    QTest::newRow("remainders mod 6") << 6 << 1 << static_cast<int>(TColoring::Residue) << 6;
    QTest::newRow("divisible only mod 4") << 4 << 1 << static_cast<int>(TColoring::Divisibility) << 2;
    QTest::newRow("carries of binomials mod 9") << 9 << 1 << static_cast<int>(TColoring::Valuation) << 0;
    QTest::newRow("exponents of a weighted rule mod 8: 0 ... 3") << 8 << 3 << static_cast<int>(TColoring::Valuation) << 4;
    QTest::newRow("the largest modulus") << kMaxModulus << 1 << static_cast<int>(TColoring::Residue) << kMaxModulus;
  }
  void legendEntriesAreThePaintersColours() {
    QFETCH(int, modulus);
    QFETCH(int, K);
    QFETCH(int, coloring);
    QFETCH(int, entries);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(modulus);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(K);
    w->ColoringBox()->setCurrentIndex(coloring);
    w->Actions().Legend->trigger();
    QVERIFY(w->Legend()->isVisible());
    QVERIFY(WaitForFrame(*w));
    const TViewPainter painter(w->Canvas()->Settings());
    const int rows = w->Legend()->Model().rowCount();
    QCOMPARE(rows, entries > 0 ? entries : static_cast<int>(painter.ValuationColors().size()));
    for (int i = 0; i < std::min(rows, 64); ++i) QCOMPARE(LegendColor(*w, i), painter.Color(i));
    int cells = 0;
    const QString wrong = CheckPicture(
        *w,
        [&](std::uint64_t n, std::uint64_t k, std::int32_t v) {
          const int i = painter.ColorIndex(n, k, v);
          return i < 0 || i >= rows ? TViewPainter::kBackground : LegendColor(*w, i);
        },
        &cells);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(cells > 1000);
  }

  // A legend of 65535 entries is laid out and scrolled through without
  // measuring every one (the model makes a row only as it is shown).
  void longLegendScrolls() {
    auto w = NewWindow();
    w->Actions().Legend->trigger();
    TColorLegend legend;
    legend.Coloring = TColoring::Residue;
    legend.Colors.assign(65535, 0x00808080);
    w->Legend()->Set(legend, {3, 65534});
    QCOMPARE(w->Legend()->Model().rowCount(), 65535);
    const TLegendModel& model = w->Legend()->Model();
    QCOMPARE(model.data(model.index(65534), Qt::DisplayRole).toString(), QStringLiteral("65534 (hidden)"));
    QCOMPARE(model.data(model.index(65533), Qt::DisplayRole).toString(), QStringLiteral("65533"));
    // Scrolled to the end, the last entries are the ones in sight.
    QTRY_VERIFY(w->Legend()->verticalScrollBar()->maximum() > 0);
    w->Legend()->scrollToBottom();
    QTRY_VERIFY(w->Legend()->indexAt(QPoint(2, 2)).row() > 65000);
    QVERIFY(w->Legend()->viewport()->rect().intersects(w->Legend()->EntryRect(65534)));
  }

  // A click on a legend entry draws its cells as the background, the
  // location names it, corvana-render draws the location the same way, the
  // location opens as it, and a second click shows the cells again.
  void legendClickHidesAResidue() {
    auto w = NewWindow();
    w->ModulusEdit()->setValue(5);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TColoring::Residue));
    w->Actions().Legend->trigger();
    QVERIFY(WaitForFrame(*w));
    const QImage before = w->Canvas()->Picture();
    const std::vector<TColor> colors = w->Canvas()->Settings().Recipe.Colors;
    for (const int entry : {0, 3}) {
      QTest::mouseClick(w->Legend()->viewport(), Qt::LeftButton, {}, w->Legend()->EntryRect(entry).center());
    }
    QCOMPARE(w->Hidden(), (std::vector<std::uint32_t>{0, 3}));
    QCOMPARE(w->Canvas()->Settings().Recipe.Hidden, (std::vector<std::uint32_t>{0, 3}));
    QVERIFY(WaitForFrame(*w));
    int cells = 0;
    const QString wrong = CheckPicture(
        *w,
        [&](std::uint64_t n, std::uint64_t, std::int32_t v) {
          const std::size_t i = n == 0 ? 1 : static_cast<std::size_t>(v);
          return i == 0 || i == 3 ? TViewPainter::kBackground : colors[i];
        },
        &cells);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(cells > 1000);
    const QString location = w->LocationText();
    QVERIFY2(location.contains(QStringLiteral(";hide=0,3;")), qPrintable(location));

    // corvana-render's picture of the location is the window's.
    const QImage rendered = RendererPicture(location);
    const QImage shown = w->Canvas()->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(rendered.size(), shown.size());
    QVERIFY(rendered == shown);

    // The location opens with the same residues hidden.
    auto other = NewWindow();
    QString error;
    QVERIFY2(other->OpenLocation(location, error), qPrintable(error));
    QCOMPARE(other->Hidden(), (std::vector<std::uint32_t>{0, 3}));
    QCOMPARE(other->LocationText(), location);
    QVERIFY(WaitForFrame(*other));
    QVERIFY(other->Canvas()->Picture().convertToFormat(QImage::Format_RGB32) == shown);

    for (const int entry : {3, 0}) {
      QTest::mouseClick(w->Legend()->viewport(), Qt::LeftButton, {}, w->Legend()->EntryRect(entry).center());
    }
    QVERIFY(w->Hidden().empty());
    QVERIFY(WaitForFrame(*w));
    QVERIFY(w->Canvas()->Picture() == before);
    QVERIFY(!w->LocationText().contains(QStringLiteral("hide=")));
  }

  // Cycling N steps gives the colour table rotated N times (colour 0 kept
  // while it is black), the picture recoloured at once from its values, as
  // a picture painted anew in those colours; undo goes back to the colours
  // before the cycling.
  void cyclingRotatesTheTable_data() {
    QTest::addColumn<bool>("blackZero");
    QTest::addColumn<int>("steps");
    QTest::newRow("one step, colour 0 black") << true << 1;
    QTest::newRow("four steps, colour 0 black") << true << 4;
    QTest::newRow("six steps: around once") << true << 6;
    QTest::newRow("three steps, colour 0 cycling too") << false << 3;
  }
  void cyclingRotatesTheTable() {
    QFETCH(bool, blackZero);
    QFETCH(int, steps);
    constexpr int m = 7;
    auto w = NewActiveWindow();
    w->ModulusEdit()->setValue(m);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TColoring::Residue));
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      if (b->text() == QStringLiteral("Color 0 = Black")) b->setChecked(blackZero);
    }
    QVERIFY(WaitForFrame(*w));
    const std::vector<TColor> start = w->Canvas()->Settings().Recipe.Colors;
    // Rotated by hand: value i takes the colour value i-1 had, over the cycled entries.
    std::vector<TColor> expected = start;
    const std::size_t first = blackZero ? 1 : 0;
    for (int s = 0; s < steps; ++s) {
      std::vector<TColor> next = expected;
      for (std::size_t i = first; i < m; ++i) next[i] = expected[i == first ? m - 1 : i - 1];
      expected = next;
    }
    QTest::keyClick(w->Canvas(), Qt::Key_C);
    QVERIFY(w->PaletteTools()->Cycling());
    QVERIFY(w->Actions().CycleColors->isChecked());
    w->PaletteTools()->CycleTimer()->stop();  // the steps below, not the timer's
    for (int s = 0; s < steps; ++s) w->PaletteTools()->CycleStep();
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, expected);
    // Recoloured at once, nothing computed again.
    QVERIFY(w->Canvas()->FrameCurrent());
    const QString wrong = CheckPicture(*w, [&](std::uint64_t n, std::uint64_t, std::int32_t v) {
      return expected[n == 0 ? 1 : static_cast<std::size_t>(v)];
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const TExploreImage fresh = TFrameRenderer::RenderNow(w->Canvas()->View().View(), w->Canvas()->Settings(), nullptr);
    const QImage freshImage(reinterpret_cast<const uchar*>(fresh.Pixels.data()), fresh.Width, fresh.Height,
                            static_cast<qsizetype>(fresh.Width) * 4, QImage::Format_RGBX8888);
    QVERIFY(w->Canvas()->Picture().convertToFormat(QImage::Format_RGB32) ==
            freshImage.convertToFormat(QImage::Format_RGB32));
    // The share of the picture's cells comes with a copy of the picture painted before the steps: it too shows them.
    QTRY_VERIFY(w->Canvas()->LastFrame()->Share.has_value());
    QVERIFY(w->Canvas()->Picture().convertToFormat(QImage::Format_RGB32) ==
            freshImage.convertToFormat(QImage::Format_RGB32));
    QTest::keyClick(w->Canvas(), Qt::Key_C);
    QVERIFY(!w->PaletteTools()->Cycling());
    QVERIFY(w->PaletteTools()->Undo());
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, start);
  }

  // With the save dialog's box on, the saved picture has the legend in its
  // top right corner (there the picture alone is white): a swatch of every
  // entry's colour; the location in the file is the picture's all the same.
  void savedViewHasTheLegendOnRequest_data() {
    QTest::addColumn<bool>("legend");
    QTest::newRow("box off") << false;
    QTest::newRow("box on") << true;
  }
  void savedViewHasTheLegendOnRequest() {
    QFETCH(bool, legend);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(5);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TColoring::Residue));
    QVERIFY(WaitForFrame(*w));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    w->SetSaveLegend(legend);
    QVERIFY(w->SaveView(path, 600, 400));
    QVERIFY(QTest::qWaitFor([&] { return w->SaveInWork() == nullptr; }, kFrameTimeoutMs));
    QImage saved(path);
    QVERIFY2(!saved.isNull(), qPrintable(w->SaveStatus()->text()));
    QVERIFY(saved.text(QStringLiteral("Corvana location")).endsWith(QStringLiteral("size=600x400")));
    QVERIFY(!saved.text(QStringLiteral("Corvana location")).contains(QStringLiteral("hide")));
    const std::vector<TColor> colors = w->Canvas()->Settings().Recipe.Colors;
    std::vector<int> found(5, 0);
    int white = 0, all = 0;
    for (int y = 0; y < 120; ++y) {
      for (int x = saved.width() - 120; x < saved.width(); ++x) {
        const TColor c = FromQColor(saved.pixelColor(x, y));
        ++all;
        if (c == clWhite) ++white;
        for (std::size_t i = 0; i < found.size(); ++i) found[i] += c == colors[i] ? 1 : 0;
      }
    }
    if (legend) {
      for (std::size_t i = 0; i < found.size(); ++i) QVERIFY2(found[i] >= 50, qPrintable(QString::number(i)));
    } else {
      QCOMPARE(white, all);
    }
  }

  // The timer moves the colours on by itself while cycling is on, and the
  // event loop goes on between its ticks.
  void cyclingRunsOnTheTimer() {
    auto w = NewActiveWindow();
    w->ModulusEdit()->setValue(5);
    w->ColoringBox()->setCurrentIndex(static_cast<int>(TColoring::Residue));
    QVERIFY(WaitForFrame(*w));
    const std::vector<TColor> start = w->Canvas()->Settings().Recipe.Colors;
    w->Actions().CycleColors->trigger();
    QTRY_VERIFY(w->Canvas()->Settings().Recipe.Colors != start);
    w->Actions().CycleColors->trigger();
    QVERIFY(!w->PaletteTools()->CycleTimer()->isActive());
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExplorePaletteTest)
#include "ExplorePaletteTest.moc"
