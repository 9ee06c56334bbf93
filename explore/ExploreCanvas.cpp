#include "explore/ExploreCanvas.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "explore/CellOutline.h"
#include "explore/CellTip.h"
#include "explore/ProgressOverlay.h"
#include "picture/ImageRecolor.h"

namespace {

// A wheel notch zooms by 5/4; keys and a double click by 2.
constexpr std::uint64_t kWheelNum = 5;
constexpr std::uint64_t kWheelDen = 4;
// Arrows pan by an eighth of the view; held down, by a 64th of it each tick.
constexpr int kArrowParts = 8;
constexpr int kHoldParts = 64;
// A glide's frames and a held arrow's steps follow each other at about 60 a second.
constexpr int kTickMs = 16;
// Wheel steps closer than this after a glide ends are one burst, one step of the history.
constexpr qint64 kBurstMs = 300;
constexpr int kDragThreshold = 3;
// The frame that shows the picture has the keys, in pixels.
constexpr int kFocusFrame = 2;

double ToDouble(TRatio r) { return static_cast<double>(r.Num) / static_cast<double>(r.Den); }

__extension__ typedef __int128 i128;

// How many pixels of scale `to` edge `from` lies after edge `to`, each a
// whole unit and a part of one (in 1 / Den of its scale): the difference is
// whole numbers first, so that a view deep down loses nothing before the
// last division.
double EdgePixels(std::int64_t fromWhole, std::uint64_t fromPart, TRatio fromScale, std::int64_t toWhole,
                  std::uint64_t toPart, TRatio toScale) {
  const i128 units = (static_cast<i128>(fromWhole) - toWhole) * fromScale.Den * toScale.Den +
                     static_cast<i128>(fromPart) * toScale.Den - static_cast<i128>(toPart) * fromScale.Den;
  return static_cast<double>(units) / (static_cast<double>(fromScale.Den) * static_cast<double>(toScale.Num));
}

}  // namespace

TExploreCanvas::TExploreCanvas(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(64, 64);
  setAttribute(Qt::WA_OpaquePaintEvent);
  band_ = new QRubberBand(QRubberBand::Rectangle, this);
  renderer_ = std::make_unique<TFrameRenderer>(0, [this](std::shared_ptr<TFrame> frame) {
    QMetaObject::invokeMethod(this, [this, frame] { Show(frame); }, Qt::QueuedConnection);
  });
  view_ = TExploreView::Whole(homeRows_, PixW(), PixH());
  glideTimer_.setInterval(kTickMs);
  connect(&glideTimer_, &QTimer::timeout, this, [this] { GlideStep(); });
  holdTimer_.setInterval(kTickMs);
  connect(&holdTimer_, &QTimer::timeout, this, [this] { HoldStep(); });
  zoomTimer_.setInterval(kTickMs);
  zoomTimer_.setTimerType(Qt::PreciseTimer);
  connect(&zoomTimer_, &QTimer::timeout, this, [this] { ZoomStep(); });
}

void TExploreCanvas::StartZooming(int direction, QPoint at) {
  StopGlide();
  holdTimer_.stop();
  if (!zoomTimer_.isActive()) zoomFrom_ = view_;
  zoomDirection_ = direction < 0 ? -1 : 1;
  zoomAt_ = at;
  zoomClock_.start();
  zoomTimer_.start();
}

void TExploreCanvas::StopZooming() {
  if (!zoomTimer_.isActive()) return;
  ZoomStep();
  zoomTimer_.stop();
  zoomDirection_ = 0;
  if (!(view_ == zoomFrom_)) {
    history_.Leave(zoomFrom_);
    emit historyChanged();
  }
}

void TExploreCanvas::ZoomStep() {
  // The factor of the time since the last step, so that the rate holds
  // whatever the timer's jitter: 2 every kZoomDoublingMs, as a ratio of whole
  // numbers (positions stay whole; the factor only says where to go).
  const qint64 ms = zoomClock_.restart();
  if (ms <= 0) return;
  constexpr std::uint64_t kDen = std::uint64_t{1} << 20;
  const double factor = std::exp2(static_cast<double>(ms) / kZoomDoublingMs);
  const auto num = static_cast<std::uint64_t>(std::llround(static_cast<double>(kDen) / factor));
  if (num == kDen || num == 0) return;
  const QPoint at(std::clamp(zoomAt_.x(), 0, PixW() - 1), std::clamp(zoomAt_.y(), 0, PixH() - 1));
  const TExploreView before = view_;
  if (zoomDirection_ > 0) {
    view_.ZoomAbout(at.x(), at.y(), num, kDen);
  } else {
    view_.ZoomAbout(at.x(), at.y(), kDen, num);
  }
  if (view_ == before) return;  // at the deepest or the widest scale
  moved_ = true;
  RequestFrame();
  emit viewChanged();
}

