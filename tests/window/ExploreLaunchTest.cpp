// A double click on the main window's drawing opens the explorer at that
// cell: the cell is the one the window painted there (read back from its
// picture), and the arguments carry the window's settings and colours.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "palette/ColorSelection.h"
#include "picture/ViewLocation.h"
#include "platform/StatusLine.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "window/ExploreLaunch.h"

// Drives a real main window through its controls and checks the three steps behind opening the
// explorer: DrawnCellAt maps a pixel to a cell, ExploreArguments turns that cell and the window's
// settings into a command line, and FindExplorer looks for the program to start. The first tests
// take these steps one at a time; the last sends a double click through them together and reads
// the outcome from the status line. Each test builds its own window, and those that read a cell
// back draw first, since the cell comes from what was painted.
class ExploreLaunchTest : public QObject {
  Q_OBJECT

 private slots:
  void cellUnderTheClickIsThePaintedOne_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("remainder");
    // At 128 rows a row is about four pixels high, so neighbouring pixels share a cell.
    QTest::newRow("start-up drawing, cells wider than a pixel") << 2 << 128 << false;
    QTest::newRow("remainders mod 7, 300 rows") << 7 << 300 << true;
    // 2000 rows are more than the roughly 500 pixel rows of the drawing area, so one pixel stands
    // for several rows and the cell reported must be the one whose colour it holds.
    QTest::newRow("columns: 2000 rows mod 5") << 5 << 2000 << true;
  }

  void cellUnderTheClickIsThePaintedOne() {
    QFETCH(int, modulus);
    QFETCH(int, range);
    QFETCH(bool, remainder);
    auto form = NewWindow();
    TypeInto(form->ModSpinEdit, QString::number(modulus));
    TypeInto(form->RangeSpinEdit, QString::number(range));
    // A new window starts with divisibility colouring, so one click is needed only for the
    // remainder cases.
    if (remainder) Click(form->Remainder);
    Click(form->DrawButton);
    // Drawing goes on after the click; until Drawing is false, pixels and cells may not be there
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(!form->Drawing, 20000);
    int checked = 0;
    // Steps of 23 and 17 sample about 770 points across the area without computing a whole
    // triangle row for each pixel.
    for (int y = 12; y < 516; y += 23) {
      for (int x = 161; x < 752; x += 17) {
        const auto cell = DrawnCellAt(*form, QPoint(x, y));
        // Points beside the triangle have no cell and are skipped.
        if (!cell) continue;
        // Pascal's rule mod m, worked out here, gives the value the pixel shows.
        std::vector<std::int64_t> row{1};
        // Each pass builds row n from row n - 1, taking 0 beyond either end. With modulus 2, {1}
        // becomes {1, 1} and then {1, 0, 1}. Reducing at every step keeps the sums below twice the
        // modulus, so deep rows cannot overflow.
        for (int n = 1; n <= cell->Row; ++n) {
          std::vector<std::int64_t> next(static_cast<std::size_t>(n) + 1);
          for (int k = 0; k <= n; ++k) {
            next[static_cast<std::size_t>(k)] = ((k > 0 ? row[static_cast<std::size_t>(k) - 1] : 0) +
                                                 (k < n ? row[static_cast<std::size_t>(k)] : 0)) % modulus;
          }
          row.swap(next);
        }
        const std::int32_t value = static_cast<std::int32_t>(row[static_cast<std::size_t>(cell->Entry)]);
        TColor expected = 0;
        // The apex is expected in colour 1 whatever the colouring, so it does not go through
        // SelectColor.
        if (cell->Row == 0) {
          // SelectColor returning false means that it gave no colour for this value, which leaves
          // nothing to compare the pixel with.
          expected = form->Colors[1];
        } else if (!SelectColor(value, form->ColorMode(), modulus, form->Colors, expected)) {
          continue;
        }
        QCOMPARE(form->Canvas.Pixel(x, y), expected);
        ++checked;
      }
    }
    // Guards against passing emptily: if DrawnCellAt found no cells, the loops would compare
    // nothing.
    QVERIFY(checked > 50);
  }

  // The explorer opens with the picture the window shows: its location names
  // the window's whole recipe, and the colours go beside it.
  void argumentsCarryTheWindowsRecipe_data() {
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("modulus");
    QTest::addColumn<bool>("lockOnes");
    QTest::addColumn<bool>("remainder");
    QTest::addColumn<bool>("blackZero");
    QTest::newRow("start-up settings") << 1 << 1 << 0 << 2 << false << false << true;
    QTest::newRow("another rule, locked ones, remainders") << 3 << -5 << 2 << 7 << true << true << true;
    // The one case with BlackZero off; it also has a negative M, so that the sign must survive the
    // location text.
    QTest::newRow("colour 0 as the palette gives it") << 2 << 3 << -1 << 10 << false << true << false;
  }

  void argumentsCarryTheWindowsRecipe() {
    QFETCH(int, K);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(int, modulus);
    QFETCH(bool, lockOnes);
    QFETCH(bool, remainder);
    QFETCH(bool, blackZero);
    auto form = NewWindow();
    TypeInto(form->kspinedit, QString::number(K));
    TypeInto(form->lspinedit, QString::number(L));
    TypeInto(form->mspinedit, QString::number(M));
    TypeInto(form->ModSpinEdit, QString::number(modulus));
    // A click toggles the box, so the present state is compared first; this reaches the wanted
    // state from either start.
    if (form->LockOnesCheckBox->isChecked() != lockOnes) Click(form->LockOnesCheckBox);
    if (remainder) Click(form->Remainder);
    if (form->Color0CheckBox->isChecked() != blackZero) Click(form->Color0CheckBox);
    const TPictureRecipe r = form->Recipe();
    QCOMPARE(r.Rule, (TRowRule{K, L, M, modulus}));
    QCOMPARE(r.LockOnes, lockOnes);
    QCOMPARE(r.Coloring, remainder ? TColoring::Residue : TColoring::Divisibility);
    QCOMPARE(r.BlackZero, blackZero);
    QVERIFY(r.Colors == form->Colors);
    const QStringList args = ExploreArguments(*form, TDrawnCell{20, 7});
    QVERIFY(args[0].startsWith(QStringLiteral("--location=")));
    // The location leaves the colours out, so they are cleared from the copy before the
    // comparison. The 11 characters cut off below are "--location=".
    TPictureRecipe named = r;
    named.Colors.clear();
    QVERIFY(ParseLocation(args[0].mid(11).toStdString()).Recipe == named);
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
    QCOMPARE(args.size(), 3);
    // The mark names the exact cell, while the view's centre below may be a row or an entry off.
    QCOMPARE(args[2], QStringLiteral("--mark=%1,%2").arg(cell->Row).arg(cell->Entry));
    QVERIFY(args[0].startsWith(QStringLiteral("--location=")));
    const TViewLocation l = ParseLocation(args[0].mid(11).toStdString());
    QCOMPARE(l.Recipe.Rule.Modulus, 10);
    QCOMPARE(l.Recipe.Mode(), TColorMode::Remainder);
    // The clicked cell at the middle of the explorer's view.
    std::uint64_t n = 0, k = 0;
    // The order matters: RowAt fills n, which EntryAt then needs to find k.
    QVERIFY(l.View.RowAt(l.View.Height() / 2, n) && l.View.EntryAt(l.View.Width() / 2, n, k));
    QVERIFY(n >= static_cast<std::uint64_t>(cell->Row) - 1 && n <= static_cast<std::uint64_t>(cell->Row) + 1);
    // One is added to k rather than taken from the entry, because these are unsigned and 0 - 1
    // would wrap round for entry 0.
    QVERIFY(k + 1 >= static_cast<std::uint64_t>(cell->Entry) && k <= static_cast<std::uint64_t>(cell->Entry) + 1);
    const QStringList colors = args[1].mid(9).split(QLatin1Char(','));
    QCOMPARE(colors.size(), 24);
    const TColor c3 = form->Colors[3];
    // A TColor keeps red in its lowest byte and blue in its third, while the argument is written
    // red first: 0x1C96D6 becomes D6961C.
    QCOMPARE(colors[3], QStringLiteral("%1%2%3")
                            .arg(c3 & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c3 >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c3 >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper());
    // Outside the drawing area nothing opens.
    QVERIFY(!DrawnCellAt(*form, QPoint(20, 20)).has_value());
  }

  // The explorer beside the program, in a build tree's explore/ beside
  // window/, or on the PATH; a file of that name that cannot be run is passed
  // over; found nowhere, every place looked in is named.
  void theExplorerIsFoundWhereItIs_data() {
    QTest::addColumn<QStringList>("programs");  // executables made, relative to the temporary folder
    QTest::addColumn<QStringList>("plainFiles");  // files of the name that cannot be run
    QTest::addColumn<QString>("found");         // relative, empty for none
    QTest::addColumn<QStringList>("places");    // looked in, in order
    const QStringList all{"window", "explore", "one", "two"};
    // A second program on the PATH shows that the first hit wins, and that the search stops there:
    // only "window" is among the places.
    QTest::newRow("beside the program") << QStringList{"window/corvana-explore", "two/corvana-explore"} << QStringList{}
                                        << "window/corvana-explore" << QStringList{"window"};
    QTest::newRow("a build tree's explore folder")
        << QStringList{"explore/corvana-explore", "one/corvana-explore"} << QStringList{} << "explore/corvana-explore"
        << QStringList{"window", "explore"};
    QTest::newRow("on the PATH") << QStringList{"two/corvana-explore"} << QStringList{} << "two/corvana-explore" << all;
    QTest::newRow("a file that cannot be run is passed over")
        << QStringList{"two/corvana-explore"} << QStringList{"window/corvana-explore", "one/corvana-explore"}
        << "two/corvana-explore" << all;
    QTest::newRow("nowhere") << QStringList{} << QStringList{"explore/corvana-explore"} << QString() << all;
  }

  void theExplorerIsFoundWhereItIs() {
    QFETCH(QStringList, programs);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, found);
    QFETCH(QStringList, places);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    for (const char* folder : {"window", "explore", "one", "two"}) QVERIFY(QDir(root).mkdir(folder));
    for (const QString& name : programs + plainFiles) {
      QFile file(root + "/" + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
      file.close();
      // The files differ only in this permission, so it alone decides which of them counts as a
      // program.
      if (programs.contains(name)) QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    // The search path has an empty element and a trailing slash. The expected places show neither:
    // the empty element adds no place, and "two/" is reported as "two".
    const TExplorerSearch search = FindExplorer(root + "/window", root + "/one::" + root + "/two/");
    QCOMPARE(search.Program, found.isEmpty() ? QString() : root + "/" + found);
    QStringList expected;
    for (const QString& place : places) expected << root + "/" + place;
    QCOMPARE(search.Places, expected);
  }

  // A double click on a cell, the pointer resting there, says on the status
  // line what it opened, or why nothing opened; the program started gets the
  // cell's arguments.
  void aDoubleClickSaysWhatItOpened_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("the program is missing") << "missing";
    QTest::newRow("no program anywhere") << "nowhere";
    QTest::newRow("the program starts") << "starts";
  }

  void aDoubleClickSaysWhatItOpened() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    const QString program = root + "/corvana-explore";
    // For "missing" the file is never made, yet the search below still names it, so the failure
    // comes from starting it and not from finding it.
    if (kind == "starts") {
      // Writes its arguments, one a line, beside itself.
      QFile file(program);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // The arguments go to a temporary name and are then renamed, so that once the .args file
      // exists it is complete. The wait below relies on this.
      file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
      file.close();
      QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    auto form = NewWindow();
    // The lambda holds references to kind, root and program; they are declared before the form and
    // so outlive it.
    form->ExplorerSearch = [&] {
      if (kind == "nowhere") return FindExplorer(root + "/bin", root + "/elsewhere");
      return TExplorerSearch{program, {root}};
    };
    Click(form->DrawButton);
    const QPoint rowTwo(456, 20);  // row 2, entry 1 of the start-up drawing
    QTest::mouseMove(form.get(), QPoint(454, 11));
    QTest::mouseMove(form.get(), rowTwo);
    // Row 2 is 1, 2, 1, and its middle entry 2 mod 2 is 0.
    QCOMPARE(form->StatusLine->Text(), QString("Row 2, entry 1: 0"));
    QTest::mouseDClick(form.get(), Qt::LeftButton, {}, rowTwo);
    const QString said = form->StatusLine->Text();
    if (kind == "missing") {
      QVERIFY2(said.startsWith("Cannot open the explorer: " + program + ": "), qPrintable(said));
      QVERIFY2(said.contains("No such file or directory"), qPrintable(said));
    } else if (kind == "nowhere") {
      // None of these folders exist, but they are still named in search order: the program's
      // folder, explore beside it, then the path.
      QCOMPARE(said, "Cannot open the explorer: no corvana-explore in " + root + "/bin, " + root + "/explore, " +
                         root + "/elsewhere");
    } else {
      QCOMPARE(said, "Opened " + program + " at row 2, entry 1");
      // The started program runs on its own, so its output can appear well after the double click
      // has returned.
      QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + ".args"), 30000);
      QFile args(program + ".args");
      QVERIFY(args.open(QIODevice::ReadOnly));
      const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
      QCOMPARE(lines, ExploreArguments(*form, TDrawnCell{2, 1}));
    }
    // The pointer moving on leaves it there.
    QTest::mouseMove(form.get(), QPoint(454, 11));
    // The move goes to the apex, another cell, whose text would otherwise replace the message.
    QCOMPARE(form->StatusLine->Text(), said);
  }
};

// The Q_OBJECT class is defined in a source file, so its generated meta-object code has to be
// included after it, at the very end.
CORVANA_WINDOW_TEST_MAIN(ExploreLaunchTest)
#include "ExploreLaunchTest.moc"
