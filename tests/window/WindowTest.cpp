// The main window as a user meets it: layout, controls, and the pictures that
// "Draw It" paints, checked pixel by pixel against values worked out by hand.

#include <QGroupBox>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QSignalSpy>

#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"

// Drives a live TForm1 with clicks, keys and typed text, then compares its controls, colour table
// and canvas with values worked out beforehand. Qt Test runs init before and cleanup after each
// test function and each data row, so a test begins with a new window at its default settings. A
// click on DrawButton carries the settings into form->Colors and the swatches and paints the
// canvas, which Pixel reads back. That click returns once the drawing has ended, so the result can
// be checked straight after it. Code that must act in the middle of a drawing is queued with
// DuringNextEventPass or a timer before the click.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  // Qt Test calls this after a failed check too, so no window outlives its test.
  void cleanup() { form.reset(); }

  void windowPositionAndSize() {
    // frameGeometry takes in the window's frame, so the position and the 800 by 600 are those of
    // the outer edge, not of the area that holds the controls.
    QCOMPARE(form->frameGeometry().topLeft(), QPoint(157, 87));
    QCOMPARE(form->frameGeometry().size(), QSize(800, 600));
    QVERIFY(form->windowTitle().startsWith("Corvana 1.2 - By "));
  }

  // Rectangles are relative to each control's parent, as geometry() gives them: Divisible at (8,
  // 20) is counted from the corner of ModeBox, not of the window. For the spin edits the caption
  // column holds the starting text.
  void controlGeometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Label1") << "Label1" << QRect(8, 8, 40, 13) << "Modulus";
    QTest::newRow("Label2") << "Label2" << QRect(56, 8, 32, 13) << "Range";
    QTest::newRow("ModSpinEdit") << "ModSpinEdit" << QRect(8, 24, 41, 22) << "2";
    QTest::newRow("RangeSpinEdit") << "RangeSpinEdit" << QRect(56, 24, 57, 22) << "128";
    QTest::newRow("ModeBox") << "ModeBox" << QRect(8, 56, 105, 65) << "Color Mode";
    // Four pixels below its stated 16: the window's style draws the box's
    // frame line below the title, on rows 18 and 19 of the box (see
    // groupBoxControlsClearTheFrameAndTitle).
    QTest::newRow("Divisible") << "Divisible" << QRect(8, 20, 89, 17) << "Divisible Only";
    QTest::newRow("Remainder") << "Remainder" << QRect(8, 40, 81, 17) << "Remainder";
    QTest::newRow("ColorPanel") << "ColorPanel" << QRect(8, 126, 105, 131) << "";
    QTest::newRow("ShuffleButton") << "ShuffleButton" << QRect(5, 72, 92, 17) << "Shuffle";
    QTest::newRow("ShuffleCheckBox") << "ShuffleCheckBox" << QRect(4, 92, 97, 17) << "Shuffle on Draw";
    QTest::newRow("Color0CheckBox") << "Color0CheckBox" << QRect(4, 108, 97, 17) << "Color 0 = Black";
    QTest::newRow("DrawButton") << "DrawButton" << QRect(8, 264, 49, 25) << "Draw It";
    QTest::newRow("Button1") << "Button1" << QRect(64, 264, 49, 25) << "Save It";
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(8, 296, 105, 153) << "Recursion Variants";
    QTest::newRow("Label5") << "Label5" << QRect(5, 20, 87, 13) << "K*a(n-1)+L*a(n)+M";
    QTest::newRow("Label3") << "Label3" << QRect(8, 52, 7, 13) << "K";
    QTest::newRow("kspinedit") << "kspinedit" << QRect(24, 48, 65, 22) << "1";
    QTest::newRow("Label4") << "Label4" << QRect(8, 76, 6, 13) << "L";
    QTest::newRow("lspinedit") << "lspinedit" << QRect(24, 72, 65, 22) << "1";
    QTest::newRow("Label7") << "Label7" << QRect(8, 100, 9, 13) << "M";
    QTest::newRow("mspinedit") << "mspinedit" << QRect(24, 96, 65, 22) << "0";
    QTest::newRow("LockOnesCheckBox") << "LockOnesCheckBox" << QRect(8, 120, 89, 17) << "Lock Ones";
    QTest::newRow("Label8") << "Label8" << QRect(8, 456, 93, 13) << "Directory to Save in";
    QTest::newRow("DirectoryListBox1") << "DirectoryListBox1" << QRect(8, 472, 105, 97) << "";
  }

  void controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, caption);
    QWidget* w = Control(name);
    QVERIFY2(w != nullptr, qPrintable(name));
    QCOMPARE(w->geometry(), rect);
    QCOMPARE(CaptionOf(w), caption);
    QVERIFY(w->isVisible());
  }

  // Every control of the two group boxes lies clear of the box's frame
  // lines, as the style paints them in the bare box, and of its title, and
  // of each other, at its stated size and no more than a few pixels below or
  // right of its stated place. Checked with the window's style and after the
  // boxes take another style whose frame and title lie elsewhere.
  void groupBoxControlsClearTheFrameAndTitle_data() {
    QTest::addColumn<QString>("style");  // empty: the window's own
    QTest::newRow("the window's style") << QString();
    QTest::newRow("the classic Windows style") << QString("windows");
  }

  void groupBoxControlsClearTheFrameAndTitle() {
    QFETCH(QString, style);
    // One table serves both boxes; the loop below picks out the entries that belong to the box at
    // hand. These are the stated places, so Divisible has 16 here although it sits at 20.
    const struct {
      const char* name;
      QRect stated;
    } controls[] = {{"Divisible", {8, 16, 89, 17}}, {"Remainder", {8, 40, 81, 17}},
                    {"Label5", {5, 20, 87, 13}},     {"Label3", {8, 52, 7, 13}},
                    {"kspinedit", {24, 48, 65, 22}}, {"Label4", {8, 76, 6, 13}},
                    {"lspinedit", {24, 72, 65, 22}}, {"Label7", {8, 100, 9, 13}},
                    {"mspinedit", {24, 96, 65, 22}}, {"LockOnesCheckBox", {8, 120, 89, 17}}};
    // Divisible uses up this whole allowance with the window's own style: 20 - 16 = 4.
    constexpr int kMostMoved = 4;
    std::unique_ptr<QStyle> other(style.isEmpty() ? nullptr : QStyleFactory::create(style));
    if (!style.isEmpty()) QVERIFY(other != nullptr);
    for (QGroupBox* box : {form->ModeBox, form->GroupBox1}) {
      // setStyle does not take ownership, so `other` has to stay alive for as long as the box uses
      // it.
      if (other) box->setStyle(other.get());
      const QList<QWidget*> children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      // The bare box as painted: a frame line is a row (column) that differs
      // from the middle's background across most of the width (height).
      for (QWidget* w : children) w->hide();
      // The children must be hidden for this picture, or their own pixels would count as frame
      // lines. They are shown again before their geometry is checked.
      const QImage bare = box->grab().toImage();
      for (QWidget* w : children) w->show();
      // For ModeBox, 105 by 65, this is the pixel at (52, 43): well inside the frame and below the
      // title.
      const QRgb background = bare.pixel(bare.width() / 2, bare.height() * 2 / 3);
      // A row needs more than three quarters of its pixels to differ, so in a box 105 wide at
      // least 79. Scattered title glyphs stay below that, while a frame line reaches it even where
      // the title interrupts it briefly.
      const auto lineRow = [&](int y) {
        int differing = 0;
        for (int x = 0; x < bare.width(); ++x) differing += bare.pixel(x, y) != background;
        return differing > bare.width() * 3 / 4;
      };
      // Counting starts a third of the way down to keep the title out. In a box 65 high that
      // leaves rows 21 to 64, of which more than 32 must differ.
      const auto lineColumn = [&](int x) {
        int differing = 0;
        for (int y = bare.height() / 3; y < bare.height(); ++y) differing += bare.pixel(x, y) != background;
        return differing > bare.height() / 2;
      };
      // The starting values lie just outside the picture and mean that no line was found. Each
      // scan runs from the edge to the middle without stopping, so the innermost line wins: with
      // frame lines on rows 18 and 19, top ends as 19.
      int top = -1, bottom = bare.height(), left = -1, right = bare.width();
      for (int y = 0; y < bare.height() / 2; ++y) if (lineRow(y)) top = y;
      for (int y = bare.height() - 1; y >= bare.height() / 2; --y) if (lineRow(y)) bottom = y;
      for (int x = 0; x < bare.width() / 2; ++x) if (lineColumn(x)) left = x;
      for (int x = bare.width() - 1; x >= bare.width() / 2; --x) if (lineColumn(x)) right = x;
      QVERIFY2(top >= 0 && bottom < bare.height() && left >= 0 && right < bare.width(),
               qPrintable(box->objectName() + ": no frame found"));
      // This QRect constructor includes both corner points, hence the step of one inwards on each
      // side. With top at 19 the free area begins at row 20, exactly where Divisible sits.
      const QRect clear(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
      // Where the style draws the title.
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.lineWidth = 1;
      option.textAlignment = box->alignment();
      option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
      // A null rectangle intersects nothing, so without this check a missing title would let the
      // overlap test below pass for every control.
      QVERIFY(!title.isEmpty());
      std::vector<QRect> placed;
      for (const auto& [name, stated] : controls) {
        auto* w = box->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        // Not in this box: the entry belongs to the other one. The count after the loop catches a
        // control that is found in neither.
        if (!w) continue;
        const QRect r = w->geometry();
        const QString what = QString("%1 at (%2, %3) %4x%5 in %6, clear (%7, %8) - (%9, %10)")
                                 .arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                 .arg(box->objectName()).arg(clear.left()).arg(clear.top())
                                 .arg(clear.right()).arg(clear.bottom());
        QVERIFY2(clear.contains(r), qPrintable(what));
        QVERIFY2(!r.intersects(title), qPrintable(what));
        QCOMPARE(r.size(), stated.size());
        // A control may move down or right to clear the frame, but never up or left of its stated
        // place.
        QVERIFY2(r.top() >= stated.top() && r.top() <= stated.top() + kMostMoved, qPrintable(what));
        QVERIFY2(r.left() >= stated.left() && r.left() <= stated.left() + kMostMoved, qPrintable(what));
        // Comparing with those already placed covers each pair once.
        for (const QRect& earlier : placed) QVERIFY2(!r.intersects(earlier), qPrintable(what));
        placed.push_back(r);
      }
      // Ties the table to the box: a direct child without an entry in `controls` makes the counts
      // differ, so a new control cannot go unchecked.
      QCOMPARE(placed.size(), static_cast<std::size_t>(children.size()));
      // Gives the box the application's style back before `other` is deleted at the end of the
      // test.
      if (other) box->setStyle(nullptr);
    }
  }

  void initialStateOfTheControls() {
    QVERIFY(form->Divisible->isChecked());
    QVERIFY(!form->Remainder->isChecked());
    QVERIFY(form->ShuffleCheckBox->isChecked());
    QVERIFY(form->Color0CheckBox->isChecked());
    QVERIFY(!form->LockOnesCheckBox->isChecked());
    QCOMPARE(form->ModSpinEdit->MinValue(), 1);
    QCOMPARE(form->ModSpinEdit->MaxValue(), 10000);
    QCOMPARE(form->RangeSpinEdit->MinValue(), 2);
    QCOMPARE(form->RangeSpinEdit->MaxValue(), 500000);
    QVERIFY(!form->kspinedit->Bounded());
    QCOMPARE(form->Label5->Color(), clAqua);
    QVERIFY(!form->Drawing);
    // The table starts larger than the default modulus of 2 needs; colourTableGrowsToLargeModuli
    // covers a modulus beyond 100.
    QCOMPARE(form->Colors.size(), std::size_t{100});
    // Click focus alone keeps the directory list out of the Tab order, which is why
    // tabOrderWithinEachParent does not list it.
    QCOMPARE(form->DirectoryListBox1->focusPolicy(), Qt::ClickFocus);
  }

  void tabOrderWithinEachParent() {
    const QList<QWidget*> expected = {form->Divisible, form->LockOnesCheckBox, form->kspinedit, form->lspinedit,
                                      form->mspinedit, form->DrawButton, form->ShuffleButton,
                                      form->ShuffleCheckBox, form->Color0CheckBox, form->Button1,
                                      form->ModSpinEdit, form->RangeSpinEdit};
    form->Divisible->setFocus();
    // Focus may arrive only after the window system has activated the window, so this waits for
    // it. The Tab keys below would otherwise go to the wrong widget or to none.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Divisible));
    for (qsizetype i = 1; i < expected.size(); ++i) {
      // The key goes to whichever widget has the focus now, so each step depends on the one
      // before, and the first wrong stop ends the test.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
  }

  void swatchesAreBlackSquaresWithWhiteNumbers() {
    for (int i = 0; i < TForm1::kSwatchCount; ++i) {
      TLabel* s = form->Swatches[static_cast<std::size_t>(i)];
      QCOMPARE(s->parentWidget(), static_cast<QWidget*>(form->ColorPanel));
      // Six squares to a row, 17 pixels apart and 16 wide, which leaves a gap of one pixel. Swatch
      // 23 is in column 5 of row 3, at (87, 53).
      QCOMPARE(s->geometry(), QRect(17 * (i % 6) + 2, 17 * (i / 6) + 2, 16, 16));
      QCOMPARE(s->text(), QString::number(i));
      QCOMPARE(s->Color(), clBlack);
      QCOMPARE(s->FontColor(), clWhite);
    }
    QCOMPARE(form->LastColor, clBlack);
  }

  void boundedSpinEditClampsWhenTheFocusLeaves_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("not a number becomes the minimum") << "abc" << "1";
    QTest::newRow("above the maximum") << "20000" << "10000";
    QTest::newRow("below the minimum") << "-5" << "1";
    // Unlike 20000, which ends at the maximum, this much larger number ends at the minimum.
    QTest::newRow("beyond 32 bits counts as not a number") << "99999999999" << "1";
    QTest::newRow("inside the bounds stays") << "97" << "97";
  }

  void boundedSpinEditClampsWhenTheFocusLeaves() {
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TypeInto(form->ModSpinEdit, typed);
    // The text must stay as typed while the focus is in the edit; correcting it earlier would
    // disturb someone halfway through a number.
    QCOMPARE(form->ModSpinEdit->Text(), typed);
    form->RangeSpinEdit->setFocus();
    QTRY_COMPARE(form->ModSpinEdit->Text(), after);
  }

  void unboundedSpinEditHoldsAnyInteger() {
    TypeInto(form->kspinedit, "-123456789");
    form->lspinedit->setFocus();
    QCOMPARE(form->kspinedit->Text(), QString("-123456789"));
    QCOMPARE(form->kspinedit->Value(), -123456789);
    // With no minimum to fall back on, text that is not a number counts as 0. Nothing moves the
    // focus between the typing and the two checks, so the text is replaced without that.
    TypeInto(form->kspinedit, "x7");
    QCOMPARE(form->kspinedit->Value(), 0);
    QCOMPARE(form->kspinedit->Text(), QString("0"));
  }

  void readingABoundedEditNeverGivesAValueOutsideItsBounds() {
    TypeInto(form->ModSpinEdit, "0");  // the focus has not left
    QCOMPARE(form->ModSpinEdit->Value(), 1);
  }

  void arrowKeysAndButtonsStepByOne() {
    // The modulus starts at 2, so Up gives 3. The three Downs then give 2, 1 and 1 again.
    form->ModSpinEdit->setFocus();
    QTest::keyClick(form->ModSpinEdit, Qt::Key_Up);
    QCOMPARE(form->ModSpinEdit->Value(), 3);
    QTest::keyClick(form->ModSpinEdit, Qt::Key_Down);
    QTest::keyClick(form->ModSpinEdit, Qt::Key_Down);
    QTest::keyClick(form->ModSpinEdit, Qt::Key_Down);
    QCOMPARE(form->ModSpinEdit->Value(), 1);  // stepping stops at the minimum
    form->mspinedit->setFocus();
    QTest::keyClick(form->mspinedit, Qt::Key_Down);
    // mspinedit starts at 0 and has no bounds, so it steps below zero.
    QCOMPARE(form->mspinedit->Value(), -1);
  }

  // The first drawing of a run with the defaults: colours 0x5A9E88 and
  // 0x1C96D6 from the random source, colour 0 then black.
  void defaultDrawingPixelForPixel() {
    Click(form->DrawButton);
    // The click has already run the whole drawing, so there is nothing to wait for.
    QVERIFY(!form->Drawing);
    QCOMPARE(form->Colors[0], clBlack);
    QCOMPARE(form->Colors[1], 0x1C96D6);
    QCOMPARE(form->Swatches[1]->Color(), 0x1C96D6);
    QCOMPARE(form->Swatches[1]->FontColor(), clWhite);
    QCOMPARE(form->Swatches[0]->Color(), clBlack);
    // Apex (453, 10) - (457, 13).
    QCOMPARE(Pixel(453, 10), 0x1C96D6);
    // A cell owns its left and top edges but not its right and bottom ones: (456, 12) is the
    // apex's last pixel, and column 457 is already outside.
    QCOMPARE(Pixel(456, 12), 0x1C96D6);
    QCOMPARE(Pixel(457, 10), clWhite);
    QCOMPARE(Pixel(452, 12), clWhite);
    // Row 1 cells (450, 13) - (455, 17) and (455, 13) - (459, 17).
    QCOMPARE(Pixel(450, 13), 0x1C96D6);
    QCOMPARE(Pixel(458, 16), 0x1C96D6);
    QCOMPARE(Pixel(449, 13), clWhite);
    QCOMPARE(Pixel(459, 16), clWhite);
    // Row 2 is [1 0 1] with the middle cell (453, 17) - (457, 21) black.
    QCOMPARE(Pixel(453, 17), clBlack);
    QCOMPARE(Pixel(456, 20), clBlack);
    // The cleared area is white to y = 517, the window's background beyond.
    QCOMPARE(Pixel(160, 517), clWhite);
    QCOMPARE(Pixel(751, 10), clWhite);
    // Together with the white pixel at x = 160 this fixes the left edge of the cleared area
    // between columns 159 and 160.
    QVERIFY(Pixel(159, 300) != clWhite);
    QVERIFY(Pixel(160, 518) != clWhite);
  }

  void remainderModeGivesEachValueItsColour() {
    form->ModSpinEdit->SetValue(3);
    Click(form->Remainder);
    // With shuffling on, random colours would replace the ones set below, and a ticked Color 0 box
    // would turn 0x000011 black. Both go off so that the three swatches reach the drawing
    // unchanged.
    form->ShuffleCheckBox->setChecked(false);
    form->Color0CheckBox->setChecked(false);
    SetSwatches({0x000011, 0x000022, 0x000033});
    Click(form->DrawButton);
    // Row 2 of mod 3 is [1 2 1]: cells (448, 17) - (453, 21), (453, ...) - (457, ...), ...
    QCOMPARE(Pixel(450, 18), 0x000022);
    QCOMPARE(Pixel(455, 18), 0x000033);
    // Row 3 [1 0 0 1]: top = 3h + 10 = 21.77, cells from trunc(453 - 1.5w) = 446.
    QCOMPARE(Pixel(452, 22), 0x000011);
    // Colours 3 ... 23 stayed as the swatches gave them, none was drawn.
    QCOMPARE(form->Swatches[3]->Color(), clBlack);
  }

  void shuffleOffTakesSwatchesAndDrawsRandomColoursAbove23() {
    form->ShuffleCheckBox->setChecked(false);
    form->ModSpinEdit->SetValue(30);
    Click(form->DrawButton);
    // Colours 24 ... 29 are the first six random colours of the run.
    TRandomSource expected;
    for (int u = 24; u < 30; ++u) QCOMPARE(form->Colors[static_cast<std::size_t>(u)], expected.Color());
    // Starts at 1 because the Color 0 box, still ticked, decides entry 0 by itself.
    for (int i = 1; i < 24; ++i) QCOMPARE(form->Colors[static_cast<std::size_t>(i)], clBlack);
  }

  void colourTableGrowsToLargeModuli() {
    form->ModSpinEdit->SetValue(5000);
    Click(form->Remainder);
    // A short range keeps the drawing quick; the table's size has to follow the modulus, not the
    // number of rows.
    form->RangeSpinEdit->SetValue(20);
    Click(form->DrawButton);
    QCOMPARE(form->Colors.size(), std::size_t{5000});
  }

  void lockOnesPinsTheLeftEdge() {
    // K = L = 1, M = 1, modulus 10, Remainder: row 1 is [1 2] with the lock.
    form->mspinedit->SetValue(1);
    form->ModSpinEdit->SetValue(10);
    Click(form->Remainder);
    Click(form->LockOnesCheckBox);
    Click(form->DrawButton);
    QCOMPARE(Pixel(451, 14), form->Colors[1]);
    QCOMPARE(Pixel(456, 14), form->Colors[2]);
    // The two colours are random, and if they were equal the checks above could not tell a 1 from
    // a 2.
    QVERIFY(form->Colors[1] != form->Colors[2]);
  }

  void secondClickRestartsTheDrawing() {
    form->RangeSpinEdit->SetValue(400);
    int restarts = 0;
    // Queued before the first click, because that click does not return until the drawing is over.
    // The callback then runs between two rows, with the outer click still on the stack.
    DuringNextEventPass([&] {
      ++restarts;
      QVERIFY(form->Drawing);
      form->ModSpinEdit->SetValue(3);
      Click(form->DrawButton);
    });
    Click(form->DrawButton);
    QCOMPARE(restarts, 1);
    QVERIFY(!form->Drawing);
    // The drawing below paints on the same canvas, so the result has to be copied first.
    const QImage restarted = form->Canvas.Image().copy();
    // A drawing from scratch with the same settings and colours.
    form->ShuffleCheckBox->setChecked(false);
    form->Color0CheckBox->setChecked(false);
    Click(form->DrawButton);
    QCOMPARE(form->Canvas.Image(), restarted);
  }

  void fiveHundredRestartsEachInsideTheLastEndWithTheLastDrawing() {
    form->RangeSpinEdit->SetValue(300);
    int clicks = 0;
    // A std::function, because the callback queues itself by name. It is captured by reference and
    // so must live until the outer click returns.
    std::function<void()> clickAgain = [&] {
      // A failure here leaves only the callback, not the test. The chain of clicks then stops, and
      // the count of 500 below reports it.
      QVERIFY(form->Drawing);
      ++clicks;
      // Runs through the moduli 2 to 8, so each restart differs from the one before. The last has
      // 500 % 7 = 3, which gives modulus 5.
      form->ModSpinEdit->SetValue(2 + clicks % 7);
      Click(form->DrawButton);
      if (clicks < 500) DuringNextEventPass(clickAgain);
    };
    DuringNextEventPass(clickAgain);
    Click(form->DrawButton);
    QCOMPARE(clicks, 500);
    QVERIFY(!form->Drawing);
    const QImage last = form->Canvas.Image().copy();
    form->ShuffleCheckBox->setChecked(false);
    form->Color0CheckBox->setChecked(false);
    Click(form->DrawButton);
    QCOMPARE(form->Canvas.Image(), last);
  }

  void closingDuringADrawingWaitsForItsLastRow() {
    form->RangeSpinEdit->SetValue(300);
    // Starts as true so that the test fails if the callback never runs.
    bool closedEarly = true;
    DuringNextEventPass([&] {
      form->close();
      closedEarly = !form->isVisible();
    });
    Click(form->DrawButton);
    QVERIFY(!closedEarly);
    QVERIFY(!form->isVisible());
    // The last row was painted: row 299 fills y 512 - 513 from x = 160 on,
    // its first entry is 1.
    QCOMPARE(Pixel(160, 513), form->Colors[1]);
    QCOMPARE(Pixel(160, 514), clWhite);
  }

  void timersFireBetweenTheRowsOfALongDrawing() {
    // Rows go by in microseconds, and the pass between them delivers posted
    // events at every row but looks at timers and window-system input only
    // once a millisecond: a timer due in 5 ms must still fire mid-drawing.
    // A rule with no closed form computes every row (rows read straight from
    // n and k pass over the covered ones and take about a millisecond).
    form->RangeSpinEdit->SetValue(500000);
    form->kspinedit->SetValue(3);
    form->lspinedit->SetValue(5);
    form->mspinedit->SetValue(1);
    form->ModSpinEdit->SetValue(97);
    bool firedDuringTheDrawing = false;
    QTimer timer;  // goes with the test, also when it fails
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Read the flag before clearing it. Clearing it also spares the test the rest of the 500000
      // rows.
      firedDuringTheDrawing = form->Drawing;
      form->Drawing = false;  // ends the drawing at its next row
    });
    // Must start before the click, which returns only when the drawing has ended.
    timer.start(5);
    Click(form->DrawButton);
    QVERIFY(firedDuringTheDrawing);
    QVERIFY(!form->Drawing);
  }

  void anExceptionInAHandlerIsShownAndTheProgramGoesOn() {
    QStringList shown;
    // The sink refers to the local `shown`, so the previous one is put back before this test
    // returns.
    const auto previous = TApplication::SetExceptionSink([&](const QString& m) { shown << m; });
    const auto failing = Guarded([] { throw std::runtime_error("Cannot create file /x/Zor1.bmp"); });
    // The exception must not get past this call; if it did, the lines below would not run and the
    // sink would stay in place.
    failing();
    TApplication::SetExceptionSink(previous);
    QCOMPARE(shown, QStringList{"Cannot create file /x/Zor1.bmp"});
  }

 private:
  std::unique_ptr<TForm1> form;

  // Reads the canvas rather than the screen, so it also works once the window is closed. The
  // coordinates are those of the canvas, whose cleared area begins at x = 160.
  TColor Pixel(int x, int y) const { return form->Canvas.Pixel(x, y); }

  // Fills the swatches from number 0 on and leaves the rest as they are. The list must not be
  // longer than the row of swatches.
  void SetSwatches(std::initializer_list<TColor> colors) {
    std::size_t i = 0;
    for (TColor c : colors) form->Swatches[i++]->SetColor(c);
  }

  // Looks the control up through the form's own members instead of by object name, so the tests
  // check the widgets the program itself uses. An unknown name gives null, which the caller has to
  // check.
  QWidget* Control(const QString& name) const {
    const std::pair<const char*, QWidget*> all[] = {
        {"Label1", form->Label1}, {"Label2", form->Label2}, {"ModSpinEdit", form->ModSpinEdit},
        {"RangeSpinEdit", form->RangeSpinEdit}, {"ModeBox", form->ModeBox}, {"Divisible", form->Divisible},
        {"Remainder", form->Remainder}, {"ColorPanel", form->ColorPanel}, {"ShuffleButton", form->ShuffleButton},
        {"ShuffleCheckBox", form->ShuffleCheckBox}, {"Color0CheckBox", form->Color0CheckBox},
        {"DrawButton", form->DrawButton}, {"Button1", form->Button1}, {"GroupBox1", form->GroupBox1},
        {"Label5", form->Label5}, {"Label3", form->Label3}, {"kspinedit", form->kspinedit},
        {"Label4", form->Label4}, {"lspinedit", form->lspinedit}, {"Label7", form->Label7},
        {"mspinedit", form->mspinedit}, {"LockOnesCheckBox", form->LockOnesCheckBox},
        {"Label8", form->Label8}, {"DirectoryListBox1", form->DirectoryListBox1}};
    for (const auto& [n, w] : all) {
      if (name == QLatin1String(n)) return w;
    }
    return nullptr;
  }

  // For a spin edit the text it shows stands in for a caption. ColorPanel and the directory list
  // match none of these types and give an empty result.
  static QString CaptionOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
    if (auto* spin = qobject_cast<TCSpinEdit*>(w)) return spin->Text();
    return {};
  }
};

CORVANA_WINDOW_TEST_MAIN(WindowTest)
#include "WindowTest.moc"
