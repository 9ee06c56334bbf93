#include "window/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <filesystem>

#include "platform/Application.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"
#include "platform/Label.h"
#include "platform/QtColor.h"
#include "platform/SpinEdit.h"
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

QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

TCSpinEdit* SpinEdit(QWidget* parent, std::int32_t minValue, std::int32_t maxValue, std::int32_t value) {
  auto* edit = new TCSpinEdit(parent);
  edit->SetBounds(minValue, maxValue);
  edit->SetValue(value);
  return edit;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), Canvas(this, kOuterWidth, kOuterHeight) {
  setWindowTitle(QStringLiteral("Corvana 1.2 - By the Corvana developers, corvana@localhost"));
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
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
  Label1 = Place(new QLabel(QStringLiteral("Modulus"), this), 8, 8, 40, 13);
  ModeBox = Place(new QGroupBox(QStringLiteral("Color Mode"), this), 8, 56, 105, 65);
  Divisible = Place(new QRadioButton(QStringLiteral("Divisible Only"), ModeBox), 8, 16, 89, 17);
  Divisible->setChecked(true);
  Remainder = Place(new QRadioButton(QStringLiteral("Remainder"), ModeBox), 8, 40, 81, 17);
  Label2 = Place(new QLabel(QStringLiteral("Range"), this), 56, 8, 32, 13);
  DrawButton = Place(new QPushButton(QStringLiteral("Draw It"), this), 8, 264, 49, 25);
  GroupBox1 = Place(new QGroupBox(QStringLiteral("Recursion Variants"), this), 8, 296, 105, 153);
  Label3 = Place(new QLabel(QStringLiteral("K"), GroupBox1), 8, 52, 7, 13);
  Label4 = Place(new QLabel(QStringLiteral("L"), GroupBox1), 8, 76, 6, 13);
  Label5 = Place(new TLabel(GroupBox1), 5, 20, 87, 13);
  Label5->setText(QStringLiteral("K*a(n-1)+L*a(n)+M"));
  Label5->SetColor(clAqua);
  Button1 = Place(new QPushButton(QStringLiteral("Save It"), this), 64, 264, 49, 25);
  DirectoryListBox1 = Place(new TDirectoryListBox(this), 8, 472, 105, 97);
  DirectoryListBox1->SetItemHeight(16);
  DirectoryListBox1->setFocusPolicy(Qt::ClickFocus);
  Label7 = Place(new QLabel(QStringLiteral("M"), GroupBox1), 8, 100, 9, 13);
  Label8 = Place(new QLabel(QStringLiteral("Directory to Save in"), this), 8, 456, 93, 13);
  LockOnesCheckBox = Place(new QCheckBox(QStringLiteral("Lock Ones"), GroupBox1), 8, 120, 89, 17);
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
  kspinedit = Place(SpinEdit(GroupBox1, 0, 0, kDefaultK), 24, 48, 65, 22);
  lspinedit = Place(SpinEdit(GroupBox1, 0, 0, kDefaultL), 24, 72, 65, 22);
  mspinedit = Place(SpinEdit(GroupBox1, 0, 0, kDefaultM), 24, 96, 65, 22);

  connect(DrawButton, &QPushButton::clicked, this, Guarded([this](bool) { DrawButtonClick(DrawButton); }));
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

TColorMode TForm1::ColorMode() const {
  return Divisible->isChecked() ? TColorMode::DivisibleOnly : TColorMode::Remainder;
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

void TForm1::ProcessMessagesBetweenRows() {
  // What reaches the screen shows the newest row.
  if (Canvas.RepaintDue()) SettlePicture();
  Canvas.FlushRepaint();
  TApplication::ProcessMessagesBetweenSteps();
}