TExploreCanvas::~TExploreCanvas() { renderer_.reset(); }

void TExploreCanvas::SetView(const TExploreView& view, bool remember) {
  StopGlide();
  TExploreView next = view;
  next.Resize(std::max(PixW(), 1), std::max(PixH(), 1));
  moved_ = true;
  if (next == view_) return;
  if (remember) history_.Leave(view_);
  view_ = next;
  RequestFrame();
  emit viewChanged();
  if (remember) emit historyChanged();
}

bool TExploreCanvas::Back() {
  std::optional<TExploreView> previous = history_.Back(view_);
  if (!previous) return false;
  ShowFromHistory(*previous);
  return true;
}

bool TExploreCanvas::Forward() {
  std::optional<TExploreView> next = history_.Forward(view_);
  if (!next) return false;
  ShowFromHistory(*next);
  return true;
}

void TExploreCanvas::ShowFromHistory(TExploreView view) {
  StopGlide();
  view.Resize(PixW(), PixH());
  view_ = view;
  RequestFrame();
  emit viewChanged();
  emit historyChanged();
}

void TExploreCanvas::Mark(std::uint64_t n, std::uint64_t k) {
  n = std::min(n, TExploreView::kMaxRow);
  mark_ = TCell{n, std::min(k, n)};
  TExploreView next = view_;
  next.CentreOn(mark_->Row, mark_->Entry);
  SetView(next, false);
  markView_ = view_;
  update();
}

double TExploreCanvas::Ratio() const { return std::max(devicePixelRatioF(), 1.0); }

int TExploreCanvas::PixW() const { return std::max(static_cast<int>(std::lround(width() * Ratio())), 1); }

int TExploreCanvas::PixH() const { return std::max(static_cast<int>(std::lround(height() * Ratio())), 1); }

QPoint TExploreCanvas::Pixel(QPointF at) const {
  return QPoint(static_cast<int>(std::floor(at.x() * Ratio())), static_cast<int>(std::floor(at.y() * Ratio())));
}

QPoint TExploreCanvas::Logical(QPoint pixel) const {
  return QPoint(static_cast<int>(std::lround(pixel.x() / Ratio())), static_cast<int>(std::lround(pixel.y() / Ratio())));
}

void TExploreCanvas::Home() { SetView(TExploreView::Whole(homeRows_, PixW(), PixH())); }

void TExploreCanvas::SetSettings(const TExploreSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  RequestFrame();
  emit viewChanged();
}

void TExploreCanvas::Recolor(const TExploreSettings& settings) {
  if (settings == settings_) return;
  TExploreSettings others = settings;
  others.Recipe.Colors = settings_.Recipe.Colors;
  others.Recipe.Hidden = settings_.Recipe.Hidden;
  // Where the colours came from changes no cell either.
  others.Recipe.Palette = settings_.Recipe.Palette;
  others.Recipe.OwnColors = settings_.Recipe.OwnColors;
  if (!(others == settings_) || !FrameCurrent() || shown_->Samples != 1 || image_.isNull() ||
      shown_->Image.Values.size() != static_cast<std::size_t>(image_.width()) * static_cast<std::size_t>(image_.height())) {
    SetSettings(settings);
    return;
  }
  settings_ = settings;
  RecolorShown();
  emit viewChanged();
}

void TExploreCanvas::RecolorShown() {
  const TViewPainter painter(settings_);
  // image_ is 32 bits a pixel with no padding (its lines are Width * 4 bytes).
  auto* bits = reinterpret_cast<std::uint32_t*>(image_.bits());
  const std::span<std::uint32_t> pixels(bits, static_cast<std::size_t>(image_.width()) * static_cast<std::size_t>(image_.height()));
  RecolorImage(painter, shown_->View, shown_->Image.Values, pixels);
  update();
}

bool TExploreCanvas::FrameCurrent() const {
  return shown_ && shown_->Final && shown_->Generation == generation_ && !glide_;
}

