// The spin edit as the window's fields use it: what reading a text gives,
// bounded and unbounded, for texts a user may type or paste.

#include <QRandomGenerator>
#include <QTest>
#include <limits>

#include "tests/support/WindowTestMain.h"
#include "platform/SpinEdit.h"
#include "triangle/Limits.h"

// Feeds texts to spin edits and compares the integer read back, then steps edits at the ends of
// their range. The text cases run on an edit without bounds and on a bounded one, so a refused
// text shows as 0 in the first and as the bound nearest 0 in the second. A table fixes the results
// for chosen texts, and random texts then check the range and agreement with Qt's own parser.
// Every case builds its own edits, so none depends on another having run.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with the test of the same name without _data and runs that once a row; the
  // column names and types must match its QFETCH lines.
  void readingATextGivesItsInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unbounded");  // value read from an edit without bounds
    QTest::addColumn<int>("bounded");    // value read from an edit bounded as the modulus, 1 ... 10000
    QTest::newRow("plain") << "42" << 42 << 42;
    QTest::newRow("plus sign") << "+42" << 42 << 42;
    QTest::newRow("negative") << "-42" << -42 << 1;
    QTest::newRow("spaces around") << "  7 " << 7 << 7;
    QTest::newRow("leading zeros") << "0000000000000000000012" << 12 << 12;
    QTest::newRow("largest 32-bit") << "2147483647" << 2147483647 << 10000;
    QTest::newRow("smallest 32-bit") << "-2147483648" << std::numeric_limits<int>::min() << 1;
    // Past 32 bits a text counts as unreadable and gives 0, not the nearest end, so the bounded
    // edit shows 1 here but 10000 for 2147483647.
    QTest::newRow("one past the largest") << "2147483648" << 0 << 1;
    QTest::newRow("one past the smallest") << "-2147483649" << 0 << 1;
    QTest::newRow("many digits") << "99999999999999999999999" << 0 << 1;
    QTest::newRow("empty") << "" << 0 << 1;
    QTest::newRow("only spaces") << "   " << 0 << 1;
    QTest::newRow("sign alone") << "-" << 0 << 1;
    QTest::newRow("two signs") << "--5" << 0 << 1;
    QTest::newRow("space inside") << "1 2" << 0 << 1;
    QTest::newRow("tab") << "\t5" << 0 << 1;
    QTest::newRow("letters") << "abc" << 0 << 1;
    QTest::newRow("hex") << "0x10" << 0 << 1;
    QTest::newRow("exponent") << "1e3" << 0 << 1;
    QTest::newRow("decimal point") << "3.0" << 0 << 1;
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663") << 0 << 1;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("\uff11\uff12") << 0 << 1;
  }

  void readingATextGivesItsInteger() {
    QFETCH(QString, text);
    QFETCH(int, unbounded);
    QFETCH(int, bounded);
    TCSpinEdit free;
    free.SetText(text);
    QCOMPARE(free.Value(), unbounded);
    TCSpinEdit modulus;
    modulus.SetBounds(kMinModulus, kMaxModulus);
    modulus.SetText(text);
    QCOMPARE(modulus.Value(), bounded);
    // What was read is what the edit shows from then on.
    QCOMPARE(modulus.Text().trimmed().toInt(), bounded);
  }

  void randomTextsNeverGiveAValueOutsideTheBounds() {
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    QRandomGenerator random(20261222);
    const QString alphabet = QString::fromUtf8("0123456789+- aZ.\u00e9\u0663\uff11\t");
    TCSpinEdit range;
    range.SetBounds(kMinRange, kMaxRange);
    TCSpinEdit free;
    for (int round = 0; round < 20000; ++round) {
      QString text;
      const int length = static_cast<int>(random.bounded(14));
      for (int i = 0; i < length; ++i) text += alphabet[static_cast<int>(random.bounded(alphabet.size()))];
      range.SetText(text);
      const int v = range.Value();
      QVERIFY2(v >= 2 && v <= 500000, qPrintable(text));
      QCOMPARE(range.Value(), v);  // reading again changes nothing
      free.SetText(text);
      bool isInt = false;
      const int expected = text.trimmed().toInt(&isInt);
      // toInt skips tabs at the ends, which the edit refuses, so texts with a tab are left out of
      // the comparison.
      const bool plain = isInt && !text.contains('\t') && text.trimmed() == text.trimmed().simplified();
      if (plain) QCOMPARE(free.Value(), expected);
    }
  }

  // A plain int addition would overflow here, which is undefined behaviour.
  void steppingSaturatesAtThe32BitEnds() {
    TCSpinEdit free;
    free.SetValue(std::numeric_limits<int>::max());
    free.stepBy(1);
    QCOMPARE(free.Value(), std::numeric_limits<int>::max());
    free.SetValue(std::numeric_limits<int>::min());
    free.stepBy(-1);
    QCOMPARE(free.Value(), std::numeric_limits<int>::min());
  }

  void steppingABoundedEditStaysInside() {
    TCSpinEdit modulus;
    modulus.SetBounds(kMinModulus, kMaxModulus);
    // 20000 reads as 10000 and junk as 1, so each step starts at a bound and pushes outwards.
    modulus.SetText("20000");
    modulus.stepBy(1);
    QCOMPARE(modulus.Value(), 10000);
    modulus.SetText("junk");
    modulus.stepBy(-1);
    QCOMPARE(modulus.Value(), 1);
  }
};

// The moc include after this is needed because a Q_OBJECT class is defined in a source file.
CORVANA_WINDOW_TEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"
