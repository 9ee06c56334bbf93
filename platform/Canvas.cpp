/*
 * Paints straight into an image's pixels and gathers the changed area in one pending rectangle,
 * which FlushRepaint hands to the owner widget. No timer runs here: a change waits until a
 * FlushRepaint call finds the interval passed or is forced.
 */
#include "platform/Canvas.h"

#include <QWidget>
#include <stdexcept>

TCanvas::TCanvas(QWidget* owner, int width, int height)
    : owner_(owner), image_(width, height, QImage::Format_RGBX8888) {
  image_.fill(Qt::white);
  sinceRepaint_.start();
}

TPixelView TCanvas::View() {
  auto* first = reinterpret_cast<std::uint32_t*>(image_.scanLine(0));
  // The stride counts pixels, not bytes: a row of 592 pixels takes 2368 bytes and gives a stride
  // of 592.
  const std::ptrdiff_t stride = image_.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
  const auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(image_.height());
  return TPixelView{{first, size}, image_.width(), image_.height(), stride, 0, 0};
}

void TCanvas::FillRect(const TRect& r, TColor color) { Invalidate(View().Fill(r, color)); }

void TCanvas::Clear(TColor color) { FillRect({0, 0, image_.width(), image_.height()}, color); }

TColor TCanvas::Pixel(int x, int y) const {
  if (BeforeRead) BeforeRead();
  if (!image_.rect().contains(x, y)) throw std::out_of_range("Pixel outside the canvas");
  return ColorOfPixel(reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y))[x]);
}

void TCanvas::Invalidate(const TRect& r) {
  // Right and Bottom are exclusive. The union is a bounding rectangle, so two small changes in
  // opposite corners repaint everything between them.
  if (!r.Empty()) pending_ |= QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

bool TCanvas::RepaintDue() const { return !pending_.isEmpty() && sinceRepaint_.elapsed() >= kRepaintIntervalMs; }

void TCanvas::FlushRepaint(bool force) {
  if (pending_.isEmpty()) return;
  if (!force && !RepaintDue()) return;
  owner_->update(pending_);
  pending_ = QRect();
  sinceRepaint_.restart();
}
