#pragma once

#include <QRect>

class QGroupBox;
class QWidget;

// Places `control` in `box` at `stated`, a rectangle in the box's own
// coordinates as a dialog layout gives it. Where that rectangle would cross
// the box's frame or lie on its title, the control moves by the least
// distance that puts it inside the contents rectangle the style leaves (below
// the title, inside the frame and clear of its lines), keeping its size. Placed again whenever the
// style or the font changes that rectangle.
void PlaceInGroupBox(QGroupBox* box, QWidget* control, QRect stated);

// The stated rectangle moved into `contents` by the least distance, or to
// its top left where it is larger.
QRect MovedInside(QRect stated, QRect contents);