bool TExploreCanvas::PixelValue(int x, int y, std::int32_t& value) const {
  if (!shown_ || shown_->Generation != generation_ || glide_ || x < 0 || y < 0 || x >= shown_->Image.Width ||
      y >= shown_->Image.Height) {
    return false;
  }
  value = shown_->Image.Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(shown_->Image.Width) +
                               static_cast<std::size_t>(x)];
  return value != TExploreImage::kNotComputed;
}

void TExploreCanvas::SetOverlays(const TOverlays& overlays) {
  overlays_ = overlays;
  update();
}

bool TExploreCanvas::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const TTriangleView view = view_.View();
  std::uint64_t n = 0, k = 0;
  const QPoint at = Pixel(help->pos());
  if (at.x() < 0 || at.y() < 0 || at.x() >= view.Width() || at.y() >= view.Height() || !view.RowAt(at.y(), n) ||
      !view.EntryAt(at.x(), n, k)) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  std::int32_t value = 0;
  std::optional<std::int32_t> shown;
  if (PixelValue(at.x(), at.y(), value) && value != TExploreImage::kNoCell) shown = value;
  QToolTip::showText(help->globalPos(), CellTip(settings_, n, k, shown), this);
  return true;
}

void TExploreCanvas::RequestFrame() {
  ++generation_;
  renderer_->Request(generation_, Drawn().View(), settings_);
  update();
}

TExploreView TExploreCanvas::Drawn() const { return glide_ ? glide_->At(glideFrame_) : view_; }

void TExploreCanvas::GlideStep() {
  if (!glide_) return;
  if (++glideFrame_ >= TZoomGlide::kFrames) {
    // The last frame is the target itself.
    glide_.reset();
    glideTimer_.stop();
    lastWheel_.start();
  }
  RequestFrame();
  emit glided();
}

void TExploreCanvas::StopGlide() {
  lastWheel_.invalidate();
  if (!glide_) return;
  glide_.reset();
  glideTimer_.stop();
  RequestFrame();
}

void TExploreCanvas::HoldStep() {
  const int step = std::max(PixW(), PixH()) / kHoldParts;
  switch (holdKey_) {
    case Qt::Key_Left: view_.Pan(step, 0); break;
    case Qt::Key_Right: view_.Pan(-step, 0); break;
    case Qt::Key_Up: view_.Pan(0, step); break;
    case Qt::Key_Down: view_.Pan(0, -step); break;
    default: holdTimer_.stop(); return;
  }
  moved_ = true;
  RequestFrame();
  emit viewChanged();
}

TRowProgress TExploreCanvas::Progress() const {
  if (progressGeneration_ != generation_ || FrameCurrent()) return {};
  return progress_;
}

void TExploreCanvas::Show(std::shared_ptr<TFrame> frame) {
  if (frame->Generation == generation_ && !frame->Final) {
    progressGeneration_ = frame->Generation;
    progress_ = frame->Progress;
  }
  // Only rows above the picture computed so far: the last picture stays.
  if (!frame->Final && frame->Progress.Active && frame->LinesPainted == 0) {
    if (frame->Generation == generation_) update();
    return;
  }
  // A picture of a view already left is dropped, unless nothing better is there.
  if (frame->Generation != generation_ && shown_) return;
  if (shown_ && shown_->Generation == generation_ && shown_->Final && !frame->Final) return;
  shown_ = std::move(frame);
  const TExploreImage& image = shown_->Image;
  image_ = QImage(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                  static_cast<qsizetype>(image.Width) * 4, QImage::Format_RGBX8888)
               .copy();
  image_.setDevicePixelRatio(Ratio());
  // A picture of the current view computed before its colours changed (the
  // share's copy of a recoloured one) takes them from its values.
  if (shown_->Generation == generation_ && !(shown_->Settings == settings_) && shown_->Samples == 1 &&
      shown_->Image.Values.size() == shown_->Image.Pixels.size()) {
    RecolorShown();
  }
  update();
  emit frameShown();
}

void TExploreCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!image_.isNull() && shown_) DrawPicture(painter);
  // Values only from the final picture of this very view (a coarse one holds
  // lines copied from above); the rest from the view alone.
  const TTriangleView view = Drawn().View();
  const bool current = FrameCurrent() && shown_->View == view;
  // The overlays and the outline are placed in the picture's pixels, the screen's.
  painter.save();
  painter.scale(1 / Ratio(), 1 / Ratio());
  PaintOverlays(painter, view, settings_, current ? &shown_->Image : nullptr, image_, overlays_, pointer_);
  if (mark_) {
    if (const std::optional<QRectF> cell = CellRect(view, mark_->Row, mark_->Entry)) PaintCellOutline(painter, *cell);
  }
  painter.restore();
  if (const TRowProgress progress = Progress(); progress.Active) PaintProgress(painter, rect(), progress);
  if (hasFocus()) {
    const QRect r = rect();
    const QColor c = palette().color(QPalette::Highlight);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), kFocusFrame), c);
    painter.fillRect(QRect(r.left(), r.bottom() - kFocusFrame + 1, r.width(), kFocusFrame), c);
    painter.fillRect(QRect(r.left(), r.top(), kFocusFrame, r.height()), c);
    painter.fillRect(QRect(r.right() - kFocusFrame + 1, r.top(), kFocusFrame, r.height()), c);
  }
}

