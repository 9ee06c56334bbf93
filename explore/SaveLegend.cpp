/*
 * Makes a function that draws a legend box straight into a picture's pixels. The legend and the
 * hidden indices are moved into that function, so it can run after the caller's own are gone. Each
 * run measures the labels first, since the box's width and place depend on the widest, and then
 * paints the box, the swatches and the text.
 */
#include "explore/SaveLegend.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/QtColor.h"

namespace {

constexpr int kMargin = 6;
constexpr int kSwatch = 12;

}  // namespace

std::function<void(const TPixelView& pixels)> SaveLegendOverlay(TColorLegend legend,
                                                               std::vector<std::uint32_t> hidden) {
  return [legend = std::move(legend), hidden = std::move(hidden)](const TPixelView& pixels) {
    if (legend.Size() == 0 || pixels.Width <= 0 || pixels.Height <= 0) return;
    // The pixels are bytes R, G, B, 0xFF: RGBX as Qt reads them, painted in place.
    QImage image(reinterpret_cast<uchar*>(pixels.Pixels.data()), pixels.Width, pixels.Height,
                 static_cast<qsizetype>(pixels.Stride) * 4, QImage::Format_RGBX8888);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int line = std::max(metrics.height(), kSwatch) + 2;
    // binary_search needs `hidden` in ascending order; in an unsorted list entries could be
    // missed.
    const auto isHidden = [&hidden](std::size_t i) {
      return std::binary_search(hidden.begin(), hidden.end(), static_cast<std::uint32_t>(i));
    };
    const auto text = [&](std::size_t i) {
      return QString::fromStdString(legend.Label(i)) + (isHidden(i) ? QStringLiteral(" (hidden)") : QString());
    };
    // The lines between the two margins, at least one: a height of 200 and lines of 16 give 188 /
    // 16 = 11.
    const int fit = std::max((pixels.Height - 2 * kMargin) / line, 1);
    std::size_t shown = legend.Size();
    QString more;
    if (shown > static_cast<std::size_t>(fit)) {
      // The last line is given up for the count: with room for 11 and 30 entries, 10 are shown and
      // "... 20 more" follows. With room for one, the count stands alone.
      shown = static_cast<std::size_t>(std::max(fit - 1, 0));
      more = QStringLiteral("... %1 more").arg(legend.Size() - shown);
    }
    int width = metrics.horizontalAdvance(more);
    for (std::size_t i = 0; i < shown; ++i) width = std::max(width, kSwatch + 4 + metrics.horizontalAdvance(text(i)));
    const int lines = static_cast<int>(shown) + (more.isEmpty() ? 0 : 1);
    // Three margins off the left edge, two of them inside the box, leave one between the box and
    // the picture's right side.
    const QRect box(pixels.Width - width - 3 * kMargin, kMargin, width + 2 * kMargin, lines * line + kMargin);
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    // A one pixel outline reaches a pixel past the rectangle's width and height, so it is shrunk
    // to stay on the fill.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const int left = box.left() + kMargin;
    for (std::size_t i = 0; i < shown; ++i) {
      const int top = box.top() + kMargin / 2 + static_cast<int>(i) * line;
      const QRect swatch(left, top + (line - kSwatch) / 2, kSwatch, kSwatch);
      painter.fillRect(swatch, ToQColor(legend.Colors[i]));
      painter.drawRect(swatch.adjusted(0, 0, -1, -1));
      painter.drawText(QRect(left + kSwatch + 4, top, width, line), Qt::AlignVCenter | Qt::AlignLeft, text(i));
    }
    if (!more.isEmpty()) {
      const int top = box.top() + kMargin / 2 + static_cast<int>(shown) * line;
      painter.drawText(QRect(left, top, width, line), Qt::AlignVCenter | Qt::AlignLeft, more);
    }
  };
}
