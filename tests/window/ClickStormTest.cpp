// Storms of random user input on the real window: clicks on every button and
// box, swatch presses with the colour dialog (stand-in or real) confirmed or
// cancelled, typing (junk included), arrow keys and up/down buttons in every
// spin edit, keys on whatever has the focus, saves into a directory that is
// there or has vanished, resizing and closing, sent between drawings and
// from inside the drawings' event passes. Nothing may crash or be lost: every
// drawing left alone after its (re)start ends as the picture the engine
// paints on its own, every save that reported nothing wrong is a complete
// file that nothing replaced, and the only failures shown are the saves into
// the vanished directory.
//
// CORVANA_STORM_SEED and CORVANA_STORM_EVENTS replace the seed and the
// number of events, to explore beyond the fixed rows.

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowPicture.h"
#include "tests/support/WindowTestMain.h"
#include "files/FileNumber.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"
#include "platform/QtColor.h"
#include "picture/TriangleDrawing.h"

namespace {

constexpr int kBitmapWidth = 593;
constexpr int kBitmapHeight = 507;
constexpr qint64 kBmpRowBytes = 1780;  // 593 * 3 padded to a multiple of four
constexpr qint64 kBmpBytes = 54 + kBmpRowBytes * kBitmapHeight;

// Clock readings the saves take turns with, so that names collide often.
constexpr double kClocks[] = {37515.25, 37515.25 + 1.0 / 100000, 40000.5};

// A 64-bit FNV-1a over colour values, a whole value at a time.
class TColorHash {
 public:
  void Add(TColor c) {
    value_ ^= static_cast<std::uint32_t>(c);
    value_ *= 0x100000001B3ULL;
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ULL;
};

// The bitmap a save should write now: the area, one pixel smaller, inside a
// white frame (bitmap pixel (1 + i, 1 + j) is window pixel (160 + i, 10 + j)).
std::uint64_t ExpectedSaveHash(const TForm1& form) {
  const QImage& image = form.Canvas.Image();
  TColorHash hash;
  for (int y = 0; y < kBitmapHeight; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(9 + y));
    for (int x = 0; x < kBitmapWidth; ++x) {
      const bool frame = x == 0 || y == 0 || x == kBitmapWidth - 1 || y == kBitmapHeight - 1;
      hash.Add(frame ? clWhite : ColorOfPixel(line[159 + x]));
    }
  }
  return hash.Value();
}

// The pixels of a 24-bit bottom-up BMP of 593 x 507, or nothing when the file
// is not one, whole.
std::optional<std::uint64_t> SavedHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray b = file.readAll();
  const auto u32 = [&](int at) {
    return static_cast<quint32>(static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8 |
                                static_cast<quint8>(b[at + 2]) << 16 | static_cast<quint8>(b[at + 3]) << 24);
  };
  if (b.size() != kBmpBytes || b.left(2) != "BM" || u32(2) != kBmpBytes || u32(10) != 54 ||
      u32(18) != kBitmapWidth || u32(22) != kBitmapHeight || (u32(28) & 0xFFFF) != 24) {
    return std::nullopt;
  }
  TColorHash hash;
  for (int y = 0; y < kBitmapHeight; ++y) {
    const qint64 row = 54 + kBmpRowBytes * (kBitmapHeight - 1 - y);
    for (int x = 0; x < kBitmapWidth; ++x) {
      const auto* p = reinterpret_cast<const quint8*>(b.constData() + row + 3 * x);
      hash.Add(p[2] | p[1] << 8 | p[0] << 16);
    }
  }
  return hash.Value();
}


// Types text as a user would, also characters no key of QTest's stands for:
// those arrive as one key event that carries the text.
void TypeAnyInto(TCSpinEdit* edit, const QString& text) {
  bool plain = true;
  for (const QChar c : text) plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
  if (plain) return TypeInto(edit, text);
  TypeInto(edit, QString());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(edit, &press);
  QApplication::sendEvent(edit, &release);
}

