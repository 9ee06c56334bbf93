// The window without a mouse: where the focus starts, Return in the number
// fields, the shortcuts and access keys, the swatches under the arrow keys,
// and the names screen readers give the number fields.

#include <QAccessible>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"
#include "platform/StatusLine.h"

namespace {

// Read again at each use, since a key press may move the focus. It is null while no widget of the
// program has the focus.
QWidget* Focused() { return QApplication::focusWidget(); }

}  // namespace

// Every test gets its own window from init, and cleanup drops it. The tests send keys either to
// the window, to try shortcuts, or to the focused widget, and then check focus, status text, files
// or colours. A slot ending in _data supplies the rows for the test of the same name.
class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    form->activateWindow();
    // Activation can take a few event passes, and the focus checks mean nothing until the window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  void cleanup() {
    // Runs even when a check has ended the test early. The answer may hold references to that
    // test's locals, so it must not outlive it.
    TColorDialog::SetAnswer({});
    form.reset();
  }

  void theFocusStartsOnTheCheckedColourModeAndTabGoesOnInTheStatedOrder() {
    // Retries while events run, as the first focus may arrive late; the later moves are checked at
    // once.
    QTRY_COMPARE(Focused(), static_cast<QWidget*>(form->Divisible));
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QCOMPARE(Focused(), static_cast<QWidget*>(form->LockOnesCheckBox));
    QTest::keyClick(Focused(), Qt::Key_Backtab);
    QCOMPARE(Focused(), static_cast<QWidget*>(form->Divisible));
  }

  void returnInANumberFieldDraws_data() {
    QTest::addColumn<QString>("field");
    for (const char* name : {"ModSpinEdit", "RangeSpinEdit", "kspinedit", "lspinedit", "mspinedit"}) {
      QTest::newRow(name) << name;
    }
  }

  void returnInANumberFieldDraws() {
    QFETCH(QString, field);
    auto* edit = form->findChild<TCSpinEdit*>(field);
    QVERIFY(edit != nullptr);
    // Spying starts before the typing, so a draw caused by the typing alone would also be counted.
    const QSignalSpy draws(form->DrawButton, &QPushButton::clicked);
    // Only the range changes the row count: 9 there gives 9 rows, while 3 in another field leaves
    // the default 128.
    TypeInto(edit, field == "RangeSpinEdit" ? "9" : "3");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(draws.count(), 1);
    // The drawing is the one the typed value gives.
    QCOMPARE(form->StatusLine->Text(), field == "RangeSpinEdit" ? "Drawn: 9 rows" : "Drawn: 128 rows");
    QCOMPARE(Focused(), static_cast<QWidget*>(edit));  // the user can type on
    // Qt gives the keypad's Enter a key code of its own, so it is tried separately. The count runs
    // on from the first draw.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(draws.count(), 2);
  }

  void shortcutsPressTheButtons() {
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    form->DirectoryListBox1->SetDirectory(FsPath(dir.path()));
    // With the clock fixed, both saves below want the same file name, so the second has to show
    // the -2 suffix.
    form->Clock = [] { return 37515.25; };
    const QSignalSpy draws(form->DrawButton, &QPushButton::clicked);
    QTest::keyClick(form.get(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(draws.count(), 1);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(EntriesOf(dir.path()), QStringList{"Zor15000.bmp"});
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(EntriesOf(dir.path()), (QStringList{"Zor15000-2.bmp", "Zor15000.bmp"}));
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    QCOMPARE(Focused(), static_cast<QWidget*>(form->kspinedit));
    QTest::keyClick(form.get(), Qt::Key_R, Qt::AltModifier);
    QVERIFY(form->Remainder->isChecked());
    // The captions are as stated: the access keys add no marks to them.
    QCOMPARE(form->DrawButton->text(), QString("Draw It"));
    QCOMPARE(form->Button1->text(), QString("Save It"));
    // Comes last because it closes the window that the other keys are sent to.
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!form->isVisible());
  }

  void theArrowKeysMoveAmongTheSwatches() {
    QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(Focused(), Swatch(0));
    // The swatches lie six to a row, so Down adds 6: 1, 7, 13, 19, then the Shuffle button. Up
    // from there gives 18, not 19. Left and Right run on across row ends (18 to 17, 23 to 0), and
    // Up from 0 wraps to 18. Each step starts where the one before ended, so their order matters.
    const struct {
      Qt::Key key;
      int to;  // -1: the Shuffle button
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 7},  {Qt::Key_Down, 13}, {Qt::Key_Down, 19},
                 {Qt::Key_Down, -1}, {Qt::Key_Up, 18},   {Qt::Key_Left, 17}, {Qt::Key_Up, 11},
                 {Qt::Key_Right, 12}, {Qt::Key_End, 23}, {Qt::Key_Right, 0}, {Qt::Key_Up, 18}};
    for (const auto& step : steps) {
      QTest::keyClick(Focused(), step.key);
      QCOMPARE(Focused(), step.to < 0 ? static_cast<QWidget*>(form->ShuffleButton) : Swatch(step.to));
    }
  }

  void spaceAndReturnActAsTheLeftButtonTheMenuKeyAsTheRight() {
    std::vector<TColor> presets;
    // The preset is stored before the size is tested, so the first call sees size 1 and answers
    // 0x123456; later calls answer 0x654321.
    TColorDialog::SetAnswer([&](TColor preset) -> std::optional<TColor> {
      presets.push_back(preset);
      return presets.size() == 1 ? 0x123456 : 0x654321;
    });
    form->Swatches[4]->setFocus();
    QTest::keyClick(Swatch(4), Qt::Key_Space);
    QCOMPARE(form->Swatches[4]->Color(), 0x123456);
    QVERIFY(!form->ShuffleCheckBox->isChecked());
    QTest::keyClick(Swatch(4), Qt::Key_Return);
    QCOMPARE(form->Swatches[4]->Color(), 0x654321);
    QCOMPARE(presets.size(), std::size_t{2});
    // The context-menu key: as the right button, black and nothing asked.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(8, 8), Swatch(4)->mapToGlobal(QPoint(8, 8)));
    QApplication::sendEvent(Swatch(4), &menu);
    QCOMPARE(form->Swatches[4]->Color(), clBlack);
    QCOMPARE(form->Swatches[4]->FontColor(), clWhite);
    QCOMPARE(presets.size(), std::size_t{2});
  }

  void numberFieldsAreNamedByTheirCaptions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("modulus") << "ModSpinEdit" << "Modulus";
    QTest::newRow("range") << "RangeSpinEdit" << "Range";
    QTest::newRow("K") << "kspinedit" << "K";
    QTest::newRow("L") << "lspinedit" << "L";
    QTest::newRow("M") << "mspinedit" << "M";
  }

  void numberFieldsAreNamedByTheirCaptions() {
    QFETCH(QString, field);
    QFETCH(QString, name);
    auto* edit = form->findChild<TCSpinEdit*>(field);
    QVERIFY(edit != nullptr);
    // Qt owns the returned interface, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }

 private:
  std::unique_ptr<TForm1> form;

  // Returns QWidget* because QCOMPARE needs both sides of one type, and Focused() gives that. The
  // index is not checked: -1 would become a huge number, so callers sort it out first.
  QWidget* Swatch(int i) const { return form->Swatches[static_cast<std::size_t>(i)]; }
};

// A Q_OBJECT class defined in a .cpp needs its .moc file included after the class, or the program
// does not link.
CORVANA_WINDOW_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
