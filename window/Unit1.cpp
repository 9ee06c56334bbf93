#include "window/Unit1.h"
#include "triangle/Workers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>

#include "platform/Application.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"
#include "platform/GroupBoxPlacement.h"
#include "platform/Label.h"
#include "platform/ProgramIcon.h"
#include "platform/QtColor.h"
#include "platform/SpinEdit.h"
#include "platform/StatusLine.h"
#include "palette/ColorSelection.h"
#include "triangle/Limits.h"
#include "window/ExploreLaunch.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kLeft = 157;
constexpr int kTop = 87;
constexpr int kOuterWidth = 800;
constexpr int kOuterHeight = 600;

constexpr int kSwatchSize = 16;
constexpr int kSwatchPitch = 17;
constexpr int kSwatchColumns = 6;

template <class Widget>
Widget* Place(Widget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

// A control of a group box, at its stated place where the style's frame and
// title leave room, else moved just inside them.
template <class Widget>
Widget* PlaceInBox(QGroupBox* box, Widget* widget, int left, int top, int width, int height) {
  PlaceInGroupBox(box, widget, QRect(left, top, width, height));
  return widget;
}

// The controls' sizes were made for an 8-point dialog font whose glyphs are
// 5 to 6 pixels wide. Liberation Sans Narrow (fonts-liberation) at 11 pixels,
// the 8 points of a 96-dpi screen, fits every caption in its control.
QFont WindowFont(int pixelSize = 11) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

// The numbers in the edits, one pixel smaller: K, L and M must show eleven
// characters (-2147483648) in 65 pixels beside their buttons.
QFont EditFont() { return WindowFont(10); }

TCSpinEdit* SpinEdit(QWidget* parent, std::int32_t minValue, std::int32_t maxValue, std::int32_t value) {
  auto* edit = new TCSpinEdit(parent);
  edit->setFont(EditFont());
  edit->SetBounds(minValue, maxValue);
  edit->SetValue(value);
  return edit;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), Canvas(this, kOuterWidth, kOuterHeight), Cells(kOuterWidth, kOuterHeight),
      workers_(std::make_unique<TWorkers>()) {
  setMouseTracking(true);
  setWindowTitle(QStringLiteral("Corvana 1.2 - By the Corvana developers, developers@corvana.org"));
  // The desktop finds the program's entry, and its icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("corvana"));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  move(kLeft, kTop);
  resize(kOuterWidth, kOuterHeight);
  Canvas.BeforeRead = [this] { SettlePicture(); };
  Canvas.Clear(FromQColor(palette().color(QPalette::Button)));

  CreateControls();
  InstallExploreLauncher(this);  // a double click on the drawing opens corvana-explore there
  Drawing = false;
  AreaLeft = kWindowArea.Left;
  AreaRight = kWindowArea.Right;
  AreaTop = kWindowArea.Top;
  AreaBottom = kWindowArea.Bottom;
  EnterStartDirectory();
  CreateSwatches();
  SetTabOrder();
  SetUpKeyboard();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
  Label1 = Place(new QLabel(QStringLiteral("Modulus"), this), 8, 8, 40, 13);
  ModeBox = Place(new QGroupBox(QStringLiteral("Color Mode"), this), 8, 56, 105, 65);
  Divisible = PlaceInBox(ModeBox, new QRadioButton(QStringLiteral("Divisible Only"), ModeBox), 8, 16, 89, 17);
  Divisible->setChecked(true);
  Remainder = PlaceInBox(ModeBox, new QRadioButton(QStringLiteral("Remainder"), ModeBox), 8, 40, 81, 17);
  Label2 = Place(new QLabel(QStringLiteral("Range"), this), 56, 8, 32, 13);
  DrawButton = Place(new QPushButton(QStringLiteral("Draw It"), this), 8, 264, 49, 25);
  GroupBox1 = Place(new QGroupBox(QStringLiteral("Recursion Variants"), this), 8, 296, 105, 153);
  Label3 = PlaceInBox(GroupBox1, new QLabel(QStringLiteral("K"), GroupBox1), 8, 52, 7, 13);
  Label4 = PlaceInBox(GroupBox1, new QLabel(QStringLiteral("L"), GroupBox1), 8, 76, 6, 13);
  Label5 = PlaceInBox(GroupBox1, new TLabel(GroupBox1), 5, 20, 87, 13);
  Label5->setText(QStringLiteral("K*a(n-1)+L*a(n)+M"));
  Label5->SetColor(clAqua);
  Button1 = Place(new QPushButton(QStringLiteral("Save It"), this), 64, 264, 49, 25);
  DirectoryListBox1 = Place(new TDirectoryListBox(this), 8, 472, 105, 97);
  DirectoryListBox1->SetItemHeight(16);
  DirectoryListBox1->setFocusPolicy(Qt::ClickFocus);
  Label7 = PlaceInBox(GroupBox1, new QLabel(QStringLiteral("M"), GroupBox1), 8, 100, 9, 13);
  Label8 = Place(new QLabel(QStringLiteral("Directory to Save in"), this), 8, 456, 93, 13);
  LockOnesCheckBox = PlaceInBox(GroupBox1, new QCheckBox(QStringLiteral("Lock Ones"), GroupBox1), 8, 120, 89, 17);
  ColorDialog1 = new TColorDialog(this);
  ColorPanel = Place(new QFrame(this), 8, 126, 105, 131);
  ColorPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  ColorPanel->setLineWidth(1);
  ShuffleButton = Place(new QPushButton(QStringLiteral("Shuffle"), ColorPanel), 5, 72, 92, 17);
  ShuffleCheckBox = Place(new QCheckBox(QStringLiteral("Shuffle on Draw"), ColorPanel), 4, 92, 97, 17);
  ShuffleCheckBox->setChecked(true);
  Color0CheckBox = Place(new QCheckBox(QStringLiteral("Color 0 = Black"), ColorPanel), 4, 108, 97, 17);
  Color0CheckBox->setChecked(true);
  ModSpinEdit = Place(SpinEdit(this, kMinModulus, kMaxModulus, kDefaultModulus), 8, 24, 41, 22);
  RangeSpinEdit = Place(SpinEdit(this, kMinRange, kMaxRange, kDefaultRange), 56, 24, 57, 22);
  kspinedit = PlaceInBox(GroupBox1, SpinEdit(GroupBox1, 0, 0, kDefaultK), 24, 48, 65, 22);
  lspinedit = PlaceInBox(GroupBox1, SpinEdit(GroupBox1, 0, 0, kDefaultL), 24, 72, 65, 22);
  mspinedit = PlaceInBox(GroupBox1, SpinEdit(GroupBox1, 0, 0, kDefaultM), 24, 96, 65, 22);

  // The controls' names, for tools that look at the window from outside.
  const std::pair<const char*, QObject*> named[] = {
      {"Label1", Label1}, {"ModeBox", ModeBox}, {"Divisible", Divisible}, {"Remainder", Remainder},
      {"Label2", Label2}, {"DrawButton", DrawButton}, {"GroupBox1", GroupBox1}, {"Label3", Label3},
      {"Label4", Label4}, {"Label5", Label5}, {"Button1", Button1}, {"DirectoryListBox1", DirectoryListBox1},
      {"Label7", Label7}, {"Label8", Label8}, {"LockOnesCheckBox", LockOnesCheckBox}, {"ColorDialog1", ColorDialog1},
      {"ColorPanel", ColorPanel}, {"ShuffleButton", ShuffleButton}, {"ShuffleCheckBox", ShuffleCheckBox},
      {"Color0CheckBox", Color0CheckBox}, {"ModSpinEdit", ModSpinEdit}, {"RangeSpinEdit", RangeSpinEdit},
      {"kspinedit", kspinedit}, {"lspinedit", lspinedit}, {"mspinedit", mspinedit}};
  for (const auto& [name, control] : named) control->setObjectName(QString::fromLatin1(name));

  // In the free strip below the drawing area (which ends at y = 518 with the
  // two lines cleared below it), as wide as the area.
  StatusLine = Place(new TStatusLine(this), 160, kStatusTop, 592, kStatusHeight);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  noticeHold_ = new QTimer(this);
  noticeHold_->setSingleShot(true);
  connect(noticeHold_, &QTimer::timeout, this, [this] { ShowReadout(); });

  connect(DrawButton, &QPushButton::clicked, this, Guarded([this](bool) {
            DrawButtonClick(DrawButton);
            ShowDrawingEnd();
          }));
  connect(Button1, &QPushButton::clicked, this, Guarded([this](bool) { Button1Click(Button1); }));
  connect(ShuffleButton, &QPushButton::clicked, this,
          Guarded([this](bool) { ShuffleButtonClick(ShuffleButton); }));
}

void TForm1::CreateSwatches() {
  for (int i = 0; i < kSwatchCount; ++i) {
    auto* swatch = new TLabel(ColorPanel);
    swatch->setGeometry(kSwatchPitch * (i % kSwatchColumns) + 2, kSwatchPitch * (i / kSwatchColumns) + 2,
                        kSwatchSize, kSwatchSize);
    swatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    swatch->setText(QString::number(i));
    swatch->SetColor(clBlack);
    LastColor = swatch->Color();
    swatch->SetFontColor(ComplementColor(LastColor));
    swatch->SetOnMouseDown([this](TLabel* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
      ColorSelectMouseDown(sender, button, shift, x, y);
    });
    Swatches[static_cast<std::size_t>(i)] = swatch;
  }
}

void TForm1::EnterStartDirectory() {
  // The desktop folder where there is one, else the home folder, else the root.
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  for (const QString& candidate : {desktop, QDir::homePath(), QDir::rootPath()}) {
    if (candidate.isEmpty()) continue;
    try {
      DirectoryListBox1->SetDirectory(std::filesystem::path(QFile::encodeName(candidate).toStdString()));
      return;
    } catch (const std::exception&) {
      if (candidate == QDir::rootPath()) throw;  // nowhere left to go
    }
  }
}

void TForm1::SetTabOrder() {
  // Window level: ModeBox, GroupBox1, DirectoryListBox1 (no tab stop), DrawButton,
  // ColorPanel, Button1, ModSpinEdit, RangeSpinEdit; each box in its own order.
  QWidget* chain[] = {Divisible,     Remainder,     LockOnesCheckBox, kspinedit,      lspinedit,
                      mspinedit,     DrawButton,    ShuffleButton,    ShuffleCheckBox, Color0CheckBox,
                      Button1,       ModSpinEdit,   RangeSpinEdit};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TForm1::SetUpKeyboard() {
  // The focus starts where the tab order does: the colour mode's checked button.
  Divisible->setFocus();

  const auto shortcut = [this](const QKeySequence& keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Button1->click(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
  // Access keys that leave the captions as they are.
  shortcut(QKeySequence(Qt::ALT | Qt::Key_D), [this] { DrawButton->click(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_S), [this] { Button1->click(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_H), [this] { ShuffleButton->click(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_V), [this] { Divisible->click(); Divisible->setFocus(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_R), [this] { Remainder->click(); Remainder->setFocus(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_O), [this] { ModSpinEdit->setFocus(); ModSpinEdit->selectAll(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_N), [this] { RangeSpinEdit->setFocus(); RangeSpinEdit->selectAll(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_K), [this] { kspinedit->setFocus(); kspinedit->selectAll(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_L), [this] { lspinedit->setFocus(); lspinedit->selectAll(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_M), [this] { mspinedit->setFocus(); mspinedit->selectAll(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_C), [this] { Swatches[0]->setFocus(); });
  shortcut(QKeySequence(Qt::ALT | Qt::Key_I), [this] { DirectoryListBox1->setFocus(); });
  DrawButton->setToolTip(QStringLiteral("Draw the triangle (Alt+D, or Return in a number field)"));
  Button1->setToolTip(QStringLiteral("Save the picture as a BMP file in the folder below (Ctrl+S, Alt+S)"));
  ShuffleButton->setToolTip(QStringLiteral("New random colours for the swatches (Alt+H)"));

  // Return in a number field draws; each field is named by its caption.
  const std::pair<TCSpinEdit*, QLabel*> fields[] = {
      {ModSpinEdit, Label1}, {RangeSpinEdit, Label2}, {kspinedit, Label3}, {lspinedit, Label4}, {mspinedit, Label7}};
  for (const auto& [edit, caption] : fields) {
    connect(edit, &TCSpinEdit::ReturnPressed, this, [this] { DrawButton->click(); });
    caption->setBuddy(edit);
    edit->SetAccessibleCaption(caption->text());
  }
  DirectoryListBox1->setAccessibleName(Label8->text());
  ColorPanel->setAccessibleName(QStringLiteral("Colours"));

  // The swatches: reached from the panel's buttons with the Up key, or with
  // Alt+C; the arrow keys move among them; outside the tab order, which
  // stays as it is stated.
  for (std::size_t i = 0; i < Swatches.size(); ++i) {
    Swatches[i]->setFocusPolicy(Qt::ClickFocus);
    Swatches[i]->setAccessibleName(QStringLiteral("Colour %1").arg(i));
    Swatches[i]->installEventFilter(this);
  }
  for (QWidget* below : {static_cast<QWidget*>(ShuffleButton), static_cast<QWidget*>(ShuffleCheckBox),
                         static_cast<QWidget*>(Color0CheckBox)}) {
    below->installEventFilter(this);
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  for (std::size_t i = 0; i < Swatches.size(); ++i) {
    if (watched == Swatches[i]) return MoveAmongSwatches(i, key->key());
  }
  if (watched == ShuffleButton && key->key() == Qt::Key_Up) {
    Swatches[Swatches.size() - kSwatchColumns]->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

bool TForm1::MoveAmongSwatches(std::size_t from, int key) {
  const auto columns = static_cast<std::size_t>(kSwatchColumns);
  const std::size_t count = Swatches.size();
  std::size_t to = from;
  switch (key) {
    case Qt::Key_Left: to = from == 0 ? count - 1 : from - 1; break;
    case Qt::Key_Right: to = from + 1 == count ? 0 : from + 1; break;
    case Qt::Key_Up: to = from < columns ? from + count - columns : from - columns; break;
    case Qt::Key_Down:
      if (from + columns >= count) {
        // Below the last row: the Shuffle button.
        ShuffleButton->setFocus(Qt::OtherFocusReason);
        return true;
      }
      to = from + columns;
      break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = count - 1; break;
    default: return false;
  }
  Swatches[to]->setFocus(Qt::OtherFocusReason);
  return true;
}

TColorMode TForm1::ColorMode() const {
  return Divisible->isChecked() ? TColorMode::DivisibleOnly : TColorMode::Remainder;
}

TPictureRecipe TForm1::Recipe() const {
  TPictureRecipe r;
  r.Rule = {kspinedit->Value(), lspinedit->Value(), mspinedit->Value(), ModSpinEdit->Value()};
  r.LockOnes = LockOnesCheckBox->isChecked();
  r.SetMode(ColorMode());
  r.BlackZero = Color0CheckBox->isChecked();
  r.Colors = Colors;
  return r;
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect r = event->rect();
  painter.drawImage(r, Canvas.Image(), r);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (drawRunning_) {
    // The drawing runs to its last row with the window showing; the window
    // closes once it has.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AdjustToOuterSize();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  AdjustToOuterSize();
}

void TForm1::AdjustToOuterSize() {
  // The stated size is the outer size; take the frame off the client area as
  // soon as the frame is known (under X11 only once the window manager has
  // framed the window, which comes with a move).
  if (frameAdjusted_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isEmpty()) return;
  frameAdjusted_ = true;
  resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
}

void TForm1::ProcessMessagesBetweenRows(int n, int range) {
  progressRow_ = n;
  progressRange_ = range;
  // A few times a second, not at every row: the rows go by far faster.
  constexpr qint64 kProgressIntervalMs = 100;
  if (n == 1 || !sinceProgress_.isValid() || sinceProgress_.elapsed() >= kProgressIntervalMs) {
    sinceProgress_.start();
    ShowStatus(QStringLiteral("Drawing row %1 of %2").arg(n + 1).arg(range));
  }
  // What reaches the screen shows the newest row.
  if (Canvas.RepaintDue()) SettlePicture();
  Canvas.FlushRepaint();
  TApplication::ProcessMessagesBetweenSteps();
}

void TForm1::ShowDrawingEnd() {
  if (drawRunning_ || progressRange_ == 0) return;  // a restart, handled by the running drawing
  // The loop stops before a row it does not paint; past the last one it has
  // painted them all.
  if (progressRow_ + 1 >= progressRange_) {
    ShowStatus(QStringLiteral("Drawn: %1 rows").arg(progressRange_));
  } else {
    ShowStatus(QStringLiteral("Stopped before row %1 of %2").arg(progressRow_ + 1).arg(progressRange_));
  }
  progressRange_ = 0;
}

void TForm1::ShowStatus(const QString& text) {
  status_ = text;
  if (!readoutShown_ && !noticeHold_->isActive()) StatusLine->SetText(text);
}

void TForm1::ShowNotice(const QString& text) {
  status_ = text;
  readoutShown_ = false;
  StatusLine->SetText(text);
  noticeHold_->start(NoticeHoldMs);
}

QString TForm1::CellReadout(int x, int y) const {
  const auto cell = Cells.At(x, y);
  if (!cell) return {};
  return QStringLiteral("Row %1, entry %2: %3").arg(cell->Row).arg(cell->Entry).arg(cell->Value);
}

void TForm1::ShowReadout() {
  if (noticeHold_->isActive()) return;
  const QString readout = pointerInside_ ? CellReadout(pointer_.x(), pointer_.y()) : QString();
  readoutShown_ = !readout.isEmpty();
  StatusLine->SetText(readoutShown_ ? readout : status_);
}

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position().toPoint();
  pointerInside_ = true;
  ShowReadout();
  QWidget::mouseMoveEvent(event);
}

void TForm1::leaveEvent(QEvent* event) {
  pointerInside_ = false;
  ShowReadout();
  QWidget::leaveEvent(event);
}
