/*
 * Builds the explorer's main window and joins its controls to the canvas that draws the picture. A
 * change of a setting ends in SettingsChanged, which reads the controls and the palette members
 * into one recipe, hands it to the canvas and then brings the legend, swatches and note into line.
 * Code that sets controls itself raises updating_ meanwhile, so that their signals start no
 * pictures, and calls SettingsChanged once afterwards. Moves of the view go to the canvas apart
 * from the settings, and its signals come back as the two status texts. Saving and recording run
 * as jobs the window owns until their finished signal, at most one of each at a time.
 */
#include "explore/ExploreWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "explore/ColoringChoices.h"
#include "explore/ControlDescriptions.h"
#include "explore/BookmarkActions.h"
#include "explore/LegendView.h"
#include "explore/LocationInput.h"
#include "explore/PaletteTools.h"
#include "explore/SaveLegend.h"
#include "explore/PixelSamples.h"
#include "explore/RowCounts.h"
#include "explore/FlightJob.h"
#include "explore/RecordFlightDialog.h"
#include "explore/SaveJob.h"
#include "explore/SaveProgressDialog.h"
#include "palette/ColorCycle.h"
#include "palette/ColorTable.h"
#include "palette/DistinctColors.h"
#include "palette/ColorTableText.h"
#include "palette/NamedPalettes.h"
#include "palette/PaletteFile.h"
#include "picture/RecipeColors.h"
#include "picture/CellStats.h"
#include "picture/ColorLegend.h"
#include "picture/FlightPath.h"
#include "picture/PngEncoder.h"
#include "picture/RuleForm.h"
#include "platform/Application.h"
#include "platform/ProgramIcon.h"
#include "platform/QtColor.h"
#include "triangle/NumberText.h"
#include "triangle/NumberTheory.h"

namespace {

QString Number(std::uint64_t v) { return QString::number(v); }

// Whole numbers and unit fractions are shown exactly, anything else as a decimal of six
// significant digits: 3/1 gives "3", 1/256 stays "1/256" and 2/3 gives "0.666667".
QString Ratio(TRatio r) {
  if (r.Den == 1) return QString::number(r.Num);
  if (r.Num == 1) return QStringLiteral("1/%1").arg(r.Den);
  return QString::number(static_cast<double>(r.Num) / static_cast<double>(r.Den), 'g', 6);
}

}  // namespace

// The order matters: the panel and the go-to bar must exist before the actions and descriptions
// are made from this window, and the first SettingsChanged needs the controls, the legend and the
// canvas in place.
TExploreWindow::TExploreWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Corvana Explorer"));
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  canvas_ = new TExploreCanvas(central);
  canvas_->setObjectName(QStringLiteral("view"));
  layout->addWidget(canvas_, 1);
  legend_ = new TLegendView(central);
  legend_->hide();
  layout->addWidget(legend_);
  connect(legend_, &TLegendView::entryClicked, this, Guarded([this](std::uint32_t i) { ToggleHidden(i); }));
  layout->addWidget(BuildPanel());
  setCentralWidget(central);

  auto* bar = addToolBar(QStringLiteral("Go to"));
  bar->setMovable(false);
  bar->addWidget(BuildGoToBar(bar));

  // The cell's lines and the view's apart, each kept whole over its lines.
  auto* status = new QWidget(this);
  auto* lines = new QVBoxLayout(status);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  cellStatus_ = new TStatusLines(kCellLines, status);
  cellStatus_->setObjectName(QStringLiteral("cellStatus"));
  viewStatus_ = new TStatusLines(kViewLines, status);
  viewStatus_->setObjectName(QStringLiteral("viewStatus"));
  lines->addWidget(cellStatus_);
  lines->addWidget(viewStatus_);
  statusBar()->addWidget(status, 1);

  // The position is kept as well as shown, so that a new frame can bring the text up to date while
  // the pointer rests.
  connect(canvas_, &TExploreCanvas::pointerMoved, this, [this](int x, int y) {
    pointer_ = QPoint(x, y);
    cellStatus_->SetText(CellText(x, y));
  });
  // A negative x marks that no pointer is over the picture; the handler of frameShown tests for
  // it.
  connect(canvas_, &TExploreCanvas::pointerLeft, this, [this] {
    pointer_ = QPoint(-1, -1);
    cellStatus_->SetText({});
  });
  // A frame can bring the value of the cell under a pointer that has not moved, so the cell's text
  // is worked out again and not just the view's.
  connect(canvas_, &TExploreCanvas::frameShown, this, [this] {
    UpdateViewStatus();
    if (pointer_.x() >= 0) cellStatus_->SetText(CellText(pointer_.x(), pointer_.y()));
  });
  connect(canvas_, &TExploreCanvas::viewChanged, this, [this] { UpdateViewStatus(); });

  history_ = AddHistoryActions(*this, *canvas_);
  bookmarks_ = new TBookmarkActions(*this);
  locationInput_ = new TLocationInput(*this);
  paletteTools_ = new TPaletteTools(*this);
  // The menus, the help over the picture and every control described.
  actions_ = MakeExploreActions(*this);
  BuildExploreMenus(*menuBar(), actions_);
  DescribeExploreControls(*this);

  resize(kDefaultWidth, kDefaultHeight);
  // The modulus got its first value before its signal was connected, so the prime list is still
  // empty here. It has to be filled before SettingsChanged reads the prime from it.
  UpdatePrimes();
  SettingsChanged();
  canvas_->setFocus();
  // The desktop finds the program's entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("corvana-explore"));
  setWindowIcon(ProgramIcon());
  // The view's keys, wherever the focus is in this window (see eventFilter).
  qApp->installEventFilter(this);
}

// Return in either field and the button all lead to the same GoTo, which reads both fields. The
// message line is a permanent part of the bar and is emptied by GoTo when the text is right.
QWidget* TExploreWindow::BuildGoToBar(QWidget* parent) {
  auto* goBar = new QWidget(parent);
  goBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* rows = new QVBoxLayout(goBar);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto* fields = new QHBoxLayout;
  fields->addWidget(new QLabel(QStringLiteral(" Go to row "), goBar));
  rowField_ = new QLineEdit(goBar);
  rowField_->setObjectName(QStringLiteral("goToRow"));
  rowField_->setPlaceholderText(QStringLiteral("1e12, 2^40, +5000"));
  fields->addWidget(rowField_);
  fields->addWidget(new QLabel(QStringLiteral(" entry "), goBar));
  entryField_ = new QLineEdit(goBar);
  entryField_->setObjectName(QStringLiteral("goToEntry"));
  entryField_->setPlaceholderText(QStringLiteral("middle of the row"));
  fields->addWidget(entryField_);
  auto* go = new QPushButton(QStringLiteral("Go"), goBar);
  go->setObjectName(QStringLiteral("go"));
  fields->addWidget(go);
  fields->addStretch(1);
  rows->addLayout(fields);
  // What is wrong with the text, under the fields on a line of its own.
  goToMessage_ = new TStatusLines(1, goBar);
  goToMessage_->setObjectName(QStringLiteral("goToMessage"));
  goToMessage_->setStyleSheet(QStringLiteral("color: #b00000"));
  rows->addWidget(goToMessage_);
  // The lambda takes any arguments because clicked passes a bool and returnPressed passes nothing.
  const auto goTo = Guarded([this](auto&&...) { GoTo(rowField_->text(), entryField_->text()); });
  connect(go, &QPushButton::clicked, this, goTo);
  connect(rowField_, &QLineEdit::returnPressed, this, goTo);
  connect(entryField_, &QLineEdit::returnPressed, this, goTo);
  return goBar;
}

