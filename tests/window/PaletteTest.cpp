// Editing the colours: "Shuffle" and presses on the swatches, on their own and
// inside a running drawing, and the colour dialog's custom colours, which last
// as long as the program and leave nothing behind.

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/WindowFixture.h"
#include "platform/Application.h"
#include "platform/ColorDialog.h"
#include "platform/QtColor.h"

namespace {

// The argument that makes this executable run one short program session with
// the real colour dialog instead of the tests.
constexpr char kDialogSessionArgument[] = "--color-dialog-session";

// Answers the colour dialog in place of the user, in order, and records the
// colour each time it opens with. nullopt is Cancel.
class TScriptedDialog {
 public:
  explicit TScriptedDialog(std::vector<std::optional<TColor>> answers) : answers_(std::move(answers)) {
    previous_ = TColorDialog::SetAnswer([this](TColor preset) -> std::optional<TColor> {
      presets_.push_back(preset);
      if (next_ >= answers_.size()) throw std::logic_error("the colour dialog opened more often than expected");
      return answers_[next_++];
    });
  }
  ~TScriptedDialog() { TColorDialog::SetAnswer(std::move(previous_)); }
  TScriptedDialog(const TScriptedDialog&) = delete;
  TScriptedDialog& operator=(const TScriptedDialog&) = delete;

  const std::vector<TColor>& Presets() const { return presets_; }

 private:
  std::vector<std::optional<TColor>> answers_;
  std::size_t next_ = 0;
  std::vector<TColor> presets_;
  TColorDialog::Answer previous_;
};

// The colours of a run from its start, as the program's random source gives them.
std::vector<TColor> RunColours(int count) {
  TRandomSource source;
  std::vector<TColor> colours;
  for (int i = 0; i < count; ++i) colours.push_back(source.Color());
  return colours;
}

TColor CaptionFor(TColor c) { return (c & 1) != 0 ? clBlack : clWhite; }

}  // namespace

// One session of the program as a user would have it: two colours picked in
// the real dialog, a custom colour added on the way, then the window closed.
// Prints what it saw as name=value lines.
int RunColorDialogSession() {
  const auto report = [](const char* name, TColor value) {
    std::printf("%s=%06X\n", name, static_cast<unsigned>(value));
    std::fflush(stdout);
  };
  TForm1 form;
  Form1 = &form;
  form.show();
  report("customAtStart", FromQColor(QColorDialog::customColor(0)));

  QTimer::singleShot(0, &form, [&] {
    {
      TDialogWatcher watcher([&](QColorDialog* dialog) {
        report("firstPreset", FromQColor(dialog->currentColor()));
        QColorDialog::setCustomColor(0, ToQColor(0x563412));
        dialog->setCurrentColor(ToQColor(0x0000FF));
        dialog->accept();
      });
      QTest::mouseClick(form.Swatches[3], Qt::LeftButton);
    }
    report("swatch3", form.Swatches[3]->Color());
    {
      TDialogWatcher watcher([&](QColorDialog* dialog) {
        report("secondPreset", FromQColor(dialog->currentColor()));
        report("customInSecond", FromQColor(QColorDialog::customColor(0)));
        dialog->reject();
      });
      QTest::mouseClick(form.Swatches[4], Qt::LeftButton);
    }
    form.close();
  });
  return TApplication::exec();
}

class PaletteTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    shown.clear();
    previousSink = TApplication::SetExceptionSink([this](const QString& m) { shown << m; });
    form = NewWindow();
  }
  void cleanup() {
    form.reset();
    TApplication::SetExceptionSink(previousSink);
    QCOMPARE(shown, QStringList{});  // no handler failed on the way
  }

  void shuffleRightAfterStart_data() {
    QTest::addColumn<bool>("color0Black");
    QTest::addColumn<TColor>("swatch0");
    QTest::newRow("Color 0 = Black keeps swatch 0 black") << true << clBlack;
    QTest::newRow("without it swatch 0 takes the first colour of the run") << false << 0x5A9E88;
  }

  // The run's random colours go to the swatches and to Colors; the next
  // drawing then takes them from the swatches instead of drawing new ones.
  void shuffleRightAfterStart() {
    QFETCH(bool, color0Black);
    QFETCH(TColor, swatch0);
    form->Color0CheckBox->setChecked(color0Black);
    Click(form->ShuffleButton);

    const std::vector<TColor> run = RunColours(TForm1::kSwatchCount);
    QCOMPARE(form->Swatches[1]->Color(), 0x1C96D6);
    QCOMPARE(form->Swatches[1]->FontColor(), clWhite);
    QCOMPARE(form->Swatches[0]->Color(), swatch0);
    QCOMPARE(form->Swatches[0]->FontColor(), clWhite);  // black, or 0x5A9E88, which is even
    QCOMPARE(form->Colors[0], swatch0);
    bool blackCaptionSeen = false;
    for (std::size_t i = 1; i < run.size(); ++i) {
      QCOMPARE(form->Swatches[i]->Color(), run[i]);
      QCOMPARE(form->Swatches[i]->FontColor(), CaptionFor(run[i]));
      QCOMPARE(form->Colors[i], run[i]);
      blackCaptionSeen = blackCaptionSeen || form->Swatches[i]->FontColor() == clBlack;
    }
    QVERIFY(blackCaptionSeen);  // both caption colours were exercised
    QCOMPARE(form->LastColor, run.back());
    QVERIFY(!form->ShuffleCheckBox->isChecked());
    QCOMPARE(form->Color0CheckBox->isChecked(), color0Black);

    Click(form->DrawButton);
    QCOMPARE(Pixel(453, 10), 0x1C96D6);  // the apex in colour 1
    QCOMPARE(Pixel(453, 17), swatch0);   // row 2's middle cell, value 0
    QCOMPARE(form->Swatches[5]->Color(), run[5]);
  }

  // A drawing has taken the run's first two colours, so "Shuffle" goes on
  // from the third, 0x14A41F, odd, for swatch 0: "Color 0 = Black" still gives
  // it a white caption.
  void shuffleGoesOnWithTheRunAndStillBlackensSwatch0() {
    Click(form->DrawButton);
    Click(form->ShuffleButton);
    const std::vector<TColor> run = RunColours(2 + TForm1::kSwatchCount);
    QCOMPARE(run[2], 0x14A41F);
    QCOMPARE(form->Swatches[0]->Color(), clBlack);
    QCOMPARE(form->Swatches[0]->FontColor(), clWhite);
    QCOMPARE(form->Colors[0], clBlack);
    for (std::size_t i = 1; i < TForm1::kSwatchCount; ++i) {
      QCOMPARE(form->Swatches[i]->Color(), run[2 + i]);
      QCOMPARE(form->Colors[i], run[2 + i]);
    }
    QCOMPARE(form->LastColor, run.back());
  }

  void pressOnASwatch_data() {
    QTest::addColumn<int>("swatch");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("color0Before");
    QTest::addColumn<std::optional<TColor>>("answer");  // nullopt: Cancel
    QTest::addColumn<bool>("dialogOpens");
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<TColor>("caption");
    QTest::addColumn<bool>("shuffleAfter");
    QTest::addColumn<bool>("color0After");
    const std::optional<TColor> none;
    const std::optional<TColor> red = 0x0000FF;
    const std::optional<TColor> green = 0x00FF00;
    constexpr TColor before = 0x336699;  // each swatch's colour before the press, caption black
    QTest::newRow("right on swatch 5 makes it black")
        << 5 << Qt::RightButton << true << none << false << clBlack << clWhite << false << true;
    QTest::newRow("right on swatch 0 leaves Color 0 = Black on")
        << 0 << Qt::RightButton << true << none << false << clBlack << clWhite << false << true;
    QTest::newRow("right on swatch 0 leaves Color 0 = Black off")
        << 0 << Qt::RightButton << false << none << false << clBlack << clWhite << false << false;
    QTest::newRow("left on swatch 0 picks an odd red, both boxes off")
        << 0 << Qt::LeftButton << true << red << true << 0x0000FF << clBlack << false << false;
    QTest::newRow("left on swatch 7 picks an even green, Color 0 = Black stays")
        << 7 << Qt::LeftButton << true << green << true << 0x00FF00 << clWhite << false << true;
    QTest::newRow("middle on swatch 0 picks like the left button")
        << 0 << Qt::MiddleButton << true << green << true << 0x00FF00 << clWhite << false << false;
    QTest::newRow("cancel on swatch 0 changes nothing")
        << 0 << Qt::LeftButton << true << none << true << before << clBlack << true << true;
    QTest::newRow("cancel on swatch 9 changes nothing")
        << 9 << Qt::LeftButton << true << none << true << before << clBlack << true << true;
  }

  // Only the swatch and the check boxes change, never Colors; LastColor
  // follows a confirmed pick only.
  void pressOnASwatch() {
    QFETCH(int, swatch);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, color0Before);
    QFETCH(std::optional<TColor>, answer);
    QFETCH(bool, dialogOpens);
    QFETCH(TColor, colour);
    QFETCH(TColor, caption);
    QFETCH(bool, shuffleAfter);
    QFETCH(bool, color0After);
    for (TLabel* s : form->Swatches) {
      s->SetColor(0x336699);
      s->SetFontColor(clBlack);
    }
    form->Color0CheckBox->setChecked(color0Before);
    form->LastColor = 0x0A0B0C;
    form->Colors[static_cast<std::size_t>(swatch)] = 0x0D0E0F;
    const std::vector<TColor> colorsBefore = form->Colors;

    TScriptedDialog dialog({answer});
    TLabel* pressed = form->Swatches[static_cast<std::size_t>(swatch)];
    QTest::mouseClick(pressed, button, Qt::NoModifier, QPoint(3, 4));

    QCOMPARE(dialog.Presets().size(), std::size_t{dialogOpens});
    QCOMPARE(pressed->Color(), colour);
    QCOMPARE(pressed->FontColor(), caption);
    QCOMPARE(form->ShuffleCheckBox->isChecked(), shuffleAfter);
    QCOMPARE(form->Color0CheckBox->isChecked(), color0After);
    QCOMPARE(form->LastColor, dialogOpens && answer ? *answer : 0x0A0B0C);
    QVERIFY(form->Colors == colorsBefore);
    for (TLabel* s : form->Swatches) {
      if (s == pressed) continue;
      QCOMPARE(s->Color(), 0x336699);
      QCOMPARE(s->FontColor(), clBlack);
    }
  }

  // The dialog opens with the colour last chosen in it, black the first time;
  // neither a cancel, a right press nor "Shuffle" moves that preset.
  void dialogOpensWithTheColourLastChosenInIt() {
    TScriptedDialog dialog({0x0000FF, std::nullopt, 0x00AA00, 0x00AA01});
    QTest::mouseClick(form->Swatches[2], Qt::LeftButton);
    QTest::mouseClick(form->Swatches[3], Qt::LeftButton);
    QTest::mouseClick(form->Swatches[2], Qt::RightButton);
    Click(form->ShuffleButton);
    QTest::mouseClick(form->Swatches[4], Qt::LeftButton);
    QTest::mouseClick(form->Swatches[5], Qt::LeftButton);
    QCOMPARE(dialog.Presets(), (std::vector<TColor>{clBlack, 0x0000FF, 0x0000FF, 0x00AA00}));
    QCOMPARE(form->Swatches[5]->Color(), 0x00AA01);
    QCOMPARE(form->Swatches[5]->FontColor(), clBlack);
  }

  // "Shuffle" in the first event pass of a drawing, after the apex: every
  // later row takes the new colours. The defaults draw Pascal's triangle mod 2.
  void shuffleDuringADrawingRecoloursTheLaterRows() {
    bool onlyTheApexWasPainted = false;
    DuringNextEventPass([&] {
      onlyTheApexWasPainted = form->Drawing && Pixel(453, 10) == 0x1C96D6 && Pixel(450, 13) == clWhite;
      form->Color0CheckBox->setChecked(false);
      Click(form->ShuffleButton);
    });
    Click(form->DrawButton);
    QVERIFY(onlyTheApexWasPainted);

    // The drawing took colours 1 and 2 of the run, "Shuffle" 3 to 26.
    const std::vector<TColor> run = RunColours(2 + TForm1::kSwatchCount);
    const TColor new0 = run[2];
    const TColor new1 = run[3];
    QVERIFY(new0 != clBlack && new1 != 0x1C96D6 && new0 != new1);
    QCOMPARE(Pixel(453, 10), 0x1C96D6);  // the apex, painted before
    QCOMPARE(Pixel(450, 13), new1);      // row 1 is [1 1]
    QCOMPARE(Pixel(458, 16), new1);
    QCOMPARE(Pixel(453, 17), new0);      // row 2's middle cell, 0
    QCOMPARE(Pixel(170, 506), new0);     // row 126's entry 1, cells (168, 504) - (173, 508)
    QCOMPARE(Pixel(165, 506), new1);     // and its entry 0
    QCOMPARE(Pixel(300, 510), new1);     // row 127 is all ones
    QCOMPARE(form->Colors[0], new0);
    QCOMPARE(form->Colors[1], new1);
  }

  void pressOnASwatchDuringADrawing_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<TColor>("swatchAfter");
    QTest::newRow("picked in the dialog") << Qt::LeftButton << 0x0000FF;
    QTest::newRow("made black") << Qt::RightButton << clBlack;
  }

  // A press on swatch 1 mid-drawing changes the swatch, not the drawing; the
  // next drawing takes its colour.
  void pressOnASwatchDuringADrawing() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(TColor, swatchAfter);
    TScriptedDialog dialog({0x0000FF});
    bool ranInsideTheDrawing = false;
    DuringNextEventPass([&] {
      ranInsideTheDrawing = form->Drawing;
      QTest::mouseClick(form->Swatches[1], button);
    });
    Click(form->DrawButton);
    QVERIFY(ranInsideTheDrawing);
    QCOMPARE(form->Swatches[1]->Color(), swatchAfter);
    QCOMPARE(form->Colors[1], 0x1C96D6);
    for (const QPoint p : {QPoint(453, 10), QPoint(450, 13), QPoint(458, 16), QPoint(165, 506), QPoint(300, 510)}) {
      QCOMPARE(Pixel(p.x(), p.y()), 0x1C96D6);
    }
    QCOMPARE(Pixel(453, 17), clBlack);
    QVERIFY(!form->ShuffleCheckBox->isChecked());

    Click(form->DrawButton);
    QCOMPARE(Pixel(453, 10), swatchAfter);
    QCOMPARE(Pixel(300, 510), swatchAfter);
  }

  void realDialogLeavesNoSettingsBehind_data() {
    QTest::addColumn<bool>("plantQtSettings");
    QTest::newRow("fresh home folder") << false;
    QTest::newRow("home folder holding Qt's settings file") << true;
  }

  // A whole session in a child process under a temporary home folder: the
  // custom colour added in the dialog is there for the next dialog, yet
  // nothing is read from the home folder at start and nothing is written there
  // up to the program's end.
  void realDialogLeavesNoSettingsBehind() {
    QFETCH(bool, plantQtSettings);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    constexpr TColor planted = 0x0F0E0D;
    if (plantQtSettings) {
      QSettings qt(home.filePath("QtProject.conf"), QSettings::IniFormat);
      for (int i = 0; i < 16; ++i) qt.setValue(QStringLiteral("Qt/customColors/%1").arg(i), ToQColor(planted).rgb());
    }
    const QMap<QString, QByteArray> before = Tree(home.path());
    QCOMPARE(before.size(), plantQtSettings ? 1 : 0);

    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path());
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_DIRS"}) {
      env.remove(name);
    }
    env.insert("QT_QPA_PLATFORM", "offscreen");
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start(QCoreApplication::applicationFilePath(), {kDialogSessionArgument});
    QVERIFY(session.waitForFinished(60000));
    QCOMPARE(session.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.exitCode(), 0);

    QMap<QString, QString> seen;
    for (const QByteArray& line : session.readAllStandardOutput().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq > 0) seen.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    QVERIFY2(seen.value("customAtStart") != "0F0E0D", "custom colours were read from the home folder");
    QCOMPARE(seen.value("firstPreset"), QString("000000"));
    QCOMPARE(seen.value("swatch3"), QString("0000FF"));
    QCOMPARE(seen.value("secondPreset"), QString("0000FF"));
    QCOMPARE(seen.value("customInSecond"), QString("563412"));

    QCOMPARE(Tree(home.path()), before);
  }

 private:
  std::unique_ptr<TForm1> form;
  QStringList shown;
  TApplication::ExceptionSink previousSink;

  TColor Pixel(int x, int y) const { return form->Canvas.Pixel(x, y); }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  if (argc == 2 && qstrcmp(argv[1], kDialogSessionArgument) == 0) return RunColorDialogSession();
  PaletteTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "PaletteTest.moc"
