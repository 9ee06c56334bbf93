#include "platform/GroupBoxPlacement.h"

#include <QEvent>
#include <QGroupBox>
#include <QStyle>
#include <QVariant>
#include <algorithm>

namespace {

constexpr char kStatedProperty[] = "corvanaStatedRect";  // on a control: where it was stated
constexpr char kKeptProperty[] = "corvanaPlacementKept";  // on a box: its controls are placed again

// Where the box's controls may go. Some styles (Fusion) let the contents
// rectangle start on the frame's top line, which they draw with a light edge
// below it: twice the frame's width below the top is kept clear as well.
QRect ClearInside(const QGroupBox* box) {
  const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
  return box->contentsRect().adjusted(0, 2 * frame, 0, 0);
}

void Place(QGroupBox* box, QWidget* control) {
  control->setGeometry(MovedInside(control->property(kStatedProperty).toRect(), ClearInside(box)));
}

// Places the box's controls again when its contents rectangle changes: the
// group box sets it from the style and the font.
class TPlacementKeeper : public QObject {
 public:
  explicit TPlacementKeeper(QGroupBox* box) : QObject(box), box_(box) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::ContentsRectChange) {
      for (QWidget* control : box_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->property(kStatedProperty).isValid()) Place(box_, control);
      }
    }
    return false;
  }

 private:
  QGroupBox* box_;
};

}  // namespace

QRect MovedInside(QRect stated, QRect contents) {
  const int left = std::max(contents.left(), std::min(stated.left(), contents.right() + 1 - stated.width()));
  const int top = std::max(contents.top(), std::min(stated.top(), contents.bottom() + 1 - stated.height()));
  return QRect(QPoint(left, top), stated.size());
}

void PlaceInGroupBox(QGroupBox* box, QWidget* control, QRect stated) {
  if (!box->property(kKeptProperty).toBool()) {
    box->setProperty(kKeptProperty, true);
    new TPlacementKeeper(box);
  }
  control->setProperty(kStatedProperty, stated);
  Place(box, control);
}