// The filter is installed on the application, so it sees the events of other windows and widgets
// too; returning false lets them go on as usual, and true swallows a key that has moved the view.
bool TExploreWindow::eventFilter(QObject* watched, QEvent* event) {
  // A key pressed anywhere in this window, seen once (on its way to the
  // focus widget), moves the view unless a text field is being edited;
  // the picture itself takes its keys as they come.
  if (event->type() != QEvent::KeyPress || !isActiveWindow()) return false;
  QWidget* focus = QApplication::focusWidget();
  // Qt passes a key that the focus widget ignores on to its parents, and the filter sees each of
  // these deliveries. Taking only the one to the focus widget keeps one press from moving the view
  // several times.
  if (focus == nullptr || focus == canvas_ || watched != focus || focus->window() != this) return false;
  // A spin box is tested besides the line edit, because it is the focus widget itself while the
  // text inside it is being edited.
  if (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QAbstractSpinBox*>(focus) != nullptr ||
      qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr) {
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // Combinations with Ctrl, Alt or Meta are left to shortcuts and menus. Shift is not in the mask,
  // so a shifted key still goes to the view, by its key code alone.
  if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
  return canvas_->ViewKey(key->key());
}

// Defined here, where the job types are complete, as deleting through the unique pointers that
// hold them requires.
TExploreWindow::~TExploreWindow() = default;

// Makes the controls first, with their starting values, and connects their change signals after
// that, so that nothing calls SettingsChanged while the panel is half built. The prime list is
// left empty for UpdatePrimes to fill.
QWidget* TExploreWindow::BuildPanel() {
  auto* scroll = new QScrollArea(this);
  auto* panel = new QWidget(scroll);
  auto* form = new QFormLayout(panel);
  const auto spin = [panel](int lo, int hi, int value, const char* name) {
    auto* s = new QSpinBox(panel);
    // The range comes before the value: a new spin box ends at 99 and would cut a value such as
    // 1920 down to that.
    s->setRange(lo, hi);
    s->setValue(value);
    s->setObjectName(QString::fromLatin1(name));
    return s;
  };
  modulus_ = spin(kMinModulus, kMaxModulus, kDefaultModulus, "modulus");
  K_ = spin(INT32_MIN, INT32_MAX, kDefaultK, "K");
  L_ = spin(INT32_MIN, INT32_MAX, kDefaultL, "L");
  M_ = spin(INT32_MIN, INT32_MAX, kDefaultM, "M");
  form->addRow(QStringLiteral("Modulus"), modulus_);
  form->addRow(QStringLiteral("K"), K_);
  form->addRow(QStringLiteral("L"), L_);
  form->addRow(QStringLiteral("M"), M_);
  lockOnes_ = new QCheckBox(QStringLiteral("Lock Ones"), panel);
  form->addRow(lockOnes_);
  coloring_ = new QComboBox(panel);
  coloring_->setObjectName(QStringLiteral("coloring"));
  AddColoringChoices(*coloring_);
  form->addRow(QStringLiteral("Colour"), coloring_);
  prime_ = new QComboBox(panel);
  prime_->setObjectName(QStringLiteral("prime"));
  form->addRow(QStringLiteral("Prime p"), prime_);
  blackZero_ = new QCheckBox(QStringLiteral("Color 0 = Black"), panel);
  blackZero_->setChecked(true);
  form->addRow(blackZero_);
  auto* shuffle = new QPushButton(QStringLiteral("Shuffle"), panel);
  palette_ = new QComboBox(panel);
  palette_->setObjectName(QStringLiteral("palette"));
  palette_->setPlaceholderText(QStringLiteral("own colours"));
  // The order of the list matters: Shuffle and the fallbacks in SetPalette and OpenLocation take
  // index 0 for the random palette.
  for (const TNamedPalette& p : NamedPalettes()) {
    const QString name = QString::fromLatin1(p.Name.data(), static_cast<qsizetype>(p.Name.size()));
    // The name is stored as the item's data as well as its text, since SettingsChanged reads the
    // data and the lookups go through findData.
    palette_->addItem(name, name);
    palette_->setItemData(palette_->count() - 1,
                          QString::fromUtf8(p.Description.data(), static_cast<qsizetype>(p.Description.size())),
                          Qt::ToolTipRole);
  }
  // Shuffle, the palette list and its files share a row, so the panel still fits the window.
  auto* paletteFiles = new QToolButton(panel);
  paletteFiles->setObjectName(QStringLiteral("paletteFiles"));
  paletteFiles->setText(QStringLiteral("..."));
  paletteFiles->setPopupMode(QToolButton::InstantPopup);
  auto* paletteMenu = new QMenu(paletteFiles);
  QAction* loadPalette = paletteMenu->addAction(QStringLiteral("Load palette..."));
  QAction* savePalette = paletteMenu->addAction(QStringLiteral("Save palette..."));
  paletteFiles->setMenu(paletteMenu);
  auto* paletteRow = new QHBoxLayout;
  paletteRow->setContentsMargins(0, 0, 0, 0);
  paletteRow->addWidget(palette_, 1);
  paletteRow->addWidget(paletteFiles);
  form->addRow(shuffle, paletteRow);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  for (int i = 0; i < kSwatchCount; ++i) {
    auto* b = new QPushButton(QString::number(i), panel);
    b->setFixedSize(28, 22);
    b->setObjectName(QStringLiteral("swatch%1").arg(i));
    // Six swatches to a row: swatch 8 goes to row 1, column 2.
    grid->addWidget(b, i / 6, i % 6);
    swatches_.push_back(b);
    connect(b, &QPushButton::clicked, this, Guarded([this, i](auto&&...) {
              const QColor c = QColorDialog::getColor(ToQColor(colors_[static_cast<std::size_t>(i)]), this);
              // A cancelled dialog returns an invalid colour, and the palette then stays as it is.
              if (!c.isValid()) return;
              SetSwatchColor(i, FromQColor(c));
            }));
  }
  form->addRow(grid);
  homeRows_ = new QLineEdit(QStringLiteral("128"), panel);
  homeRows_->setObjectName(QStringLiteral("homeRows"));
  homeRows_->setToolTip(QStringLiteral("Home shows rows 0 ... this - 1"));
  form->addRow(QStringLiteral("Home rows"), homeRows_);
  saveWidth_ = spin(1, 16384, 1920, "saveWidth");
  saveHeight_ = spin(1, 16384, 1080, "saveHeight");
  form->addRow(QStringLiteral("Save width"), saveWidth_);
  form->addRow(QStringLiteral("Save height"), saveHeight_);
  saveFit_ = new QCheckBox(QStringLiteral("Fit the view's region"), panel);
  saveFit_->setObjectName(QStringLiteral("saveFit"));
  saveFit_->setToolTip(QStringLiteral("Off: the same middle and scale, more or less around it.\n"
                                      "On: the same middle, scaled so that all the view shows fits."));
  form->addRow(saveFit_);
  auto* save = new QPushButton(QStringLiteral("Save view..."), panel);
  saveButton_ = save;
  saveStatus_ = new QLabel(panel);
  saveStatus_->setObjectName(QStringLiteral("saveStatus"));
  saveStatus_->setWordWrap(true);
  saveStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* copy = new QPushButton(QStringLiteral("Copy location"), panel);
  form->addRow(save);
  form->addRow(saveStatus_);
  form->addRow(copy);
  note_ = new QLabel(panel);
  note_->setWordWrap(true);
  note_->setObjectName(QStringLiteral("note"));
  form->addRow(note_);

  // Signals raised while code sets the controls are ignored here; that code calls SettingsChanged
  // itself when all of them are set.
  const auto changed = Guarded([this](auto&&...) {
    if (!updating_) SettingsChanged();
  });
  // A number typed into a field takes effect when typing pauses or on
  // Return, not at every keystroke (9, 99, 997 on the way to 9973 would each
  // start a picture); the primes follow the modulus before the settings read them.
  typingPause_ = new QTimer(this);
  typingPause_->setSingleShot(true);
  typingPause_->setInterval(kTypingPauseMs);
  connect(typingPause_, &QTimer::timeout, this, Guarded([this](auto&&...) { CommitTyping(); }));
  for (QSpinBox* s : {modulus_, K_, L_, M_}) {
    // Without keyboard tracking the box holds valueChanged back until Return, loss of focus or
    // interpretText, which is what CommitTyping calls.
    s->setKeyboardTracking(false);
    if (auto* edit = s->findChild<QLineEdit*>()) {
      // Each keystroke starts the single-shot timer again, so 9973 typed without a pause is
      // committed once. textEdited comes from the user's edits only, not from values set by code.
      connect(edit, &QLineEdit::textEdited, typingPause_, qOverload<>(&QTimer::start));
    }
  }
  for (QSpinBox* s : {K_, L_, M_}) connect(s, &QSpinBox::valueChanged, this, changed);
  // The primes follow the modulus even while updating_ is raised, so that the list never belongs
  // to an earlier modulus; only the new picture is held back.
  connect(modulus_, &QSpinBox::valueChanged, this, Guarded([this](auto&&...) {
            UpdatePrimes();
            if (!updating_) SettingsChanged();
          }));
  connect(lockOnes_, &QCheckBox::toggled, this, changed);
  connect(coloring_, &QComboBox::currentIndexChanged, this, changed);
  connect(prime_, &QComboBox::currentIndexChanged, this, changed);
  connect(blackZero_, &QCheckBox::toggled, this, changed);
  connect(shuffle, &QPushButton::clicked, this, Guarded([this](auto&&...) { Shuffle(); }));
  // When this runs the list already shows the new choice, so Palette() alone would describe the
  // wrong state. What was shown before is put together from paletteShown_ and, for own colours,
  // colors_, and recorded before SettingsChanged overwrites both.
  connect(palette_, &QComboBox::currentIndexChanged, this, Guarded([this](auto&&...) {
            if (updating_) return;
            TPaletteState before = Palette();
            before.Palette = paletteShown_;
            if (ownColors_) before.Colors = colors_;
            paletteTools_->Record(before);
            // With the flag down, SettingsChanged makes the colours anew from the palette chosen
            // in the list.
            ownColors_ = false;
            SettingsChanged();
          }));
  connect(loadPalette, &QAction::triggered, this, Guarded([this](auto&&...) {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load palette"), QString(),
                                                              QStringLiteral("Palettes (*.gpl *.map);;All files (*)"));
            QString error;
            if (!path.isEmpty() && !LoadPalette(path, error)) {
              QMessageBox::warning(this, QStringLiteral("Palette not loaded"), error);
            }
          }));
  connect(savePalette, &QAction::triggered, this, Guarded([this](auto&&...) {
            QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save palette"), QString(),
                                                        QStringLiteral("GIMP palettes (*.gpl)"));
            if (path.isEmpty()) return;
            // Only a name without a suffix gets one: "sunset" becomes "sunset.gpl", while
            // "sunset.map" is kept.
            if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".gpl");
            QString error;
            if (!SavePalette(path, error)) QMessageBox::warning(this, QStringLiteral("Palette not saved"), error);
          }));
  // Text that is not a plain number of at least 1, a relative step such as "+5" included, leaves
  // the canvas's home rows as they were. The cap is kMaxRow + 1 because the rows are counted from
  // 0: rows 0 ... kMaxRow are that many.
  connect(homeRows_, &QLineEdit::editingFinished, this, [this] {
    const TNumberText t = ParseNumberText(homeRows_->text().toStdString());
    if (t.Ok && !t.Relative && t.Value >= 1) canvas_->SetHomeRows(std::min<std::uint64_t>(t.Value, TExploreView::kMaxRow + 1));
  });
  connect(save, &QPushButton::clicked, this, Guarded([this](auto&&...) { SaveViewAsked(); }));
  connect(copy, &QPushButton::clicked, this, Guarded([this](auto&&...) { CopyLocation(); }));
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  // Taken after all rows are in the form, because the size hint depends on them. The panel then
  // scrolls up and down without its width changing.
  scroll->setFixedWidth(panel->sizeHint().width() + 24);
  return scroll;
}

