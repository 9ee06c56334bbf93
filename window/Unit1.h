#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "files/TimeStamp.h"
#include "palette/Color.h"
#include "palette/ColorTable.h"
#include "picture/PictureLimits.h"
#include "picture/PictureRecipe.h"
#include "picture/CellMap.h"
#include "platform/Canvas.h"
#include "window/ExploreLaunch.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class TCSpinEdit;
class TColorDialog;
class TDirectoryListBox;
class TLabel;
class TTriangleDrawing;
class TWorkers;
class TStatusLine;
enum class TColorMode;
class TDrawTimer;

// The main window: every control, the picture, and the state the handlers
// share. Handlers read the controls when they need a value; nothing is cached.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSwatchCount = ::kSwatchCount;
  static constexpr int kInitialColorCount = 100;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, owned by the window.
  QLabel* Label1 = nullptr;
  QGroupBox* ModeBox = nullptr;
  QRadioButton* Divisible = nullptr;
  QRadioButton* Remainder = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* DrawButton = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  QPushButton* Button1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QCheckBox* LockOnesCheckBox = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  QFrame* ColorPanel = nullptr;
  QPushButton* ShuffleButton = nullptr;
  QCheckBox* ShuffleCheckBox = nullptr;
  QCheckBox* Color0CheckBox = nullptr;
  TCSpinEdit* ModSpinEdit = nullptr;
  TCSpinEdit* RangeSpinEdit = nullptr;
  TCSpinEdit* kspinedit = nullptr;
  TCSpinEdit* lspinedit = nullptr;
  TCSpinEdit* mspinedit = nullptr;

  bool Drawing = false;
  float AreaLeft = kWindowArea.Left;
  float AreaRight = kWindowArea.Right;
  float AreaTop = kWindowArea.Top;
  float AreaBottom = kWindowArea.Bottom;
  TColor LastColor = clBlack;
  // Colour of each cell value; grows to the modulus of a drawing, never shrinks.
  std::vector<TColor> Colors = std::vector<TColor>(kInitialColorCount, clBlack);
  std::array<TLabel*, kSwatchCount> Swatches{};

  // Below the drawing area: what the last save did, the progress of a
  // drawing, the cell under the pointer.
  TStatusLine* StatusLine = nullptr;
  static constexpr int kStatusTop = 522;
  static constexpr int kStatusHeight = 16;

  // The picture, in client coordinates.
  TCanvas Canvas;
  // Which cell of the triangle each pixel of the picture shows.
  TCellMap Cells;

  // What the status line says of the pixel at (x, y) of the picture: its
  // row, entry and value, or nothing outside the painted cells.
  QString CellReadout(int x, int y) const;
  // When set, drawings add up where their time goes (the benchmarks read it).
  TDrawTimer* DrawTimer = nullptr;

  // The local date and time that names a saved picture; tests fix it.
  std::function<double()> Clock = LocalTimeStamp;

  // Where a double click on the drawing finds the explorer; tests point it
  // elsewhere.
  std::function<TExplorerSearch()> ExplorerSearch = [] { return FindExplorer(); };

  // Shows the result of something the user asked for (a save, the start of
  // the explorer) at once, also over the cell readout, and keeps it there
  // for NoticeHoldMs or until the next result; then the line shows what the
  // pointer rests on again.
  void ShowNotice(const QString& text);
  static constexpr int kNoticeHoldMs = 4000;
  int NoticeHoldMs = kNoticeHoldMs;  // tests shorten it

  void DrawButtonClick(QObject* sender);
  void ShuffleButtonClick(QObject* sender);
  void ColorSelectMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Button1Click(QObject* sender);

  TColorMode ColorMode() const;
  // The recipe the controls and the colour table show now: the rule, Lock
  // Ones, the colour mode, "Color 0 = Black" and Colors.
  TPictureRecipe Recipe() const;

  // Paints what the running drawing has left waiting (its newest row), before
  // the picture is looked at or the colours change.
  void SettlePicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  void AdjustToOuterSize();
  void CreateSwatches();
  void EnterStartDirectory();
  void SetTabOrder();
  // Keys beyond the tab order: shortcuts, Return in the number fields, the
  // swatches under the arrow keys, names for screen readers.
  void SetUpKeyboard();
  // Moves the focus from swatch `from` by one step of an arrow key; true when
  // the key was one.
  bool MoveAmongSwatches(std::size_t from, int key);
  // Handles the events waiting between two rows of a drawing, before row n
  // of range rows is painted; shows the progress now and then.
  void ProcessMessagesBetweenRows(int n, int range);
  // After a click on "Draw It" has been handled: how the drawing ended.
  void ShowDrawingEnd();
  void ShowStatus(const QString& text);
  // Shows the cell under the pointer, or the last status where there is none;
  // while a notice is held, nothing.
  void ShowReadout();

  // One drawing from its first step to its last row, or until it is
  // stopped or asked to start again.
  void PaintDrawing();

  TTriangleDrawing* shownDrawing_ = nullptr;  // the drawing being painted, if any
  // Threads for rows computed row by row; started at the first drawing that needs them.
  std::unique_ptr<TWorkers> workers_;
  bool drawRunning_ = false;      // DrawButtonClick is on the stack
  bool restartRequested_ = false;  // "Draw It" was clicked during the drawing
  bool closeRequested_ = false;    // a close that waits for the drawing to end
  bool frameAdjusted_ = false;
  int progressRow_ = 0;    // the row a drawing was last about to paint
  int progressRange_ = 0;  // of how many
  QElapsedTimer sinceProgress_;
  QString status_;         // the last status, shown again when the pointer leaves the cells
  bool readoutShown_ = false;
  QPoint pointer_;              // where the pointer was last seen over the window
  bool pointerInside_ = false;  // and whether it is still there
  QTimer* noticeHold_ = nullptr;  // runs while a notice keeps the line
};

// The main window of the running program.
extern TForm1* Form1;
