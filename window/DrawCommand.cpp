// "Draw It": prepares the colour table, clears the area and paints the rows of
// the triangle one by one, handling the window's events between rows.

#include <QCheckBox>
#include <exception>

#include "window/Unit1.h"
#include "palette/ColorTable.h"
#include "platform/QtColor.h"
#include "platform/SpinEdit.h"
#include "picture/DrawTimer.h"
#include "picture/SmallWork.h"
#include "picture/TriangleDrawing.h"
#include "window/SwatchLabels.h"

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

  // The rule is read once; Lock Ones, the colour mode and the colours are read
  // again for every row, as they may change while the drawing runs.
  const TDrawingSettings settings = TDrawingSettings::Of(Recipe().Rule, RangeSpinEdit->Value());

  Canvas.Clear(FromQColor(palette().color(QPalette::Button)));
  const TDrawingArea area{AreaLeft, AreaRight, AreaTop, AreaBottom};
  TTriangleDrawing drawing(area, settings, TRowSource::Best);
  // Small work is drawn on this thread alone, without starting or waking the
  // pool: small under either Lock Ones, it stays small whatever the check box
  // does while the drawing runs.
  const int width = static_cast<int>(AreaRight - AreaLeft);
  const int height = static_cast<int>(AreaBottom - AreaTop);
  const bool small = SmallDrawingWork(settings, false, width, height) && SmallDrawingWork(settings, true, width, height);
  drawing.UseWorkers(small ? nullptr : workers_.get());
  drawing.RecordCells(&Cells);
  Canvas.FillRect(drawing.Layout().ClearRect(), clWhite);

  TSwatchRow swatches = ReadSwatches(Swatches);
  DrawColorTable(Colors, swatches, settings.Modulus, ShuffleCheckBox->isChecked(), Color0CheckBox->isChecked(),
                 ProgramRandom());
  ShowSwatches(Swatches, swatches);

  // The view is taken afresh for every row: a handler run between rows may
  // have made the image's pixels move. Rows that later rows cover are painted
  // only if the picture is looked at while they are the newest
  // (SettlePicture); with rows read straight from n and k they are not even
  // computed.
  Canvas.Invalidate(drawing.PaintApex(Canvas.View(), Colors));
  struct TShown {
    TForm1& form;
    explicit TShown(TForm1& f, TTriangleDrawing& d) : form(f) { form.shownDrawing_ = &d; }
    ~TShown() { form.shownDrawing_ = nullptr; }
  } shown(*this, drawing);
  TDrawTimer* const timer = DrawTimer;
  StartTiming(timer);
  for (int n = 1; n < settings.Range; n = drawing.NextRow(n)) {
    ProcessMessagesBetweenRows(n, settings.Range);
    TimeLap(timer, TDrawPhase::Events);
    if (restartRequested_) return;
    if (!Drawing) {
      SettlePicture();
      return;
    }
    Canvas.Invalidate(drawing.Step(Canvas.View(), n, LockOnesCheckBox->isChecked(), ColorMode(), Colors));
    TimeLap(timer, TDrawPhase::Paint);
    TimeRowDone(timer);
  }
}

void TForm1::SettlePicture() {
  if (shownDrawing_ != nullptr) Canvas.Invalidate(shownDrawing_->Reveal(Canvas.View(), Colors));
}