// Fills the prime list with the factors of the modulus and keeps the chosen prime where it still
// divides: with 3 chosen, going from modulus 6 to 12 keeps 3, while going to 10 takes the first
// entry. A modulus without prime factors leaves the list empty, which SettingsChanged allows for.
void TExploreWindow::UpdatePrimes() {
  // The flag is put back to what it was instead of being lowered, since this also runs inside
  // OpenLocation, where it must stay raised after the modulus is set.
  const bool was = updating_;
  updating_ = true;
  const QString current = prime_->currentText();
  prime_->clear();
  for (const std::uint32_t p : PrimeFactors(static_cast<std::uint32_t>(modulus_->value()))) {
    prime_->addItem(QString::number(p), p);
  }
  const int at = prime_->findText(current);
  prime_->setCurrentIndex(at >= 0 ? at : 0);
  updating_ = was;
}

// Turns half-typed numbers into values at once. A changed value emits valueChanged, which runs
// SettingsChanged before this returns, so that callers such as CopyLocation and SaveView then read
// settings that include it.
void TExploreWindow::CommitTyping() {
  // Called before the pause is over, this must also stop the timer, or the same text would be
  // committed a second time.
  typingPause_->stop();
  for (QSpinBox* s : {modulus_, K_, L_, M_}) {
    // Text on its way to a number ("-", "") is left to the typing.
    if (s->hasAcceptableInput()) s->interpretText();
  }
}

