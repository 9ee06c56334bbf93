#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "files/TimeStamp.h"
#include "palette/Color.h"
#include "palette/ColorTable.h"
#include "picture/PictureLimits.h"
#include "platform/Canvas.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TCSpinEdit;
class TColorDialog;
class TDirectoryListBox;
class TLabel;
class TTriangleDrawing;
class TWorkers;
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

  // The picture, in client coordinates.
  TCanvas Canvas;
  // When set, drawings add up where their time goes (the benchmarks read it).
  TDrawTimer* DrawTimer = nullptr;

  // The local date and time that names a saved picture; tests fix it.
  std::function<double()> Clock = LocalTimeStamp;

  void DrawButtonClick(QObject* sender);
  void ShuffleButtonClick(QObject* sender);
  void ColorSelectMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Button1Click(QObject* sender);

  TColorMode ColorMode() const;

  // Paints what the running drawing has left waiting (its newest row), before
  // the picture is looked at or the colours change.
  void SettlePicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  void AdjustToOuterSize();
  void CreateSwatches();
  void EnterStartDirectory();
  void SetTabOrder();
  // Handles the events waiting between two rows of a drawing.
  void ProcessMessagesBetweenRows();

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
};

// The main window of the running program.
extern TForm1* Form1;
