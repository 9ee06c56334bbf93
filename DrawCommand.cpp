// "Draw It": prepares the colour table, clears the area and paints the rows of
// the triangle one by one, handling the window's events between rows.

#include <QCheckBox>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "Unit1.h"
#include "palette/Random.h"
#include "platform/Label.h"
#include "platform/QtColor.h"
#include "platform/SpinEdit.h"
#include "triangle/TriangleDrawing.h"

namespace {

// Ends every drawing the same way, also one left by an exception: counts the
// DrawButtonClick calls on the stack and calls onEnd(outermost) as one ends.
class TDrawScope {
 public:
  TDrawScope(int& depth, std::function<void(bool)> onEnd) : depth_(depth), onEnd_(std::move(onEnd)) { ++depth_; }
  ~TDrawScope() { onEnd_(--depth_ == 0); }
  TDrawScope(const TDrawScope&) = delete;
  TDrawScope& operator=(const TDrawScope&) = delete;

 private:
  int& depth_;
  std::function<void(bool)> onEnd_;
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
  // A drawing that ends clears Drawing, which also stops any drawing it
  // interrupted; a close asked for meanwhile happens once the last one is done.
  TDrawScope scope(drawDepth_, [this](bool outermost) {
    Drawing = false;
    Canvas.FlushRepaint(true);
    if (outermost && closeRequested_) {
      closeRequested_ = false;
      close();
    }
  });
  Drawing = true;

  TDrawingSettings settings;
  settings.K = kspinedit->Value();
  settings.L = lspinedit->Value();
  settings.M = mspinedit->Value();

  const TDrawingArea area{AreaLeft, AreaRight, AreaTop, AreaBottom};
  Canvas.Clear(FromQColor(palette().color(QPalette::Button)));
  settings.Modulus = ModSpinEdit->Value();
  settings.Range = RangeSpinEdit->Value();
  TTriangleDrawing drawing(area, settings);
  Canvas.FillRect(drawing.Layout().ClearRect(), clWhite);

  // The colour table: swatch colours, then random colours from 0 (Shuffle on
  // Draw) or from 24 up to the modulus, then black for 0 if asked.
  if (Colors.size() < static_cast<std::size_t>(settings.Modulus)) Colors.resize(static_cast<std::size_t>(settings.Modulus), clBlack);
  for (int i = 0; i < kSwatchCount; ++i) Colors[static_cast<std::size_t>(i)] = Swatches[static_cast<std::size_t>(i)]->Color();
  const int first = ShuffleCheckBox->isChecked() ? 0 : kSwatchCount;
  for (int u = first; u < settings.Modulus; ++u) {
    Colors[static_cast<std::size_t>(u)] = RandomColor();
    if (u < kSwatchCount) Swatches[static_cast<std::size_t>(u)]->SetColor(Colors[static_cast<std::size_t>(u)]);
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
    ProcessMessagesBetweenRows();
    clock.Lap(&TDrawProfile::EventsNs);
    if (!Drawing) break;
    drawing.ComputeRow(n, LockOnesCheckBox->isChecked());
    clock.Lap(&TDrawProfile::EngineNs);
    Canvas.Invalidate(drawing.PaintComputedRow(Canvas.View(), n, ColorMode(), Colors));
    clock.Lap(&TDrawProfile::PaintNs);
    if (profile != nullptr) ++profile->Rows;
  }
}