// Works in an order the steps depend on: the colouring, prime, drawing and palette decide the
// colours, the colours go into the legend, and the legend's size decides which hidden indices
// remain. Everything is read from the controls and members afresh, so calling it again is harmless
// apart from the work.
void TExploreWindow::SettingsChanged() {
  const std::int32_t m = modulus_->value();
  TExploreSettings s;
  TPictureRecipe& r = s.Recipe;
  r.Rule = {K_->value(), L_->value(), M_->value(), m};
  r.LockOnes = lockOnes_->isChecked();
  // A colouring by arithmetic the rule cannot take stays chosen, disabled,
  // and the picture is divisible only, the note saying why.
  EnableColoringChoices(*coloring_, r.Rule, r.LockOnes);
  QString refusal;
  r.Coloring = ChosenColoring(*coloring_, r.Rule, r.LockOnes, refusal);
  // With no primes in the list the 2 is only a filler: the next line turns a colouring by
  // valuation into divisibility, so no exponent of it is painted.
  r.Prime = prime_->count() > 0 ? prime_->currentData().toUInt() : 2;
  if (r.Coloring == TColoring::Valuation && prime_->count() == 0) r.Coloring = TColoring::Divisibility;
  r.Drawing = drawing_;
  r.BlackZero = blackZero_->isChecked();
  // The palette chosen, made as corvana-render makes it (RecipeColors), over the colours this colouring uses.
  const QString palette = palette_->currentData().toString();
  // The recipe names the random palette by an empty name, as TPaletteState does; the list has an
  // entry of its own for it.
  r.Palette = palette == QLatin1String(kRandomPalette.data(), kRandomPalette.size()) ? std::string()
                                                                                       : palette.toStdString();
  r.OwnColors = ownColors_;
  // Own colours are kept as they stand. All others are computed from the recipe, so every field
  // that decides them has to be set above this line.
  if (!ownColors_) colors_ = RecipeColors(r);
  // The table needs a colour for each residue up to the modulus less one, and at least
  // kSwatchCount because UpdateSwatches reads that many without checking. A loaded palette of 3
  // colours with modulus 7 is therefore filled up with black.
  if (colors_.size() < static_cast<std::size_t>(std::max(m, kSwatchCount))) {
    colors_.resize(static_cast<std::size_t>(std::max(m, kSwatchCount)), clBlack);
  }
  // Done on colors_ itself and after the padding, so that the swatches, the legend and a saved
  // palette file show the same colour 0 as the picture.
  if (blackZero_->isChecked()) BlackenColorZero(colors_);
  // Own colours and a named palette exclude each other in the recipe. paletteShown_ is then empty
  // too, which the palette list's handler relies on when it records what was shown.
  if (ownColors_) r.Palette.clear();
  paletteShown_ = r.Palette;
  r.Colors = colors_;
  // Indices past the legend's entries (of another modulus or colouring) are dropped.
  const TColorLegend legend = ColorLegend(r);
  // With a legend of 7 entries, hidden indices 2 and 9 become 2 alone. The member itself is
  // changed, so 9 does not come back hidden when the modulus grows again.
  std::erase_if(hidden_, [&legend](std::uint32_t i) { return i >= legend.Size(); });
  r.Hidden = hidden_;
  legend_->Set(legend, hidden_);
  s.MaxRowByRow = maxRowByRow_;
  s.Samples = mixSamples_ ? kFrameSamples : 1;
  // The flag holds for one call. It is raised by callers that changed nothing but colours or
  // hidden entries, and lowered here at once, or a later change of the modulus would also be sent
  // as a mere recolouring.
  if (recolorOnly_) {
    recolorOnly_ = false;
    canvas_->Recolor(s);
  } else {
    canvas_->SetSettings(s);
  }
  // Has to follow the call to the canvas, because the swatches read the colouring from the
  // canvas's settings.
  UpdateSwatches();
  const bool direct = HasClosedForm(r.Rule, r.LockOnes);
  QString note = direct ? QString()
                        : QStringLiteral("This rule has no closed form: rows are computed one after another on every "
                                         "core, down to row %1.")
                              .arg(std::min(maxRowByRow_, TViewPainter::kMaxRowByRow));
  // The refusal is put first and the remark on row by row computing after it, since both can hold
  // for the same rule.
  if (!refusal.isEmpty()) {
    note = QStringLiteral("Not coloured as chosen: %1; drawn divisible only.%2")
               .arg(refusal, note.isEmpty() ? QString() : QStringLiteral(" ") + note);
  }
  note_->setText(note);
}

void TExploreWindow::SetMixSamples(bool on) {
  mixSamples_ = on;
  SettingsChanged();
}

void TExploreWindow::SetMaxRowByRow(std::uint64_t row) {
  // A limit of 0 is raised to 1.
  maxRowByRow_ = std::max<std::uint64_t>(row, 1);
  SettingsChanged();
}

// Reads kSwatchCount colours without a check, which holds because SettingsChanged has filled
// colors_ up to at least that size before it calls this.
void TExploreWindow::UpdateSwatches() {
  // By valuation swatch e shows the colour exponent e is painted in, each its own.
  const std::vector<TColor> shown = canvas_->Settings().Recipe.Coloring == TColoring::Valuation
                                        ? DistinctColors(colors_, kSwatchCount)
                                        : colors_;
  for (int i = 0; i < kSwatchCount; ++i) {
    const TColor c = shown[static_cast<std::size_t>(i)];
    const TColor caption = ParityCaptionColor(c);
    swatches_[static_cast<std::size_t>(i)]->setStyleSheet(
        QStringLiteral("background: %1; color: %2").arg(ToQColor(c).name(), ToQColor(caption).name()));
  }
}

void TExploreWindow::Shuffle() {
  // Comes before any member changes, while the window still has the palette that is about to be
  // replaced.
  paletteTools_->Record();
  // The palette of the main window's next "Draw It" with this modulus.
  ++drawing_;
  ownColors_ = false;
  const bool was = updating_;
  // Without the flag, the list's own handler would record the palette again and start a picture
  // before the one below.
  updating_ = true;
  palette_->setCurrentIndex(0);  // "random"
  updating_ = was;
  SettingsChanged();
}

