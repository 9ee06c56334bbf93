// The explorer's palettes: the side panel's list, Load palette... and Save
// palette..., the palette in the location text, and the picture against the
// renderer's region painter with the renderer's colours of that location.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "explore/ExploreWindow.h"
#include "explore/PaletteTools.h"
#include "palette/NamedPalettes.h"
#include "palette/PaletteFile.h"
#include "picture/RecipeColors.h"
#include "picture/RegionRender.h"
#include "picture/ViewLocation.h"
#include "platform/QtColor.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

// Where the window's picture differs from RenderRegion's of the location,
// coloured as corvana-render colours it (RecipeColors); empty where nowhere.
QString DifferenceFromRenderer(TExploreWindow& w, const TViewLocation& l) {
  // The job starts from what the location alone carries, recipe and view. The colour table is
  // worked out afresh from that recipe, so a palette name lost or misread in the text shows up as
  // a pixel difference.
  TRegionJob job;
  job.Recipe = l.Recipe;
  job.Recipe.Colors = RecipeColors(l.Recipe);
  // The sample count comes from the frame on screen, since a picture painted with other sampling
  // could differ in pixels though the colours agree. With no frame yet the job keeps its default.
  if (const TFrame* frame = w.Canvas()->LastFrame()) job.Samples = frame->Samples;
  const TBitmap expected = RenderRegion(l.View, job);
  const QImage shown = w.Canvas()->Picture();
  // The loops below run over the expected size and read both pictures, so unequal sizes have to
  // end here.
  if (shown.size() != QSize(expected.Width(), expected.Height())) return QStringLiteral("the sizes differ");
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      if (FromQColor(shown.pixelColor(x, y)) != expected.Pixel(x, y)) {
        return QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y);
      }
    }
  }
  return {};
}

// A failed QVERIFY returns from this helper alone; the calling test is marked failed but runs on.
// The file is flushed and closed when f goes out of scope, so the caller can read it at once.
void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

}  // namespace

// Qt Test runs each private slot as a test and pairs a slot ending in _data with its namesake,
// which then runs once per row. Each test opens its own windows, so no settings carry over.
class ExplorePaletteListTest : public QObject {
  Q_OBJECT

