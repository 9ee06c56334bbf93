#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "explore/CellOverlays.h"
#include "explore/ExploreView.h"
#include "explore/FrameRenderer.h"
#include "explore/ViewHistory.h"
#include "explore/ZoomGlide.h"

class QPainter;
class QRubberBand;

// The explorer's view of the triangle. Its paint event only draws the last
// picture the render thread handed over (moved and scaled to the current
// view while the next one renders); every view change asks for a new
// picture, which cancels the one in work.
//
// Mouse and keys as in map viewers: the wheel zooms about the pointer,
// gliding there over a few frames (View() is already the view it goes to,
// and a burst of wheel steps is one step of the history), a
// left drag pans, a right drag (or Shift with the left button) frames a
// region, a double click zooms in, the middle button held zooms in smoothly
// (with Shift out); arrows pan, + / - and PgUp / PgDn zoom, Z and X held
// zoom in and out smoothly about the pointer,
// an arrow held down pans on smoothly until it is let go (one step of the
// history), Home shows rows 0 ... HomeRows()-1, Backspace goes back, B snaps to the
// enclosing block of p^j rows for the chosen prime, Escape cancels a rubber
// band. Those keys held with Ctrl, Alt or Meta are left to the window's
// shortcuts (Alt+Left is Back). A frame in the highlight colour shows that the
// keys go to the picture.
class TExploreCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit TExploreCanvas(QWidget* parent = nullptr);
  ~TExploreCanvas() override;

  const TExploreView& View() const { return view_; }
  // Shows `view` (for this widget's size); with remember, the view left goes to the history.
  void SetView(const TExploreView& view, bool remember = true);
  // The view before the last remembered change; false when there is none.
  bool Back();
  // The view last gone back from; false when there is none (a remembered
  // change after going back drops them).
  bool Forward();
  std::size_t HistorySize() const { return history_.BackSize(); }
  const TViewHistory& History() const { return history_; }
  void Home();
  void SetHomeRows(std::uint64_t rows) { homeRows_ = rows; }
  std::uint64_t HomeRows() const { return homeRows_; }

  const TExploreSettings& Settings() const { return settings_; }
  void SetSettings(const TExploreSettings& settings);
  // New colours or hidden indices (nothing else changed): while the final
  // picture of one sample a pixel is on show, it is painted again from its
  // cells' values at once, nothing computed again (palette cycling, the
  // legend's clicks); otherwise as SetSettings.
  void Recolor(const TExploreSettings& settings);

  // The last final picture, when it is of the current view and settings
  // (never while a zoom glides there).
  bool FrameCurrent() const;
  // The view the picture is asked for and drawn at: a glide's frame while a
  // zoom glides, else View().
  TExploreView Drawn() const;
  // Outlines cell (n, k) (k <= n <= kMaxRow) and shows it at the middle of
  // the view, the scale unchanged and not as a step of the history; until
  // the view is moved, it stays at the middle through changes of size.
  void Mark(std::uint64_t n, std::uint64_t k);
  struct TCell {
    std::uint64_t Row = 0;
    std::uint64_t Entry = 0;
  };
  std::optional<TCell> Marked() const { return mark_; }
  // A wheel zoom is on its way to View().
  bool Gliding() const { return glide_.has_value(); }
  // An arrow key is held down and pans the view on.
  bool Holding() const { return holdTimer_.isActive(); }
  // Z or the middle button is held down and zooms in about the pointer at the
  // display's frame rate, X or Shift with the middle button zooms out: one
  // step of the history from its start to its end.
  bool Zooming() const { return zoomTimer_.isActive(); }
  // Zooming in (+1) or out (-1) about pixel (x, y) from now on, until
  // StopZooming; the rate is kZoomDoublingMs for a factor of 2.
  void StartZooming(int direction, QPoint at);
  void StopZooming();
  static constexpr int kZoomDoublingMs = 700;
  const TFrame* LastFrame() const { return shown_.get(); }
  // The picture's size in the screen's pixels: the widget's size times its
  // device pixel ratio. Views, pictures and the pointer's positions
  // (pointerMoved, PixelValue) count these pixels.
  QSize PictureSize() const { return QSize(PixW(), PixH()); }
  // The picture as shown now.
  QImage Picture() const { return image_; }
  // How far the rows of the current view have gone while they are computed
  // row by row (Active false otherwise); it is drawn on the picture.
  TRowProgress Progress() const;
  // The value the pixel shows, when the current picture holds it.
  bool PixelValue(int x, int y, std::int32_t& value) const;
  // Moves the view as the key does (arrows, + / -, PgUp / PgDn, Home,
  // Backspace, B) or cancels a rubber band (Escape, while one is drawn);
  // false, and nothing done, for any other key.
  bool ViewKey(int key);
  // What is drawn over the picture (never into it: copies and saves hold none).
  const TOverlays& Overlays() const { return overlays_; }
  void SetOverlays(const TOverlays& overlays);

 signals:
  void viewChanged();
  // Views were added to the history or taken from it.
  void historyChanged();
  void frameShown();
  // Drawn() moved on to a glide's next frame.
  void glided();
  void pointerMoved(int x, int y);
  // The pointer left the picture.
  void pointerLeft();

 protected:
  // A tooltip: the cell under the pointer (CellTip).
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void RequestFrame();
  double Ratio() const;
  int PixW() const;
  int PixH() const;
  // The screen pixel under a logical position, and back.
  QPoint Pixel(QPointF at) const;
  QPoint Logical(QPoint pixel) const;
  void GlideStep();
  // Stops a glide at its target and ends a burst of wheel steps (any other move does).
  void StopGlide();
  void HoldStep();
  // Shows a view the history gave back.
  void ShowFromHistory(TExploreView view);
  void Show(std::shared_ptr<TFrame> frame);
  // Paints image_ from the shown frame's values in settings_'s colours.
  void RecolorShown();
  // The last picture, moved and scaled to the current view.
  void DrawPicture(QPainter& painter);

  TExploreView view_;
  TExploreSettings settings_;
  std::uint64_t homeRows_ = 128;
  bool moved_ = false;  // the view was set or moved since the start
  TViewHistory history_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<TFrame> shown_;
  std::uint64_t progressGeneration_ = 0;
  TRowProgress progress_;
  QImage image_;
  TOverlays overlays_;
  QPoint pointer_{-1, -1};  // where the pointer is over the picture, in the screen's pixels
  // Dragging: pan from dragLast_, or frame from dragStart_ with the rubber
  // band (in the screen's pixels).
  enum class TDrag { None, Pan, Frame } drag_ = TDrag::None;
  QPoint dragStart_;
  QPoint dragLast_;
  TExploreView dragFrom_;
  QRubberBand* band_ = nullptr;
  std::unique_ptr<TFrameRenderer> renderer_;
  // The wheel's glide: its frames and the frame reached; the time of the last
  // wheel step, which a burst's next step follows closely.
  std::optional<TZoomGlide> glide_;
  int glideFrame_ = 0;
  QTimer glideTimer_;
  QElapsedTimer lastWheel_;
  // The arrow held down, panning on at each tick.
  int holdKey_ = 0;
  QTimer holdTimer_;
  // A held zoom: its direction, where it zooms about, the clock of its last
  // step, and the view it started from (for the history).
  int zoomDirection_ = 0;
  QPoint zoomAt_;
  QElapsedTimer zoomClock_;
  TExploreView zoomFrom_;
  QTimer zoomTimer_;
  void ZoomStep();
  // The cell outlined, and the view that shows it at its middle.
  std::optional<TCell> mark_;
  TExploreView markView_;
};