// Describes the palette so that SetPalette can restore it: colours are filled in only for own
// colours, and otherwise the list's name, with an empty name for random. The drawing number is
// part of it because the recipe's colours are made with it.
TPaletteState TExploreWindow::Palette() const {
  TPaletteState p;
  p.Drawing = drawing_;
  p.BlackZero = blackZero_->isChecked();
  if (ownColors_) {
    p.Colors = colors_;
  } else {
    const QString listed = palette_->currentData().toString();
    if (listed != QLatin1String(kRandomPalette.data(), kRandomPalette.size())) p.Palette = listed.toStdString();
  }
  return p;
}

// The inverse of Palette(): colours present mean own colours, an empty name means random. It
// records nothing, so restoring a state adds no step of its own.
void TExploreWindow::SetPalette(const TPaletteState& palette) {
  drawing_ = palette.Drawing;
  ownColors_ = !palette.Colors.empty();
  if (ownColors_) colors_ = palette.Colors;
  const bool was = updating_;
  updating_ = true;
  blackZero_->setChecked(palette.BlackZero);
  if (ownColors_) {
    ShowOwnColorsInList();
  } else {
    const QString name = palette.Palette.empty() ? QString::fromLatin1(kRandomPalette.data(), kRandomPalette.size())
                                                 : QString::fromStdString(palette.Palette);
    // findData returns -1 for a name the list does not have, and the maximum turns that into index
    // 0, the random palette.
    palette_->setCurrentIndex(std::max(palette_->findData(name), 0));
  }
  updating_ = was;
  // Makes SettingsChanged call the canvas's Recolor in place of SetSettings.
  recolorOnly_ = true;
  SettingsChanged();
}

// One changed swatch makes the whole table the user's own: the colours last computed stay, with
// this one replaced, and are no longer derived from the list. An index outside the table is
// ignored and nothing is recorded for it.
void TExploreWindow::SetSwatchColor(int index, TColor color) {
  if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return;
  paletteTools_->Record();
  colors_[static_cast<std::size_t>(index)] = color;
  ownColors_ = true;
  ShowOwnColorsInList();
  recolorOnly_ = true;
  SettingsChanged();
}

// Turns only the colours the legend uses, leaving out colour 0 while it is kept black. A legend of
// 5 entries with black zero gives first 1 and count 4, so entries 1 to 4 move.
void TExploreWindow::CycleColors(int steps) {
  const TColorLegend legend = ColorLegend(canvas_->Settings().Recipe);
  const std::size_t first = blackZero_->isChecked() ? 1 : 0;
  // The comparison keeps the unsigned difference from wrapping round when the legend is empty, and
  // gives a count of 0 instead.
  const std::size_t count = legend.Size() > first ? legend.Size() - first : 0;
  colors_ = CycledColors(colors_, first, count, steps);
  ownColors_ = true;
  ShowOwnColorsInList();
  recolorOnly_ = true;
  SettingsChanged();
}

// Sorts the indices and drops duplicates, so {5, 2, 5} becomes {2, 5}. The search in ToggleHidden
// needs this order.
void TExploreWindow::SetHidden(std::vector<std::uint32_t> hidden) {
  std::sort(hidden.begin(), hidden.end());
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
  hidden_ = std::move(hidden);
  recolorOnly_ = true;
  SettingsChanged();
}

// lower_bound finds either the index itself, which is then removed, or the place that keeps the
// order, where it goes in. From {2, 5}, toggling 5 gives {2} and toggling 3 gives {2, 3, 5}. The
// work is done on a copy, which SetHidden then takes over.
void TExploreWindow::ToggleHidden(std::uint32_t index) {
  std::vector<std::uint32_t> hidden = hidden_;
  const auto at = std::lower_bound(hidden.begin(), hidden.end(), index);
  if (at != hidden.end() && *at == index) {
    hidden.erase(at);
  } else {
    hidden.insert(at, index);
  }
  SetHidden(std::move(hidden));
}

// The flag is essential here: otherwise the list's handler would take the change for the user's
// choice, clear ownColors_ and replace the very colours being shown.
void TExploreWindow::ShowOwnColorsInList() {
  const bool was = updating_;
  updating_ = true;
  palette_->setCurrentIndex(-1);  // the placeholder, "own colours"
  updating_ = was;
}

// A name that is not in the list changes nothing, whereas the overload for a whole state falls
// back to random. The drawing number stays as it is.
void TExploreWindow::SetPalette(const QString& name) {
  const int at = palette_->findData(name);
  if (at < 0) return;
  const bool was = updating_;
  updating_ = true;
  palette_->setCurrentIndex(at);
  updating_ = was;
  ownColors_ = false;
  SettingsChanged();
}

// The file is read completely before SetColors is called, so a file that cannot be read leaves the
// palette untouched and only fills in the error. encodeName gives the path in the bytes the file
// system uses.
bool TExploreWindow::LoadPalette(const QString& path, QString& error) {
  try {
    SetColors(ReadPaletteFile(std::filesystem::path(QFile::encodeName(path).toStdString())));
  } catch (const TPaletteFileError& e) {
    error = QString::fromStdString(e.what());
    return false;
  }
  return true;
}

// Writes the whole of colors_ as it now stands, with the black padding and a blackened colour 0,
// and not just the entries of the legend.
bool TExploreWindow::SavePalette(const QString& path, QString& error) const {
  try {
    WritePaletteFile(std::filesystem::path(QFile::encodeName(path).toStdString()), colors_);
  } catch (const TPaletteFileError& e) {
    error = QString::fromStdString(e.what());
    return false;
  }
  return true;
}

// The number of colours need not match the modulus, as SettingsChanged fills up a short table.
void TExploreWindow::SetColors(const std::vector<TColor>& colors) {
  colors_ = colors;
  ownColors_ = true;
  ShowOwnColorsInList();
  SettingsChanged();
}

