// "Draw It" draws small work on the window's own thread, without starting
// a pool's threads, and every drawing, on the pool or not, paints the pixels of the
// plain row loop on one thread.

#include <QImage>
#include <cstdint>
#include <memory>

#include "palette/ColorSelection.h"
#include "picture/TriangleDrawing.h"
#include "platform/QtColor.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/WindowTestMain.h"
#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

class SmallDrawingTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  void cleanup() { form.reset(); }

  void smallWorkStartsNoThreadsAndEveryDrawingPaintsThePlainRows_data() {
    QTest::addColumn<int>("K");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("M");
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("lockOnes");
    QTest::addColumn<bool>("small");
    // 7000 rows of at most 592 entries shown: just small; 9000 rows are
    // not, and their recurrence is split over the pool's threads.
    QTest::newRow("row by row, 7000 rows: small") << 3 << 5 << 1 << 97 << 7000 << false << true;
    QTest::newRow("row by row with Lock Ones, 7000 rows: small") << 3 << 5 << 1 << 97 << 7000 << true << true;
    QTest::newRow("closed form, 6000 rows: small") << 1 << 1 << 0 << 9973 << 6000 << false << true;
    QTest::newRow("closed form with Lock Ones, 6000 rows: small") << 1 << 1 << 0 << 2 << 6000 << true << true;
    QTest::newRow("row by row, 9000 rows: on the pool") << 3 << 5 << 1 << 97 << 9000 << false << false;
  }

  void smallWorkStartsNoThreadsAndEveryDrawingPaintsThePlainRows() {
    QFETCH(int, K);
    QFETCH(int, L);
    QFETCH(int, M);
    QFETCH(int, modulus);
    QFETCH(int, range);
    QFETCH(bool, lockOnes);
    QFETCH(bool, small);
    form->kspinedit->SetValue(K);
    form->lspinedit->SetValue(L);
    form->mspinedit->SetValue(M);
    form->ModSpinEdit->SetValue(modulus);
    form->RangeSpinEdit->SetValue(range);
    form->LockOnesCheckBox->setChecked(lockOnes);
    form->Remainder->setChecked(true);
    // Qt starts threads of its own now and then; the pools count theirs.
    const long long before = TWorkers::ThreadsStarted();
    Click(form->DrawButton);
    QVERIFY(!form->Drawing);
    const long long after = TWorkers::ThreadsStarted();
    if (small) {
      QCOMPARE(after, before);
    } else if (UsableThreads() > 1) {
      QVERIFY2(after > before, "large work was drawn without the pool");
    }
    form->SettlePicture();
    QCOMPARE(form->Canvas.Image(), RowByRowPicture(*form));
  }

 private:
  std::unique_ptr<TForm1> form;
};

CORVANA_WINDOW_TEST_MAIN(SmallDrawingTest)
#include "SmallDrawingTest.moc"
