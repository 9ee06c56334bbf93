#pragma once

#include <QString>

#include "explore/FrameRenderer.h"

class QPainter;
class QRect;

// What a row-by-row computation in work says on the picture: the rows it
// computes, the row reached and the share done, as text and as a bar.
QString ProgressText(const TRowProgress& progress);
// Draws it along the bottom of `area`.
void PaintProgress(QPainter& painter, const QRect& area, const TRowProgress& progress);