// Goes from the pixel to the row, then to the entry within that row, and stops with a text of its
// own where either does not exist. The rest is added in order of length of interest, from the
// value through the exponents to the digits.
QString TExploreWindow::CellText(int x, int y) const {
  const TTriangleView view = canvas_->View().View();
  if (x < 0 || y < 0 || x >= view.Width() || y >= view.Height()) return {};
  std::uint64_t n = 0, k = 0;
  if (!view.RowAt(y, n)) return QStringLiteral("below row 10^18");
  if (!view.EntryAt(x, n, k)) return QStringLiteral("row %1, beside the triangle").arg(Number(n));
  const TExploreSettings& s = canvas_->Settings();
  QString text = QStringLiteral("row %1, entry %2").arg(Number(n), Number(k));
  std::int32_t value = 0;
  // kNoCell is stored for pixels without a cell, so a successful read alone does not mean there is
  // a value.
  bool haveValue = canvas_->PixelValue(x, y, value) && value != TExploreImage::kNoCell;
  const TRowRule& rule = s.Recipe.Rule;
  // Where the picture has no value for the pixel, a rule with a closed form still gives one from n
  // and k directly. For other rules the text says that it was not computed.
  if (!haveValue) {
    if (const std::optional<std::int32_t> direct = ClosedFormValue(rule, s.Recipe.LockOnes, n, k)) {
      value = *direct;
      haveValue = true;
    }
  }
  text += haveValue ? QStringLiteral(": value %1").arg(value) : QStringLiteral(": value not computed");
  const bool binomial = BinomialRule(rule, s.Recipe.LockOnes);
  const std::vector<std::uint32_t> primes = PrimeFactors(static_cast<std::uint32_t>(s.Recipe.Rule.Modulus));
  for (const std::uint32_t p : primes) {
    // For binomials the exponent of p in C(n, k) is the number of carries when k and n - k are
    // added in base p (Kummer), so it is known even where the residue is 0. C(4, 2) = 6 shows it:
    // 2 + 2 carries once in base 2 and once in base 3. For other rules only the residue's own
    // exponent can be given, and a residue of 0 has none.
    if (binomial) {
      text += QStringLiteral(" | v%1(C) = %2").arg(p).arg(KummerCarries(n, k, p));
    } else if (haveValue && value > 0) {
      text += QStringLiteral(" | v%1(value) = %2").arg(p).arg(Valuation(static_cast<std::uint64_t>(value), p));
    }
  }
  if (binomial && !primes.empty()) {
    text += QStringLiteral(" | ") +
            QString::fromStdString(RowCountsText(n, static_cast<std::uint32_t>(s.Recipe.Rule.Modulus)));
  }
  // The digits last: the longest part, on lines of their own in the status bar.
  if (!primes.empty()) {
    const std::uint32_t p = s.Recipe.Prime;
    text += QStringLiteral(" | base %1: n = %2, k = %3")
                .arg(p)
                .arg(QString::fromStdString(BaseDigits(n, p)), QString::fromStdString(BaseDigits(k, p)));
  }
  return text;
}

void TExploreWindow::UpdateViewStatus() {
  const TExploreView& v = canvas_->View();
  // Cells not square (a location's): rows down a pixel and cells across it.
  const QString scale = v.SquareCells() ? QStringLiteral("%1 cells/pixel").arg(Ratio(v.Scale()))
                                        : QStringLiteral("%1 rows/pixel down, %2 cells/pixel across")
                                              .arg(Ratio(v.Scale()), Ratio(TRatio::Of(v.UScale().Num, 2 * v.UScale().Den)));
  QString text = QStringLiteral("%1, rows %2 - %3")
                     .arg(scale, Number(v.TopRow()), Number(v.View().LastCoveredRow()));
  const TFrame* frame = canvas_->LastFrame();
  // The last frame may belong to an earlier view or settings. Its share and time are shown only
  // while it is current, and until then the text says that the picture is being drawn.
  if (frame != nullptr && canvas_->FrameCurrent()) {
    // The share comes a moment after the picture, counted as --stats counts the region.
    if (frame->Share && frame->Share->Cells > 0) {
      text += QStringLiteral(" | ") + QString::fromStdString(NonZeroShareText(*frame->Share));
    }
    // How the final picture mixed its pixels: every cell counted by digits.
    if (frame->Final && frame->ExactDensity) text += QStringLiteral(" | exact density");
    text += QStringLiteral(" | %1 ms").arg(frame->Milliseconds, 0, 'f', 1);
    // Only a note that says something replaces the one SettingsChanged wrote; an empty one leaves
    // that standing.
    if (!frame->Note.empty()) note_->setText(QString::fromStdString(frame->Note));
  } else {
    text += QStringLiteral(" | drawing...");
  }
  viewStatus_->SetText(text);
}

void TExploreWindow::GoToError(const QString& text) { goToMessage_->SetText(text); }

// Checks both fields completely before the view moves, so a mistake in either leaves the picture
// where it was and only shows a message. False means that nothing was moved.
bool TExploreWindow::GoTo(const QString& rowText, const QString& entryText) {
  const TExploreView& v = canvas_->View();
  const TNumberText rowNumber = ParseNumberText(rowText.toStdString());
  const QString rowLimit = QStringLiteral("Row: rows go from 0 to 10^18");
  std::uint64_t n = 0;
  if (!rowNumber.Ok) {
    GoToError(rowNumber.TooLarge ? rowLimit : QStringLiteral("Row: %1").arg(QString::fromStdString(rowNumber.Error)));
    return false;
  }
  // A relative number is a step from the view's middle row: "+5000" with the middle at row 1000
  // goes to row 6000. A step that cannot be applied and a row past kMaxRow get the same message.
  if (!rowNumber.ApplyTo(v.CentreRow(), n) || n > TExploreView::kMaxRow) {
    GoToError(rowLimit);
    return false;
  }
  // A step in the entry goes from the view's middle entry when the row is a
  // step too, else from the middle of the row typed.
  std::uint64_t k = n / 2;
  if (!entryText.trimmed().isEmpty()) {
    const TNumberText entryNumber = ParseNumberText(entryText.toStdString());
    const QString entryLimit = QStringLiteral("Entry: row %1 has entries 0 to %1").arg(Number(n));
    if (!entryNumber.Ok) {
      GoToError(entryNumber.TooLarge ? entryLimit
                                     : QStringLiteral("Entry: %1").arg(QString::fromStdString(entryNumber.Error)));
      return false;
    }
    // Row "100" with entry "+3" gives entry 53, counted from the middle of row 100. With a row
    // that is itself a step, the same "+3" counts from the entry now in the middle of the view.
    // Entries past n are refused, as row n ends there.
    if (!entryNumber.ApplyTo(rowNumber.Relative ? v.CentreEntry() : n / 2, k) || k > n) {
      GoToError(entryLimit);
      return false;
    }
  }
  GoToError({});
  // Moving a copy of the present view keeps its scales, since CentreOn changes only the place.
  TExploreView next = v;
  next.CentreOn(n, k);
  canvas_->SetView(next);
  // The keys go to the picture again.
  canvas_->setFocus(Qt::OtherFocusReason);
  return true;
}

// Describes what the canvas has been given and not what the controls say, so a number still being
// typed is missing from it until CommitTyping has run.
TViewLocation TExploreWindow::Location() const {
  TViewLocation l;
  l.Recipe = canvas_->Settings().Recipe;
  // The text carries neither the colours (but the user's own) nor a prime that does not colour.
  if (!l.Recipe.OwnColors) l.Recipe.Colors.clear();
  if (l.Recipe.Coloring != TColoring::Valuation) l.Recipe.Prime = TPictureRecipe::kNoPrime;
  l.View = canvas_->View().View();
  return l;
}

QString TExploreWindow::CopyLocation() {
  CommitTyping();
  const QString text = LocationText();
  QApplication::clipboard()->setText(text);
  return text;
}