void TExploreCanvas::DrawPicture(QPainter& painter) {
  // Where the picture's view lies in the current one; only for drawing, the
  // cells come from the picture itself.
  const TTriangleView& from = shown_->View;
  const TTriangleView to = Drawn().View();
  const double toRows = ToDouble(to.RowsPerPixel());
  const double toUs = ToDouble(to.UPerPixel());
  const double x = EdgePixels(from.LeftU(), from.UPart(), from.UPerPixel(), to.LeftU(), to.UPart(), to.UPerPixel());
  const double y = EdgePixels(static_cast<std::int64_t>(from.TopRow()), from.RowPart(), from.RowsPerPixel(),
                              static_cast<std::int64_t>(to.TopRow()), to.RowPart(), to.RowsPerPixel());
  const double w = from.Width() * ToDouble(from.UPerPixel()) / toUs;
  const double h = from.Height() * ToDouble(from.RowsPerPixel()) / toRows;
  // The painter counts logical pixels; the picture's are the screen's.
  const double r = Ratio();
  if (shown_->Generation == generation_ || (x == 0 && y == 0 && w == from.Width() && h == from.Height())) {
    painter.drawImage(QPoint(0, 0), image_);
  } else {
    painter.drawImage(QRectF(x / r, y / r, w / r, h / r), image_, QRectF(0, 0, image_.width(), image_.height()));
  }
}

void TExploreCanvas::resizeEvent(QResizeEvent*) {
  StopGlide();
  TExploreView next = view_;
  const bool marked = mark_ && view_ == markView_;
  next.Resize(PixW(), PixH());
  if (marked) {
    next.CentreOn(mark_->Row, mark_->Entry);
    markView_ = next;
  }
  // Until the view is moved, a new size shows the whole triangle anew.
  if (!moved_) next = TExploreView::Whole(homeRows_, PixW(), PixH());
  if (!(next == view_)) {
    view_ = next;
    history_.Resize(PixW(), PixH());
  }
  RequestFrame();
  emit viewChanged();
}

void TExploreCanvas::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  event->accept();
  TExploreView next = view_;
  const QPoint at = Pixel(event->position());
  for (int i = 0; i < std::abs(notches); ++i) {
    if (notches > 0) next.ZoomAbout(at.x(), at.y(), kWheelDen, kWheelNum);
    else next.ZoomAbout(at.x(), at.y(), kWheelNum, kWheelDen);
  }
  if (next == view_) return;
  // The steps of a burst go on from the last one's target, from the frame
  // shown now; only the view before the burst goes to the history.
  const bool burst = glide_ || (lastWheel_.isValid() && lastWheel_.elapsed() < kBurstMs);
  const TExploreView from = Drawn();
  if (!burst) history_.Leave(view_);
  moved_ = true;
  view_ = next;
  glide_.emplace(from, next, at.x(), at.y());
  glideFrame_ = 1;
  glideTimer_.start();
  RequestFrame();
  emit glided();
  emit viewChanged();
  if (!burst) emit historyChanged();
}

void TExploreCanvas::mousePressEvent(QMouseEvent* event) {
  StopGlide();
  if (event->button() == Qt::MiddleButton) {
    StartZooming((event->modifiers() & Qt::ShiftModifier) ? -1 : 1, Pixel(event->position()));
    return;
  }
  dragStart_ = dragLast_ = Pixel(event->position());
  dragFrom_ = view_;
  const bool frame = event->button() == Qt::RightButton ||
                     (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
  if (frame) {
    drag_ = TDrag::Frame;
    band_->setGeometry(QRect(event->position().toPoint(), QSize()));
    band_->show();
  } else if (event->button() == Qt::LeftButton) {
    drag_ = TDrag::Pan;
  }
}

void TExploreCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = Pixel(event->position());
  if (overlays_.Pointer && at != pointer_) update();
  pointer_ = at;
  if (Zooming()) zoomAt_ = at;  // a held zoom follows the pointer
  if (drag_ == TDrag::Pan) {
    moved_ = true;
    view_.Pan(at.x() - dragLast_.x(), at.y() - dragLast_.y());
    dragLast_ = at;
    RequestFrame();
    emit viewChanged();
  } else if (drag_ == TDrag::Frame) {
    band_->setGeometry(QRect(Logical(dragStart_), Logical(at)).normalized());
  }
  // Told after the drag has moved the view: the cell under the pointer is that of the view now.
  emit pointerMoved(at.x(), at.y());
}

void TExploreCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = Pixel(event->position());
  if (event->button() == Qt::MiddleButton) {
    StopZooming();
    return;
  }
  if (drag_ == TDrag::Pan) {
    if (!(view_ == dragFrom_)) {
      history_.Leave(dragFrom_);
      emit historyChanged();
    }
  } else if (drag_ == TDrag::Frame) {
    band_->hide();
    if ((at - dragStart_).manhattanLength() >= kDragThreshold) {
      TExploreView next = view_;
      next.Frame(dragStart_.x(), dragStart_.y(), at.x(), at.y());
      SetView(next);
    }
  }
  drag_ = TDrag::None;
}

void TExploreCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = Pixel(event->position());
  TExploreView next = view_;
  next.ZoomAbout(at.x(), at.y(), 1, 2);
  SetView(next);
}

void TExploreCanvas::keyPressEvent(QKeyEvent* event) {
  // Keys held with Ctrl, Alt or Meta are the window's shortcuts (Alt+Left is
  // Back), never a move, even when the shortcut has nothing to do.
  const bool chord = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  const int key = event->key();
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  // The repeats of an arrow held down pan on smoothly from the first step,
  // which went to the history.
  // Z and X held zoom in and out about the pointer (the middle of the
  // picture when the pointer is elsewhere); their repeats change nothing.
  if (!chord && (key == Qt::Key_Z || key == Qt::Key_X)) {
    if (!event->isAutoRepeat()) {
      const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
      StartZooming(key == Qt::Key_Z ? 1 : -1, inside ? Pixel(mapFromGlobal(QCursor::pos()).toPointF())
                                                     : QPoint(PixW() / 2, PixH() / 2));
    }
    return;
  }
  if (!chord && arrow && event->isAutoRepeat()) {
    StopGlide();
    holdKey_ = key;
    if (!holdTimer_.isActive()) holdTimer_.start();
    return;
  }
  if (chord || !ViewKey(key)) QWidget::keyPressEvent(event);
}

void TExploreCanvas::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat() && (event->key() == Qt::Key_Z || event->key() == Qt::Key_X)) {
    StopZooming();
    return;
  }
  if (!event->isAutoRepeat() && event->key() == holdKey_) {
    holdTimer_.stop();
    holdKey_ = 0;
  }
  QWidget::keyReleaseEvent(event);
}

bool TExploreCanvas::ViewKey(int key) {
  TExploreView next = view_;
  const int cx = PixW() / 2, cy = PixH() / 2;
  switch (key) {
    case Qt::Key_Left: next.Pan(PixW() / kArrowParts, 0); break;
    case Qt::Key_Right: next.Pan(-PixW() / kArrowParts, 0); break;
    case Qt::Key_Up: next.Pan(0, PixH() / kArrowParts); break;
    case Qt::Key_Down: next.Pan(0, -PixH() / kArrowParts); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_PageUp: next.ZoomAbout(cx, cy, 1, 2); break;
    case Qt::Key_Minus:
    case Qt::Key_PageDown: next.ZoomAbout(cx, cy, 2, 1); break;
    case Qt::Key_Home: Home(); return true;
    case Qt::Key_Backspace: Back(); return true;
    case Qt::Key_B: next.SnapToBlock(settings_.Recipe.Prime); break;
    case Qt::Key_Escape:
      // Cancels a rubber band, the view unchanged.
      if (drag_ != TDrag::Frame) return false;
      band_->hide();
      drag_ = TDrag::None;
      return true;
    default: return false;
  }
  SetView(next);
  return true;
}

void TExploreCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  pointer_ = QPoint(-1, -1);
  if (overlays_.Pointer) update();
  emit pointerLeft();
}

void TExploreCanvas::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TExploreCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // The key's release goes elsewhere now.
  holdTimer_.stop();
  holdKey_ = 0;
  StopZooming();
  update();
}
