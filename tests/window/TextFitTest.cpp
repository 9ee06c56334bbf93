// Every caption and every value the edits can hold is shown whole at the
// controls' stated sizes: measured with the font each control uses against
// the room its style leaves for text. And the window names itself to the
// desktop: its icon, drawn for each size, and its desktop entry.

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <limits>

#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"

namespace {

// QLineEdit keeps this many pixels free on either side of its text, and its
// cursor after the last character takes one more.
constexpr int kLineEditMargin = 2;
constexpr int kCursorWidth = 1;

// The pixels a text covers: its advance, or further where a glyph's ink
// reaches past it.
int TextWidth(const QWidget* w, const QString& text) {
  const QFontMetrics fm(w->font());
  return std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right() + 1);
}

QRect ButtonTextRect(const QAbstractButton* b) {
  QStyleOptionButton option;
  option.initFrom(b);
  option.text = b->text();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(b) != nullptr) element = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(b) != nullptr) element = QStyle::SE_RadioButtonContents;
  return b->style()->subElementRect(element, &option, b);
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  void cleanup() { form.reset(); }

  void theNarrowFaceIsInstalledAndUsed() {
    QCOMPARE(QFontInfo(form->font()).family(), QString("Liberation Sans Narrow"));
    QCOMPARE(QFontInfo(form->kspinedit->font()).family(), QString("Liberation Sans Narrow"));
    // Its digits are all as wide, so the widest value of an edit is the one
    // with the most characters.
    const QFontMetrics fm(form->kspinedit->font());
    for (char d = '1'; d <= '9'; ++d) QCOMPARE(fm.horizontalAdvance(QChar(d)), fm.horizontalAdvance(QChar('0')));
  }

  void everyCaptionFitsItsControl_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Label1") << "Label1";
    QTest::newRow("Label2") << "Label2";
    QTest::newRow("Label3") << "Label3";
    QTest::newRow("Label4") << "Label4";
    QTest::newRow("Label5") << "Label5";
    QTest::newRow("Label7") << "Label7";
    QTest::newRow("Label8") << "Label8";
    QTest::newRow("ModeBox") << "ModeBox";
    QTest::newRow("GroupBox1") << "GroupBox1";
    QTest::newRow("Divisible") << "Divisible";
    QTest::newRow("Remainder") << "Remainder";
    QTest::newRow("LockOnesCheckBox") << "LockOnesCheckBox";
    QTest::newRow("ShuffleCheckBox") << "ShuffleCheckBox";
    QTest::newRow("Color0CheckBox") << "Color0CheckBox";
    QTest::newRow("ShuffleButton") << "ShuffleButton";
    QTest::newRow("DrawButton") << "DrawButton";
    QTest::newRow("Button1") << "Button1";
    QTest::newRow("swatch 23") << "Swatch23";
  }

  void everyCaptionFitsItsControl() {
    QFETCH(QString, name);
    QWidget* w = form->findChild<QWidget*>(name);
    if (name == "Swatch23") w = form->Swatches[23];
    QVERIFY2(w != nullptr, qPrintable(name));
    const QFontMetrics fm(w->font());
    QString text;
    QRect room;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      text = label->text();
      room = label->contentsRect();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text = button->text();
      room = ButtonTextRect(button);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      QStyleOptionGroupBox option;
      option.initFrom(box);
      option.text = box->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      option.textAlignment = box->alignment();
      const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
      text = box->title();
      // The title starts where the style puts it and may run to as far from
      // the right edge.
      room = QRect(title.left(), title.top(), box->width() - 2 * title.left(), title.height());
    }
    text.remove('&');  // an access key's marker takes no room
    QVERIFY2(!text.isEmpty(), qPrintable(name));
    const int width = TextWidth(w, text);
    QVERIFY2(width <= room.width(),
             qPrintable(QString("\"%1\" needs %2 pixels, has %3").arg(text).arg(width).arg(room.width())));
    QVERIFY2(fm.height() <= room.height() || qobject_cast<QAbstractButton*>(w) != nullptr,
             qPrintable(QString("\"%1\" is %2 pixels high, has %3").arg(text).arg(fm.height()).arg(room.height())));
  }

  void theWidestValueOfEveryEditFits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("widest");
    QTest::newRow("modulus: five digits") << "ModSpinEdit" << "10000";
    QTest::newRow("range: six digits") << "RangeSpinEdit" << "500000";
    const QString k = QString::number(std::numeric_limits<std::int32_t>::min());
    QTest::newRow("K: eleven characters") << "kspinedit" << k;
    QTest::newRow("L: eleven characters") << "lspinedit" << k;
    QTest::newRow("M: eleven characters") << "mspinedit" << k;
  }

  void theWidestValueOfEveryEditFits() {
    QFETCH(QString, name);
    QFETCH(QString, widest);
    auto* edit = form->findChild<TCSpinEdit*>(name);
    QVERIFY2(edit != nullptr, qPrintable(name));
    // The value as it is typed: the longest the edit keeps.
    edit->SetText(widest);
    QCOMPARE(edit->Value(), widest.toInt());
    const QLineEdit* line = edit->findChild<QLineEdit*>();
    QVERIFY(line != nullptr);
    const QMargins margins = line->textMargins();
    const int room = line->contentsRect().width() - margins.left() - margins.right() - 2 * kLineEditMargin;
    const int width = TextWidth(line, widest) + kCursorWidth;
    QVERIFY2(width <= room, qPrintable(QString("\"%1\" needs %2 pixels, has %3").arg(widest).arg(width).arg(room)));
    // The line edit lies wholly inside the edit, left of its buttons.
    QVERIFY(edit->rect().contains(line->geometry()));
  }

  void theWindowHasItsOwnIconAtEachSizeAndNamesItsDesktopEntry() {
    const QIcon icon = form->windowIcon();
    for (const int size : {16, 32, 48}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
      // Drawn for the size, not scaled: the apex cell is lit, the corners
      // stay clear.
      const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
      QCOMPARE(image.size(), QSize(size, size));
      QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
      QCOMPARE(qAlpha(image.pixel(size / 2, size / 2 - size / 4 - 1)), 255);
    }
    QCOMPARE(QGuiApplication::desktopFileName(), QString("corvana"));
  }

 private:
  std::unique_ptr<TForm1> form;
};

CORVANA_WINDOW_TEST_MAIN(TextFitTest)
#include "TextFitTest.moc"