// Unlike CopyLocation this does not commit typed numbers, and it leaves the clipboard alone.
QString TExploreWindow::LocationText() const { return QString::fromStdString(FormatLocation(Location())); }

std::optional<std::vector<TColor>> TExploreWindow::OwnColors() const {
  if (!ownColors_) return std::nullopt;
  return colors_;
}

QAction* TExploreWindow::AddBookmarkAction() const { return bookmarks_->AddAction(); }
QAction* TExploreWindow::BookmarksAction() const { return bookmarks_->ListAction(); }
QAction* TExploreWindow::PasteLocationAction() const { return locationInput_->PasteAction(); }

// Parses the whole text before touching a control, so a location that cannot be read leaves the
// window as it was. The settings are applied first, in one go, and the view after them.
bool TExploreWindow::OpenLocation(const QString& text, QString& error) {
  TViewLocation l;
  try {
    l = ParseLocation(text.trimmed().toStdString());
  } catch (const TViewError& e) {
    error = QString::fromUtf8(e.what());
    return false;
  }
  // Held over all the controls below; without it each of them would start a picture with a mixture
  // of old and new settings.
  updating_ = true;
  const TPictureRecipe& r = l.Recipe;
  modulus_->setValue(r.Rule.Modulus);
  K_->setValue(r.Rule.K);
  L_->setValue(r.Rule.L);
  M_->setValue(r.Rule.M);
  lockOnes_->setChecked(r.LockOnes);
  // Depends on the list having its colourings in the order of TColoring's values.
  coloring_->setCurrentIndex(static_cast<int>(r.Coloring));
  blackZero_->setChecked(r.BlackZero);
  drawing_ = r.Drawing;
  // A palette the list does not have, or an empty name, selects index 0, the random one.
  palette_->setCurrentIndex(std::max(palette_->findData(QString::fromStdString(r.Palette)), 0));
  ownColors_ = r.OwnColors;
  if (r.OwnColors) {
    colors_ = r.Colors;
    ShowOwnColorsInList();
  }
  hidden_ = r.Hidden;
  updating_ = false;
  // The prime can be chosen only from a list that belongs to the new modulus, so the list is made
  // before the lines that select it.
  UpdatePrimes();
  // Location gives the prime only for a colouring by valuation; for the others the entry
  // UpdatePrimes left selected stays.
  if (r.Coloring == TColoring::Valuation) {
    const bool was = updating_;
    updating_ = true;
    prime_->setCurrentIndex(prime_->findData(r.Prime));
    updating_ = was;
  }
  SettingsChanged();
  // The location's view, with its scales down and across as given; in a
  // canvas of another size, its middle at the middle of the canvas.
  const TTriangleView& from = l.View;
  const TExploreView place = TExploreView::Of(from);
  const QSize pixels = canvas_->PictureSize();
  TExploreView fitted = place;
  // With equal sizes the view is used exactly as given, with its parts of a row and half cell.
  // Otherwise the scales are kept and the canvas shows more or less around the same middle.
  if (pixels.width() != from.Width() || pixels.height() != from.Height()) {
    fitted = TExploreView::Of(SavedView(place, pixels.width(), pixels.height(), TSaveFraming::SameScale));
  }
  canvas_->SetView(fitted);
  return true;
}

// A non-empty saveJob_ is what marks a save under way. True tells the caller to stop, with the
// reason already shown; recording a flight asks this as well.
bool TExploreWindow::SaveRefused() {
  if (!saveJob_) return false;
  saveStatus_->setText(QStringLiteral("Not saved: %1 is being saved; wait for it or cancel it first")
                           .arg(QFile::decodeName(QByteArray::fromStdString(saveJob_->Request().Path.string()))));
  return true;
}

// Starts the save and returns; true means that it is under way, not that the file is written. The
// result arrives in SaveEnded.
bool TExploreWindow::SaveView(const QString& path, int width, int height, TSaveFraming framing) {
  if (SaveRefused()) return false;
  CommitTyping();  // a number still being typed belongs to the picture asked for
  TViewLocation l = Location();
  // The location's view is replaced by that of the picture to be saved, so that the text stored in
  // the file names what the file shows and not what is on the screen.
  l.View = SavedView(canvas_->View(), width, height, framing);
  TViewSaveRequest request;
  request.Path = std::filesystem::path(QFile::encodeName(path).toStdString());
  request.View = l.View;
  request.Settings = canvas_->Settings();
  // The location has to stay the first text: SaveEnded takes the front one for the clipboard.
  request.Texts = {{"Corvana location", FormatLocation(l)},
                   {"Corvana colors", FormatColorTable(request.Settings.Recipe.Colors)}};
  if (saveLegend_) request.Overlay = SaveLegendOverlay(ColorLegend(request.Settings.Recipe), hidden_);
  saveJob_ = std::make_unique<TSaveJob>(std::move(request));
  const QString name = QFileInfo(path).fileName();
  saveStatus_->setText(QStringLiteral("Saving %1 ...").arg(name));
  // The button is only one way in, so SaveRefused guards the calls that do not come from it.
  saveButton_->setEnabled(false);
  saveProgress_ = new TSaveProgressDialog(*saveJob_, name, this);
  connect(saveJob_.get(), &TSaveJob::finished, this, [this] { SaveEnded(); });
  saveProgress_->show();
  return true;
}

void TExploreWindow::SaveEnded() {
  // Called from the job's own signal: it is deleted once that is over (a
  // child of the window until then, its thread at its end already).
  TSaveJob* job = saveJob_.release();
  job->setParent(this);
  job->deleteLater();
  saveButton_->setEnabled(true);
  if (saveProgress_ != nullptr) {
    saveProgress_->hide();
    saveProgress_->deleteLater();
    saveProgress_ = nullptr;
  }
  // The job is deleted only once control is back in the event loop, so the reference and the
  // request can be used to the end of this method.
  const TViewSaveOutcome& outcome = job->Outcome();
  const QString path = QFile::decodeName(QByteArray::fromStdString(job->Request().Path.string()));
  switch (outcome.State) {
    case TViewSaveOutcome::TState::Saved: {
      const TTriangleView& v = job->Request().View;
      saveStatus_->setText(QStringLiteral("Saved %1 (%2x%3); its location is on the clipboard")
                               .arg(path)
                               .arg(v.Width())
                               .arg(v.Height()));
      QApplication::clipboard()->setText(QString::fromStdString(job->Request().Texts.front().Text));
      break;
    }
    case TViewSaveOutcome::TState::Cancelled:
      saveStatus_->setText(QStringLiteral("Save of %1 cancelled: nothing was written").arg(path));
      break;
    case TViewSaveOutcome::TState::Failed: {
      const QString message = QString::fromStdString(outcome.Message);
      const QString reason = QString::fromStdString(outcome.Reason);
      saveStatus_->setText(QStringLiteral("Not saved: %1: %2").arg(message, reason));
      TApplication::ShowException(message, reason);
      break;
    }
  }
}