 private slots:
  void chosenPaletteTravelsInTheLocationToTheRenderer_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("coloring");
    QTest::addColumn<QString>("palette");
    QTest::newRow("viridis over residues mod 9") << 9 << 1 << "viridis";
    QTest::newRow("okabe-ito over residues mod 12, repeating") << 12 << 1 << "okabe-ito";
    QTest::newRow("magma, divisible only") << 5 << 0 << "magma";
    QTest::newRow("turbo by valuation of 3 in mod 18") << 18 << 2 << "turbo";
  }

  void chosenPaletteTravelsInTheLocationToTheRenderer() {
    QFETCH(int, modulus);
    QFETCH(int, coloring);
    QFETCH(QString, palette);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(modulus);
    w->ColoringBox()->setCurrentIndex(coloring);
    // The prime matters for colouring by valuation. 18 = 2 * 3^2 has two primes, so 3 is picked by
    // its text, whatever its place in the box.
    if (coloring == 2) w->PrimeBox()->setCurrentIndex(w->PrimeBox()->findText(QStringLiteral("3")));
    QComboBox* list = w->PaletteBox();
    QCOMPARE(list->count(), static_cast<int>(NamedPalettes().size()));
    // Entries are found by their data, the palette's name as the location writes it, not by the
    // text shown.
    list->setCurrentIndex(list->findData(palette));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const QString text = w->CopyLocation();
    // The semicolons on both sides make the whole value match, so a longer name that begins the
    // same would fail.
    QVERIFY2(text.contains(QStringLiteral(";palette=") + palette + ";"), qPrintable(text));
    const TViewLocation l = ParseLocation(text.toStdString());
    // The colours in use are the palette's own, spread over those the colouring uses; 0 black.
    const std::vector<TColor> spread = NamedPaletteColors(palette.toStdString(), PaletteSpan(l.Recipe));
    const std::vector<TColor>& used = w->Canvas()->Settings().Recipe.Colors;
    QCOMPARE(used[0], clBlack);
    // Entry 0 is left out because it is checked as black above, whatever colour the palette's
    // spread begins with.
    for (std::size_t i = 1; i < spread.size(); ++i) QCOMPARE(used[i], spread[i]);
    const QString difference = DifferenceFromRenderer(*w, l);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // And opens in another window as the same settings, the list showing it.
    auto other = NewWindow();
    QString error;
    QVERIFY2(other->OpenLocation(text, error), qPrintable(error));
    QCOMPARE(other->PaletteBox()->currentData().toString(), palette);
    QCOMPARE(other->Canvas()->Settings(), w->Canvas()->Settings());
  }

  void shuffleGoesBackToRandomAndNoPaletteIsWritten() {
    auto w = NewWindow();
    // The text of an untouched window is the yardstick: going back to random must give it again
    // exactly, with no palette field left behind.
    const QString before = w->CopyLocation();
    w->SetPalette(QStringLiteral("plasma"));
    QVERIFY(w->CopyLocation().contains(QStringLiteral(";palette=plasma;")));
    w->SetPalette(QStringLiteral("random"));
    QCOMPARE(w->CopyLocation(), before);
    // Shuffle takes the next drawing's random colours, whatever palette was chosen.
    w->SetPalette(QStringLiteral("plasma"));
    // The button is found by its label. Were none to match, the palette would stay plasma and the
    // next check would fail.
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Shuffle")) b->click();
    }
    QCOMPARE(w->PaletteBox()->currentData().toString(), QStringLiteral("random"));
    // Comparing the whole text shows that the drawing number, 1 to 2, is all that changed; rule,
    // colouring and view stay.
    QString shuffled = before;
    shuffled.replace(QStringLiteral(";drawing=1;"), QStringLiteral(";drawing=2;"));
    QCOMPARE(w->CopyLocation(), shuffled);
  }

  void loadedPaletteIsTheTableAndTravelsAsColours() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.gpl"));
    // Three colours for modulus 3, so entry r colours residue r. The lines also cover a comment
    // and names set off by a space or a tab.
    WriteText(path, "GIMP Palette\nName: three\n# by hand\n0 0 0 black\n255 0 0\tred\n0 0 255 blue\n");
    auto w = NewWindow();
    w->ModulusEdit()->setValue(3);
    w->ColoringBox()->setCurrentIndex(1);
    QString error;
    QVERIFY2(w->LoadPalette(path, error), qPrintable(error));
    QCOMPARE(w->PaletteBox()->currentIndex(), -1);
    QCOMPARE(w->PaletteBox()->currentText(), QString());
    const std::vector<TColor>& used = w->Canvas()->Settings().Recipe.Colors;
    // TColor keeps red in its low byte: the file's 255 0 0 is 0x0000FF here, while the location
    // text below writes the same red as FF0000.
    QCOMPARE(used[1], static_cast<TColor>(0x0000FF));
    QCOMPARE(used[2], static_cast<TColor>(0xFF0000));
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    const QString text = w->CopyLocation();
    // The table without the black entries after the file's colours.
    QVERIFY2(text.contains(QStringLiteral(";colors=000000,FF0000,0000FF;")), qPrintable(text));
    const QString difference = DifferenceFromRenderer(*w, ParseLocation(text.toStdString()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Saved, the table reads back whole.
    const QString saved = dir.filePath(QStringLiteral("saved.gpl"));
    QVERIFY2(w->SavePalette(saved, error), qPrintable(error));
    QCOMPARE(ReadPaletteFile(QFile::encodeName(saved).toStdString()), w->Canvas()->Settings().Recipe.Colors);
    // The location opens as the same colours, the list showing none of its palettes.
    auto other = NewWindow();
    QVERIFY2(other->OpenLocation(text, error), qPrintable(error));
    QCOMPARE(other->PaletteBox()->currentIndex(), -1);
    QCOMPARE(other->Canvas()->Settings(), w->Canvas()->Settings());
    // A palette chosen from the list replaces them.
    other->PaletteBox()->setCurrentIndex(other->PaletteBox()->findData(QStringLiteral("greys")));
    // The text carries either a name or a list of colours. A leftover colors field would
    // contradict the chosen palette.
    QVERIFY(other->CopyLocation().contains(QStringLiteral(";palette=greys;")));
    QVERIFY(!other->CopyLocation().contains(QStringLiteral("colors=")));
  }

  // A choice from the list is a step of the palette's undo, and a favourite
  // keeps the palette's name.
  void listChoiceIsUndoneAndKeptAsFavourite() {
    auto w = NewWindow();
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    // Copied by value, as the settings change under the later steps and a reference would follow
    // them.
    const std::vector<TColor> random = w->Canvas()->Settings().Recipe.Colors;
    w->PaletteBox()->setCurrentIndex(w->PaletteBox()->findData(QStringLiteral("viridis")));
    const std::vector<TColor> viridis = w->Canvas()->Settings().Recipe.Colors;
    QCOMPARE(w->Canvas()->Settings().Recipe.Palette, std::string("viridis"));
    // Without this, equal tables would let the undo and redo checks pass with nothing undone.
    QVERIFY(viridis != random);
    QVERIFY(w->PaletteTools()->Undo());
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, random);
    QCOMPARE(w->PaletteBox()->currentData().toString(), QStringLiteral("random"));
    QVERIFY(w->PaletteTools()->Redo());
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, viridis);
    QCOMPARE(w->PaletteBox()->currentData().toString(), QStringLiteral("viridis"));
    QVERIFY(w->PaletteTools()->Store(3));
    // Another palette comes in between, so that Recall has something to change back.
    w->PaletteBox()->setCurrentIndex(w->PaletteBox()->findData(QStringLiteral("magma")));
    QVERIFY(w->PaletteTools()->Recall(3));
    QCOMPARE(w->PaletteBox()->currentData().toString(), QStringLiteral("viridis"));
    QCOMPARE(w->Canvas()->Settings().Recipe.Colors, viridis);
  }

  void badPaletteFileSaysWhereAndChangesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.gpl"));
    WriteText(path, "GIMP Palette\n0 0 0\n12 34\n");
    auto w = NewWindow();
    // A palette other than the starting one, so that a failed load falling back to random would be
    // noticed too.
    w->SetPalette(QStringLiteral("cividis"));
    // This must be a copy: a reference would compare the settings with themselves.
    const TExploreSettings before = w->Canvas()->Settings();
    QString error;
    QVERIFY(!w->LoadPalette(path, error));
    QCOMPARE(error, path + QStringLiteral(":3: the blue value is missing: a colour line is \"R G B [name]\""));
    QVERIFY(!w->LoadPalette(dir.filePath(QStringLiteral("none.gpl")), error));
    QVERIFY2(error.startsWith(QStringLiteral("cannot read palette file ")), qPrintable(error));
    QCOMPARE(w->Canvas()->Settings(), before);
    // The fresh temporary folder has no such subfolder, so the file cannot be created.
    QVERIFY(!w->SavePalette(dir.filePath(QStringLiteral("no/such/folder.gpl")), error));
    QVERIFY2(error.startsWith(QStringLiteral("cannot write palette file ")), qPrintable(error));
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExplorePaletteListTest)
#include "ExplorePaletteListTest.moc"
