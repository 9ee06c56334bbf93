// "Draw It": prepares the colour table, clears the area and paints the rows of
// the triangle one by one, handling the window's events between rows.

#include <QCheckBox>
#include <chrono>
#include <exception>
#include <cstdint>

#include "window/Unit1.h"
#include "palette/Random.h"
#include "platform/Label.h"
#include "platform/QtColor.h"
#include "platform/SpinEdit.h"
#include "picture/TriangleDrawing.h"

namespace {

// Marks a drawing as running for as long as the handler is on the stack, also
// when it is left by an exception.
class TRunningDrawing {
 public:
  explicit TRunningDrawing(bool& running) : running_(running) { running_ = true; }
  ~TRunningDrawing() { running_ = false; }
  TRunningDrawing(const TRunningDrawing&) = delete;
  TRunningDrawing& operator=(const TRunningDrawing&) = delete;

 private:
  bool& running_;
};

// Adds the time since the previous lap to a field of the profile, when there
// is one; costs a test per lap otherwise.
class TDrawClock {
 public:
  explicit TDrawClock(TDrawProfile* profile) : profile_(profile) {
    if (profile_ != nullptr) last_ = std::chrono::steady_clock::now();
  }
  void Lap(std::int64_t TDrawProfile::*field) {
    if (profile_ == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    profile_->*field += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
    last_ = now;
  }

 private:
  TDrawProfile* profile_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

void TForm1::DrawButtonClick(QObject* /*sender*/) {
  if (drawRunning_) {
    // A click during a drawing starts the picture afresh. The running drawing
    // restarts from its own loop rather than nesting a new drawing inside its
    // event pass, so that any number of restarts needs no more stack.
    restartRequested_ = true;
    return;
  }
  std::exception_ptr failure;
  {
    const TRunningDrawing running(drawRunning_);
    struct TEndOfDrawing {
      TForm1& form;
      ~TEndOfDrawing() {
        form.Drawing = false;
        form.Canvas.FlushRepaint(true);
      }
    } end{*this};
    try {
      do {
        restartRequested_ = false;
        PaintDrawing();
      } while (restartRequested_);
    } catch (...) {
      // Shown once the drawing is over, so that a close asked for meanwhile
      // still happens.
      failure = std::current_exception();
    }
  }
  if (closeRequested_) {
    // The window was closed during the drawing; it closes now that it is done.
    closeRequested_ = false;
    close();
  }
  if (failure) std::rethrow_exception(failure);
}

void TForm1::PaintDrawing() {
  Drawing = true;

  TDrawingSettings settings;
  settings.K = kspinedit->Value();
  settings.L = lspinedit->Value();
  settings.M = mspinedit->Value();

  Canvas.Clear(FromQColor(palette().color(QPalette::Button)));
  const TDrawingArea area{AreaLeft, AreaRight, AreaTop, AreaBottom};
  settings.Modulus = ModSpinEdit->Value();
  settings.Range = RangeSpinEdit->Value();
  TTriangleDrawing drawing(area, settings);
  drawing.RecordCells(&Cells);
  Canvas.FillRect(drawing.Layout().ClearRect(), clWhite);

  // The colour table: swatch colours, then random colours from 0 (Shuffle on
  // Draw) or from 24 up to the modulus, then black for 0 if asked.
  if (Colors.size() < static_cast<std::size_t>(settings.Modulus)) {
    Colors.resize(static_cast<std::size_t>(settings.Modulus), clBlack);
  }
  for (std::size_t i = 0; i < Swatches.size(); ++i) Colors[i] = Swatches[i]->Color();
  const int first = ShuffleCheckBox->isChecked() ? 0 : kSwatchCount;
  for (int u = first; u < settings.Modulus; ++u) {
    const auto index = static_cast<std::size_t>(u);
    Colors[index] = RandomColor();
    if (u < kSwatchCount) Swatches[index]->SetColor(Colors[index]);
  }
  if (Color0CheckBox->isChecked()) {
    Colors[0] = clBlack;
    Swatches[0]->SetColor(clBlack);
    Swatches[0]->SetFontColor(clWhite);
  }

  // The view is taken afresh for every row: a handler run between rows may
  // have made the image's pixels move.
  Canvas.Invalidate(drawing.PaintApex(Canvas.View(), Colors));
  TDrawProfile* const profile = DrawProfile;
  TDrawClock clock(profile);
  for (int n = 1; n < settings.Range; ++n) {
    ProcessMessagesBetweenRows(n, settings.Range);
    clock.Lap(&TDrawProfile::EventsNs);
    if (!Drawing || restartRequested_) return;
    drawing.ComputeRow(n, LockOnesCheckBox->isChecked());
    clock.Lap(&TDrawProfile::EngineNs);
    Canvas.Invalidate(drawing.PaintComputedRow(Canvas.View(), n, ColorMode(), Colors));
    clock.Lap(&TDrawProfile::PaintNs);
    if (profile != nullptr) ++profile->Rows;
  }
}