// The flight ends at the view now shown and starts either at the oldest view of the history or at
// Home, each fitted to the video's size. Asking for the oldest when the history has none gives
// Home instead.
TFlightRecordRequest TExploreWindow::FlightRequest(const QString& path, int width, int height, int frames, int fps,
                                                   int quality, bool fromOldest) const {
  TFlightRecordRequest r;
  r.Path = std::filesystem::path(QFile::encodeName(path).toStdString());
  r.Settings = canvas_->Settings();
  r.Frames = frames;
  r.Fps = fps;
  r.Quality = quality;
  r.To = FittedView(canvas_->View().View(), width, height);
  const std::optional<TExploreView> oldest = canvas_->History().Oldest();
  if (fromOldest && oldest) {
    r.From = FittedView(oldest->View(), width, height);
  } else if (canvas_->HomeRows() == kHomeFlightRows) {
    // corvana-render's "home" is the explorer's Home of 128 rows.
    r.From = HomeView(kHomeFlightRows, width, height);
    // Set only for a Home of kHomeFlightRows rows; for another number the start is just the fitted
    // view.
    r.FromHome = true;
  } else {
    r.From = FittedView(TExploreView::Whole(canvas_->HomeRows(), width, height).View(), width, height);
  }
  return r;
}

// Refuses while a picture is being saved or another flight is recorded. Otherwise it starts the
// job and returns true at once, and FlightEnded reports the result.
bool TExploreWindow::RecordFlight(TFlightRecordRequest request) {
  if (SaveRefused()) return false;
  if (flightJob_) {
    saveStatus_->setText(QStringLiteral("Not recorded: a flight is being recorded; wait for it or cancel it first"));
    return false;
  }
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(request.Path.string()))).fileName();
  flightJob_ = std::make_unique<TFlightJob>(std::move(request));
  saveStatus_->setText(QStringLiteral("Recording %1 ...").arg(name));
  flightProgress_ = new QProgressDialog(QStringLiteral("Recording %1").arg(name), QStringLiteral("Cancel"), 0,
                                        flightJob_->Request().Frames, this);
  flightProgress_->setObjectName(QStringLiteral("flightProgress"));
  flightProgress_->setWindowTitle(QStringLiteral("Record flight"));
  // By default the dialog would reset and hide itself on reaching its last step, before the job
  // has reported its end. It is left open and FlightEnded takes it away.
  flightProgress_->setAutoClose(false);
  flightProgress_->setAutoReset(false);
  // Shows the dialog without Qt's usual delay of some seconds.
  flightProgress_->setMinimumDuration(0);
  TFlightJob* job = flightJob_.get();
  // With the job as context the connection ends when the job is deleted, so the captured pointer
  // is not used after that.
  connect(flightProgress_, &QProgressDialog::canceled, job, [job] { job->Cancel(); });
  connect(job, &TFlightJob::progressed, flightProgress_, [this, name](int done, int frames) {
    flightProgress_->setValue(done);
    flightProgress_->setLabelText(QStringLiteral("Recording %1: frame %2 of %3").arg(name).arg(done).arg(frames));
  });
  connect(job, &TFlightJob::finished, this, [this] { FlightEnded(); });
  flightProgress_->show();
  return true;
}

// Takes the job out of flightJob_, so that a new flight can start, and leaves it as a child of the
// window until the event loop deletes it. The outcome and the request can be read until then.
void TExploreWindow::FlightEnded() {
  TFlightJob* job = flightJob_.release();
  job->setParent(this);
  job->deleteLater();
  if (flightProgress_ != nullptr) {
    flightProgress_->hide();
    flightProgress_->deleteLater();
    flightProgress_ = nullptr;
  }
  const TViewSaveOutcome& outcome = job->Outcome();
  const QString path = QFile::decodeName(QByteArray::fromStdString(job->Request().Path.string()));
  switch (outcome.State) {
    case TViewSaveOutcome::TState::Saved:
      saveStatus_->setText(QStringLiteral("Recorded %1 (%2 frames); the command that makes it again is on the clipboard")
                               .arg(path)
                               .arg(job->Request().Frames));
      QApplication::clipboard()->setText(QString::fromStdString(FlightCommand(job->Request())));
      break;
    case TViewSaveOutcome::TState::Cancelled:
      saveStatus_->setText(QStringLiteral("Recording of %1 cancelled: nothing was written").arg(path));
      break;
    case TViewSaveOutcome::TState::Failed: {
      const QString message = QString::fromStdString(outcome.Message);
      const QString reason = QString::fromStdString(outcome.Reason);
      saveStatus_->setText(QStringLiteral("Not recorded: %1: %2").arg(message, reason));
      TApplication::ShowException(message, reason);
      break;
    }
  }
}

// Refuses before asking anything, then commits typed numbers so that the flight is made with them.
// Cancelling either dialog ends it without a trace.
void TExploreWindow::RecordFlightAsked() {
  if (SaveRefused()) return;
  CommitTyping();
  TRecordFlightDialog dialog(*this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Record flight"), QStringLiteral("flight.mp4"),
                                                    QStringLiteral("Videos (*.mp4 *.webm *.mkv)"));
  if (path.isEmpty()) return;
  RecordFlight(FlightRequest(path, dialog.VideoWidth(), dialog.VideoHeight(), dialog.Frames(), dialog.Fps(),
                             dialog.Quality(), dialog.FromOldest()));
}

void TExploreWindow::SaveViewAsked() {
  if (SaveRefused()) return;  // before asking for a name
  // Qt's own dialog, which takes the box for the legend under its fields.
  QFileDialog dialog(this, QStringLiteral("Save view"), QStringLiteral("view.png"),
                     QStringLiteral("PNG pictures (*.png)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The native dialog has no Qt layout to which the box could be added.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* legend = new QCheckBox(QStringLiteral("Draw the legend in the picture"), &dialog);
  legend->setObjectName(QStringLiteral("saveLegend"));
  legend->setToolTip(QStringLiteral("Draw which colour is which residue or exponent in the top right corner"));
  legend->setAccessibleName(QStringLiteral("Legend in the picture"));
  legend->setChecked(saveLegend_);
  // Qt's dialog lays its fields out in a grid, and the box gets a new row across all its columns.
  // With any other layout the box is not placed, and its state remains the one set above.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(legend, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (dialog.exec() != QDialog::Accepted) return;
  // value(0) gives an empty string when nothing is selected, where indexing the list would not be
  // allowed.
  const QString path = dialog.selectedFiles().value(0);
  if (path.isEmpty()) return;
  // Stored before SaveView, which reads it, and kept for the next time the dialog opens. A
  // cancelled dialog does not change it.
  saveLegend_ = legend->isChecked();
  SaveView(path, saveWidth_->value(), saveHeight_->value(),
           saveFit_->isChecked() ? TSaveFraming::FitRegion : TSaveFraming::SameScale);
}