int FromEnvironment(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

// One storm: `events` random user events, some between drawings, the rest
// from chains of event passes inside them.
class TStorm {
 public:
  TStorm(TForm1& form, std::uint32_t seed, const QString& saveDirectory, const QString& scratch)
      : form_(form), random_(seed), saveDirectory_(saveDirectory), scratch_(scratch) {
    previousAnswer_ = TColorDialog::SetAnswer(StandIn());
    previousSink_ = TApplication::SetExceptionSink([this](const QString& m) { messages_ << m; });
    form_.DirectoryListBox1->SetDirectory(FsPath(saveDirectory_));
    form_.Clock = [this] { return clock_; };
    // However "Draw It" was pressed (mouse or keyboard): during a drawing the
    // picture starts afresh, else a drawing runs before the click returns.
    // Presses nest: a drawing started by one runs further clicks in it.
    QObject::connect(form_.DrawButton, &QAbstractButton::pressed, &form_,
                     [this] { drawPressesWhileDrawing_.push_back(form_.Drawing); });
    QObject::connect(form_.Button1, &QAbstractButton::pressed, &form_,
                     [this] { messagesBeforeSave_ = messages_.size(); });
    QObject::connect(form_.Button1, &QAbstractButton::clicked, &form_, [this] { AfterSave(); });
    QObject::connect(form_.DrawButton, &QAbstractButton::clicked, &form_, [this] {
      ++drawClicks_;
      const bool whileDrawing = drawPressesWhileDrawing_.back();
      drawPressesWhileDrawing_.pop_back();
      if (whileDrawing) {
        ++restarts_;
        undisturbed_ = true;
      } else {
        drawingReturned_ = true;
      }
    });
  }
  ~TStorm() {
    TColorDialog::SetAnswer(std::move(previousAnswer_));
    TApplication::SetExceptionSink(std::move(previousSink_));
  }
  TStorm(const TStorm&) = delete;
  TStorm& operator=(const TStorm&) = delete;

  void Run(int events) {
    remaining_ = events;
    while (remaining_ > 0) {
      if (!form_.isVisible()) {
        Note("show the window again");
        form_.show();
      }
      if (pending_ == 0 && Chance(0.6)) ScheduleChainStep();
      undisturbed_ = true;
      closeDuringDrawing_ = false;
      OneEvent(/*insideDrawing=*/false);
      if (!ok_) return;
      if (drawingReturned_) {
        drawingReturned_ = false;
        if (closeDuringDrawing_ && form_.isVisible()) Fail("a close during the drawing was lost");
        CheckAfterDrawing();
      }
    }
    // The chains end at their next step; let them.
    while (pending_ > 0) TApplication::ProcessMessages();
  }

  // A drawing from start to end with no input on the way, checked.
  void DrawUndisturbed() {
    if (!form_.isVisible()) form_.show();
    undisturbed_ = true;
    drawingReturned_ = false;
    const int checked = checkedDrawings_;
    Click(form_.DrawButton);
    if (!drawingReturned_) return Fail("Draw It ran no drawing");
    drawingReturned_ = false;
    CheckAfterDrawing();
    if (checkedDrawings_ != checked + 1) Fail("the drawing was not checked");
  }

  // A picture drawn with no input at all after its start must be the engine's.
  void CheckAfterDrawing() {
    if (form_.Drawing) Fail("the drawing flag is still set after Draw It returned");
    if (!undisturbed_) return;
    ++checkedDrawings_;
    for (std::size_t i = 0; i < form_.Swatches.size(); ++i) {
      if (form_.Colors[i] != form_.Swatches[i]->Color()) Fail(QString("colour %1 differs from its swatch").arg(i));
    }
    if (form_.Color0CheckBox->isChecked() && form_.Colors[0] != clBlack) Fail("colour 0 is not black");
    if (form_.Canvas.Image() != RowByRowPicture(form_)) Fail("the picture differs from the engine's");
  }

  bool Ok() const { return ok_; }
  const QString& Failure() const { return failure_; }
  QString Figures() const {
    return QString("%1 events inside drawings, %2 Draw It clicks (%3 restarts), %4 saves (%5 failed as expected), "
                   "%6 drawings checked against the engine, %7 real colour dialogs, %8 real message boxes, %9 closes (%10 "
                   "during drawings)")
        .arg(eventsInsideDrawings_)
        .arg(drawClicks_)
        .arg(restarts_)
        .arg(saves_)
        .arg(expectedMessages_.size())
        .arg(checkedDrawings_)
        .arg(realDialogs_)
        .arg(realMessageBoxes_)
        .arg(closes_)
        .arg(closesDuringDrawings_);
  }
  const QStringList& ExpectedMessages() const { return expectedMessages_; }
  const QStringList& Messages() const { return messages_; }

  // Every save that showed no failure is a whole file holding the picture of
  // its moment, under the name the n-th save with its number takes.
  void CheckSavedFiles() {
    int files = 0;
    for (const auto& [number, hashes] : savedHashes_) {
      for (std::size_t k = 0; k < hashes.size(); ++k) {
        const QString name = k == 0 ? QString("Zor%1.bmp").arg(number) : QString("Zor%1-%2.bmp").arg(number).arg(k + 1);
        const std::optional<std::uint64_t> hash = SavedHash(QDir(saveDirectory_).filePath(name));
        if (!hash) return Fail(name + " is missing or no whole 593 x 507 BMP");
        if (*hash != hashes[k]) return Fail(name + " does not hold the picture saved under that name");
        if (QImage(QDir(saveDirectory_).filePath(name), "BMP").size() != QSize(kBitmapWidth, kBitmapHeight)) {
          return Fail(name + " cannot be read as a BMP");
        }
        ++files;
      }
    }
    const QStringList entries = EntriesOf(saveDirectory_);
    if (entries.size() != files) {
      Fail(QString("%1 saves reported success, the directory holds %2 entries: %3")
               .arg(files)
               .arg(entries.size())
               .arg(entries.join(' ')));
    }
  }

  QString Trail() const { return QStringList(trail_.begin(), trail_.end()).join("\n  "); }

 private:
  TForm1& form_;
  std::mt19937 random_;
  QString saveDirectory_;
  QString scratch_;
  TColorDialog::Answer previousAnswer_;
  TApplication::ExceptionSink previousSink_;
  QStringList messages_;  // what the exception display showed

  int remaining_ = 0;
  int pending_ = 0;        // chain steps waiting in the event queue
  int skip_ = 0;           // event passes the chain lets go by before its next event
  bool dialogOpen_ = false;
  bool undisturbed_ = true;  // no input since the last (re)start of the drawing
  std::vector<bool> drawPressesWhileDrawing_;
  qsizetype messagesBeforeSave_ = 0;
  bool drawingReturned_ = false;  // a drawing started between drawings has run
  bool closeDuringDrawing_ = false;
  bool toVanished_ = false;
  int vanishedCount_ = 0;
  QString vanished_;  // the directory the list showed when it vanished
  double clock_ = kClocks[0];

  std::map<int, std::vector<std::uint64_t>> savedHashes_;
  QStringList expectedMessages_;
  int saves_ = 0;
  int drawClicks_ = 0;
  int restarts_ = 0;
  int eventsInsideDrawings_ = 0;
  int realDialogs_ = 0;
  int realMessageBoxes_ = 0;
  int closes_ = 0;
  int closesDuringDrawings_ = 0;
  int checkedDrawings_ = 0;
  bool ok_ = true;
  QString failure_;
  std::deque<QString> trail_;

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <class T, std::size_t N>
  const T& OneOf(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Pick(0, static_cast<int>(N) - 1))];
  }

  void Fail(const QString& what) {
    if (!ok_) return;
    ok_ = false;
    failure_ = what;
  }

  void Note(const QString& what) {
    trail_.push_back(QString("%1%2").arg(form_.Drawing ? "[drawing] " : "").arg(what));
    if (trail_.size() > 40) trail_.pop_front();
  }

  void ScheduleChainStep() {
    ++pending_;
    QTimer::singleShot(0, &form_, [this] { ChainStep(); });
  }

  // One link of a chain of event passes: waits a few passes (rows), sends an
  // event, and goes on or ends.
  void ChainStep() {
    --pending_;
    if (remaining_ <= 0 || !ok_) return;
    // A modal dialog keeps the user away from the window; only time passes.
    const bool modal = dialogOpen_ || QApplication::activeModalWidget() != nullptr;
    if (modal || skip_ > 0) {
      if (skip_ > 0 && !modal) --skip_;
      ScheduleChainStep();
      return;
    }
    OneEvent(/*insideDrawing=*/form_.Drawing);
    skip_ = Chance(0.5) ? 0 : Pick(1, Chance(0.2) ? 400 : 30);
    if (Chance(0.93)) ScheduleChainStep();
  }

  void OneEvent(bool insideDrawing) {
    --remaining_;
    if (insideDrawing) ++eventsInsideDrawings_;
    const int kind = Pick(0, 99);
    if (kind < 12) return Note("Draw It"), Click(form_.DrawButton);
    if (kind < 20) return Act("Shuffle", [&] { Click(form_.ShuffleButton); });
    if (kind < 32) return PressSwatch();
    if (kind < 40) {
      QAbstractButton* mode = Chance(0.5) ? static_cast<QAbstractButton*>(form_.Divisible) : form_.Remainder;
      return Act(mode->text(), [&] { Click(mode); });
    }
    if (kind < 46) return Act("Lock Ones", [&] { Click(form_.LockOnesCheckBox); });
    if (kind < 51) return Act("Shuffle on Draw", [&] { Click(form_.ShuffleCheckBox); });
    if (kind < 56) return Act("Color 0 = Black", [&] { Click(form_.Color0CheckBox); });
    if (kind < 59) return SaveIt();
    if (kind < 63) return SwitchDirectory();
    if (kind < 68) return KeyOnFocus();
    if (kind < 69) return Resize();
    if (kind < 70) return CloseWindow();
    EditSpin();
  }

  // Runs an event that changes what the drawing shows.
  template <class Action>
  void Act(const QString& what, Action action) {
    Note(what);
    undisturbed_ = false;
    action();
  }

  // A key as a keyboard user presses it, on whatever has the focus. Digits
  // stay out: typed onto a range they would make drawings far too long.
  void KeyOnFocus() {
    const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return,
                            Qt::Key_Up,  Qt::Key_Down,    Qt::Key_Left,  Qt::Key_Right};
    const Qt::Key key = OneOf(keys);
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &form_) focus = &form_;
    Act(QString("key %1 on %2").arg(key).arg(focus->metaObject()->className()),
        [&] { QTest::keyClick(focus, key); });
  }

  // Neither resizing nor closing touches the picture.
  void Resize() {
    const QSize size(Pick(200, 1300), Pick(150, 1000));
    Note(QString("resize to %1 x %2").arg(size.width()).arg(size.height()));
    form_.resize(size);
  }

  // Closing during a drawing waits for its last row; else it closes at once.
  void CloseWindow() {
    Note("close the window");
    const bool drawing = form_.Drawing;
    ++closes_;
    if (drawing) ++closesDuringDrawings_;
    closeDuringDrawing_ = closeDuringDrawing_ || drawing;
    form_.close();
    if (drawing && !form_.isVisible()) Fail("the window closed before the drawing ended");
    if (!drawing && form_.isVisible()) Fail("the window did not close");
  }

  void PressSwatch() {
    const int index = Pick(0, TForm1::kSwatchCount - 1);
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::MiddleButton, Qt::RightButton,
                                       Qt::RightButton};
    const Qt::MouseButton button = OneOf(buttons);
    const bool realDialog = button != Qt::RightButton && Chance(0.05);
    Act(QString("swatch %1, button %2%3").arg(index).arg(button).arg(realDialog ? ", the real dialog" : ""), [&] {
      std::optional<TDialogWatcher> watcher;
      if (realDialog) {
        ++realDialogs_;
        TColorDialog::SetAnswer({});
        const bool confirm = Chance(0.6);
        const TColor chosen = Pick(0, 0xFFFFFF);
        watcher.emplace([confirm, chosen](QColorDialog* dialog) {
          dialog->setCurrentColor(ToQColor(chosen));
          if (confirm) {
            dialog->accept();
          } else {
            dialog->reject();
          }
        });
      }
      QTest::mouseClick(form_.Swatches[static_cast<std::size_t>(index)], button, Qt::NoModifier,
                        QPoint(Pick(0, 15), Pick(0, 15)));
      if (realDialog) TColorDialog::SetAnswer(StandIn());
    });
  }

  TColorDialog::Answer StandIn() {
    return [this](TColor) { return AnswerDialog(); };
  }

  // The user in the colour dialog: confirms a colour or cancels, sometimes
  // after a while in which the window's other events go on.
  std::optional<TColor> AnswerDialog() {
    if (Chance(0.3)) {
      dialogOpen_ = true;
      for (int i = Pick(1, 3); i > 0; --i) TApplication::ProcessMessages();
      dialogOpen_ = false;
    }
    if (Chance(0.35)) {
      Note("  dialog cancelled");
      return std::nullopt;
    }
    const TColor chosen = Pick(0, 0xFFFFFF);
    Note(QString("  dialog confirmed %1").arg(chosen, 6, 16, QChar('0')));
    return chosen;
  }

  void SaveIt() {
    clock_ = OneOf(kClocks);
    const bool realBox = toVanished_ && Chance(0.25);
    Note(QString("Save It, Zor%1%2%3")
             .arg(FileNumber(clock_))
             .arg(toVanished_ ? " into the vanished directory" : "")
             .arg(realBox ? ", failure in the real message box" : ""));
    if (!realBox) return Click(form_.Button1);
    // The application's own display: a modal message box, read and closed
    // as the user would.
    ++realMessageBoxes_;
    const TApplication::ExceptionSink sink = TApplication::SetExceptionSink({});
    {
      const TModalWatcher<QMessageBox> watcher([this](QMessageBox* box) {
        messages_ << box->text();
        box->accept();
      });
      Click(form_.Button1);
    }
    TApplication::SetExceptionSink(sink);
  }

  // What a save, by mouse or keyboard, should have done. Nothing paints while
  // it runs, so the window shows after it what it showed before.
  void AfterSave() {
    const int number = FileNumber(clock_);
    ++saves_;
    const bool reported = messages_.size() != messagesBeforeSave_;
    if (toVanished_) {
      expectedMessages_ << "Cannot create file " + vanished_ + QString("/Zor%1.bmp").arg(number);
      if (!reported) Fail("a save into a vanished directory reported success");
      // The list has left the vanished directory for the one above it; the
      // user goes back to the save directory.
      if (QtPath(form_.DirectoryListBox1->Directory()) != scratch_) Fail("the list stays in a vanished directory");
      SwitchDirectory(false);
      return;
    }
    if (!reported) savedHashes_[number].push_back(ExpectedSaveHash(form_));
  }

  // Between the save directory and one that vanished after it was chosen; a
  // quarter of the time or so in the vanished one.
  void SwitchDirectory(bool mayVanish = true) {
    toVanished_ = mayVanish && !toVanished_ && Chance(0.3);
    if (!toVanished_) {
      Note("directory: back to the save directory");
      form_.DirectoryListBox1->SetDirectory(FsPath(saveDirectory_));
      return;
    }
    const QString gone = QDir(scratch_).filePath(QString("gone%1").arg(++vanishedCount_));
    vanished_ = gone;
    Note("directory: " + gone + ", then removed");
    if (!QDir().mkpath(gone)) return Fail("cannot make " + gone);
    form_.DirectoryListBox1->SetDirectory(FsPath(gone));
    if (!QDir(gone).removeRecursively()) Fail("cannot remove " + gone);
  }

  QString TypedText(TCSpinEdit* edit) {
    static const char* const junk[] = {"",    "abc", "-",  "+",   " 7 ",         "1e3",          "0x10",
                                       "12a", "--1", "\t5", "2147483648", "-2147483649", "99999999999",
                                       "1111111111111111111111111111111111111111",   "+-3", "3.5", " "};
    if (Chance(0.12)) {
      if (Chance(0.2)) return QString::fromUtf8(Chance(0.5) ? "\xD9\xA3" : "\xEF\xBC\x92\xF0\x9F\x99\x82");
      return QString::fromLatin1(OneOf(junk));
    }
    if (edit == form_.ModSpinEdit) {
      if (Chance(0.03)) return QString::number(Chance(0.5) ? 5000 : Pick(1, 10000));
      return QString::number(Chance(0.8) ? Pick(1, 30) : Pick(0, 120));
    }
    if (edit == form_.RangeSpinEdit) return QString::number(Chance(0.85) ? Pick(0, 400) : Pick(400, 3000));
    if (Chance(0.1)) {
      const int extremes[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1000000,
                              123456789, -2};
      return QString::number(OneOf(extremes));
    }
    return QString::number(Pick(-3, 5));
  }

  void EditSpin() {
    TCSpinEdit* edits[] = {form_.ModSpinEdit, form_.RangeSpinEdit, form_.kspinedit, form_.lspinedit,
                           form_.mspinedit};
    TCSpinEdit* edit = OneOf(edits);
    const int how = Pick(0, 9);
    if (how < 6) {
      const QString text = TypedText(edit);
      Note(QString("type \"%1\" into %2").arg(text, SpinName(edit)));
      undisturbed_ = false;
      TypeAnyInto(edit, text);
      if (Chance(0.5)) form_.DrawButton->setFocus();  // the focus leaves the edit
      return;
    }
    undisturbed_ = false;
    if (how < 8) {
      const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
      const Qt::Key key = OneOf(keys);
      const int times = Pick(1, 3);
      Note(QString("key %1 x%2 in %3").arg(key).arg(times).arg(SpinName(edit)));
      edit->setFocus();
      for (int i = 0; i < times; ++i) QTest::keyClick(edit, key);
      return;
    }
    // The up or down button of the edit.
    const bool up = Chance(0.5);
    Note(QString("%1 button of %2").arg(up ? "up" : "down").arg(SpinName(edit)));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(edit->width() - 4, up ? 4 : edit->height() - 4));
  }

  QString SpinName(TCSpinEdit* edit) const {
    if (edit == form_.ModSpinEdit) return "ModSpinEdit";
    if (edit == form_.RangeSpinEdit) return "RangeSpinEdit";
    if (edit == form_.kspinedit) return "kspinedit";
    if (edit == form_.lspinedit) return "lspinedit";
    return "mspinedit";
  }
};

}  // namespace

class ClickStormTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { form = NewWindow(); }
  void cleanup() { form.reset(); }

  void stormOfUserEvents_data() {
    QTest::addColumn<std::uint32_t>("seed");
    QTest::addColumn<int>("events");
    const int events = FromEnvironment("CORVANA_STORM_EVENTS", 10000);
    if (qEnvironmentVariableIsSet("CORVANA_STORM_SEED")) {
      const auto seed = static_cast<std::uint32_t>(FromEnvironment("CORVANA_STORM_SEED", 1));
      QTest::newRow(qPrintable(QString("seed %1 from the environment").arg(seed))) << seed << events;
      return;
    }
    QTest::newRow("seed 1") << std::uint32_t{1} << events;
  }

  // After the storm the last drawing is left to finish on its own: it must
  // be the engine's picture for the final settings and colours, and a redraw
  // with "Shuffle on Draw" off must give it again.
  void stormOfUserEvents() {
    QFETCH(std::uint32_t, seed);
    QFETCH(int, events);
    QTemporaryDir saves;
    QTemporaryDir scratch;
    QVERIFY(saves.isValid() && scratch.isValid());
    TStorm storm(*form, seed, saves.path(), scratch.path());

    storm.Run(events);
    QVERIFY2(storm.Ok(), qPrintable(storm.Failure() + "\nlast events:\n  " + storm.Trail()));
    QVERIFY(!form->Drawing);

    storm.DrawUndisturbed();
    QVERIFY2(storm.Ok(), qPrintable(storm.Failure() + "\nlast events:\n  " + storm.Trail()));
    const QImage last = form->Canvas.Image().copy();
    form->ShuffleCheckBox->setChecked(false);
    storm.DrawUndisturbed();
    QVERIFY2(storm.Ok(), qPrintable(storm.Failure()));
    // Colours from 24 up are drawn anew; below they come from the swatches.
    if (form->Divisible->isChecked() || form->ModSpinEdit->Value() <= TForm1::kSwatchCount) {
      QCOMPARE(form->Canvas.Image(), last);
    }
    qInfo("%d events: %s", events, qPrintable(storm.Figures()));

    QVERIFY2(storm.Messages() == storm.ExpectedMessages(),
             qPrintable("shown:\n  " + storm.Messages().join("\n  ") + "\nexpected:\n  " +
                        storm.ExpectedMessages().join("\n  ")));
    storm.CheckSavedFiles();
    QVERIFY2(storm.Ok(), qPrintable(storm.Failure()));
  }

 private:
  std::unique_ptr<TForm1> form;
};

CORVANA_WINDOW_TEST_MAIN(ClickStormTest)
#include "ClickStormTest.moc"
