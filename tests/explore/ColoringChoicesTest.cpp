// The explorer's colour box and the colourings by arithmetic, on the real
// window: a colouring the modulus or rule cannot take is disabled with the
// reason as its tooltip; chosen before the modulus changed, it stays chosen,
// the picture is drawn divisible only and the note says why; a location
// coloured so opens with it chosen, one its modulus refuses does not open.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "explore/ExploreWindow.h"
#include "picture/ViewLocation.h"

namespace {

constexpr int kLog = static_cast<int>(TColoring::DiscreteLog);
constexpr int kUnit = static_cast<int>(TColoring::UnitPart);

bool Enabled(QComboBox* box, int i) {
  return qobject_cast<QStandardItemModel*>(box->model())->item(i)->isEnabled();
}

QString Tip(QComboBox* box, int i) { return qobject_cast<QStandardItemModel*>(box->model())->item(i)->toolTip(); }

}  // namespace

class ColoringChoicesTest : public QObject {
  Q_OBJECT

 private slots:
  void choicesFollowTheModulusAndRule_data() {
    QTest::addColumn<int>("modulus");
    QTest::addColumn<int>("K");
    QTest::addColumn<QString>("enabled");  // one letter per item: y enabled, n disabled
    QTest::newRow("a prime: all") << 13 << 1 << "yyyyyyyy";
    QTest::newRow("a prime, another rule: no unit part") << 13 << 2 << "yyyyyyyn";
    QTest::newRow("a prime power: digit and unit") << 9 << 1 << "yyynnnyy";
    QTest::newRow("a prime power, another rule: digit") << 9 << 3 << "yyynnnyn";
    QTest::newRow("two primes: none by arithmetic") << 12 << 1 << "yyynnnnn";
    QTest::newRow("modulus 1: none by arithmetic") << 1 << 1 << "yyynnnnn";
  }

  void choicesFollowTheModulusAndRule() {
    QFETCH(int, modulus);
    QFETCH(int, K);
    QFETCH(QString, enabled);
    auto w = NewWindow();
    w->ModulusEdit()->setValue(modulus);
    w->findChild<QSpinBox*>(QStringLiteral("K"))->setValue(K);
    QComboBox* box = w->ColoringBox();
    QCOMPARE(box->count(), enabled.size());
    for (int i = 0; i < box->count(); ++i) {
      const bool on = enabled[i] == QLatin1Char('y');
      QVERIFY2(Enabled(box, i) == on, qPrintable(box->itemText(i)));
      // A disabled choice says why, naming the modulus or the rule.
      if (!on) {
        QVERIFY2(Tip(box, i).contains(QStringLiteral("modulus %1").arg(modulus)) ||
                     Tip(box, i).contains(QStringLiteral("binomial rule")),
                 qPrintable(Tip(box, i)));
      }
    }
  }

  void aChoiceTheModulusRefusesIsDrawnDivisibleWithANote() {
    auto w = NewWindow();
    auto* note = w->findChild<QLabel*>(QStringLiteral("note"));
    w->ModulusEdit()->setValue(13);
    w->ColoringBox()->setCurrentIndex(kLog);
    QCOMPARE(w->Canvas()->Settings().Recipe.Coloring, TColoring::DiscreteLog);
    QVERIFY(note->text().isEmpty());
    QVERIFY(w->CopyLocation().contains(QStringLiteral(";mode=log;")));

    w->ModulusEdit()->setValue(12);
    QCOMPARE(w->ColoringBox()->currentIndex(), kLog);
    QVERIFY(!Enabled(w->ColoringBox(), kLog));
    QCOMPARE(w->Canvas()->Settings().Recipe.Coloring, TColoring::Divisibility);
    QVERIFY2(note->text().contains(QStringLiteral("modulus 12 is not prime")), qPrintable(note->text()));
    QVERIFY2(note->text().contains(QStringLiteral("drawn divisible only")), qPrintable(note->text()));
    // What is saved or copied is what is drawn.
    QVERIFY(w->CopyLocation().contains(QStringLiteral(";mode=divisible;")));

    w->ModulusEdit()->setValue(7);
    QCOMPARE(w->Canvas()->Settings().Recipe.Coloring, TColoring::DiscreteLog);
    QVERIFY(note->text().isEmpty());
  }

  void locationsOpenWithTheirColouring() {
    auto w = NewWindow();
    QString error;
    QVERIFY2(w->OpenLocation(QStringLiteral("corvana:m=125;mode=unit;rows=0:99;size=592x506"), error),
             qPrintable(error));
    QCOMPARE(w->ColoringBox()->currentIndex(), kUnit);
    QCOMPARE(w->Canvas()->Settings().Recipe.Coloring, TColoring::UnitPart);
    QVERIFY(w->CopyLocation().contains(QStringLiteral(";mode=unit;")));

    QVERIFY(!w->OpenLocation(QStringLiteral("corvana:m=15;mode=order;rows=0:99;size=592x506"), error));
    QVERIFY2(error.contains(QStringLiteral("modulus 15 is not prime")), qPrintable(error));
    QCOMPARE(w->Canvas()->Settings().Recipe.Coloring, TColoring::UnitPart);  // the view before stays
  }

  // Each colouring by arithmetic has its entry in the manual page, under the box's words, with its reason.
  void theManualListsEveryChoice() {
    QFile page(QStringLiteral(CORVANA_EXPLORE_MANUAL));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll()).remove(QStringLiteral("\\fI")).remove(QStringLiteral("\\fR"));
    auto w = NewWindow();
    for (int i = kLog; i <= kUnit; ++i) {
      const QString entry = QStringLiteral(".TP\n") + w->ColoringBox()->itemText(i) + QStringLiteral("\n");
      QVERIFY2(manual.contains(entry), qPrintable(w->ColoringBox()->itemText(i)));
    }
  }
};

CORVANA_EXPLORE_TEST_MAIN(ColoringChoicesTest)
#include "ColoringChoicesTest.moc"
