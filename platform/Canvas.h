#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <functional>

#include "palette/Color.h"
#include "picture/PixelView.h"

class QWidget;

// The picture a window shows: an image in the window's client coordinates that
// handlers paint into and the window's paint event only copies to the screen.
// Repaints are throttled by time, so a long run of small changes costs a few
// screen updates a second instead of one each.
class TCanvas {
 public:
  static constexpr int kRepaintIntervalMs = 16;

  TCanvas(QWidget* owner, int width, int height);

  // What is read of the picture (Image, Pixel) is first brought up to date by
  // this, when set: a drawing may leave its newest row to be painted until
  // the picture is looked at.
  std::function<void()> BeforeRead;

  const QImage& Image() const {
    if (BeforeRead) BeforeRead();
    return image_;
  }
  TPixelView View();

  void FillRect(const TRect& r, TColor color);
  void Clear(TColor color);
  TColor Pixel(int x, int y) const;

  // Marks pixels as changed; they reach the screen at the next due repaint.
  void Invalidate(const TRect& r);
  // Asks for the repaint of what changed when the interval has passed, or at
  // once with force.
  void FlushRepaint(bool force = false);
  // A FlushRepaint now would ask for a repaint.
  bool RepaintDue() const;

 private:
  QWidget* owner_;
  QImage image_;
  QRect pending_;
  QElapsedTimer sinceRepaint_;
};
