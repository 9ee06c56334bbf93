#include "explore/CellOverlays.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

__extension__ using TWide = __int128;

// Room around a label, in pixels.
constexpr int kPad = 2;
// Cells narrower than this hold no value: no label is tried.
constexpr int kMinLabelPixels = 8;

// Where half-cell position u and the top of row n lie in the view's pixels
// (for drawing only: the differences are whole numbers first).
double XOfU(const TTriangleView& v, TWide u) {
  const TRatio s = v.UPerPixel();
  return static_cast<double>((u - v.LeftU()) * static_cast<TWide>(s.Den) - static_cast<TWide>(v.UPart())) /
         static_cast<double>(s.Num);
}
double YOfRow(const TTriangleView& v, TWide n) {
  const TRatio s = v.RowsPerPixel();
  return static_cast<double>((n - static_cast<TWide>(v.TopRow())) * static_cast<TWide>(s.Den) -
                             static_cast<TWide>(v.RowPart())) /
         static_cast<double>(s.Num);
}
double RowPixels(const TTriangleView& v) {
  return static_cast<double>(v.RowsPerPixel().Den) / static_cast<double>(v.RowsPerPixel().Num);
}
double CellPixels(const TTriangleView& v) {
  return 2.0 * static_cast<double>(v.UPerPixel().Den) / static_cast<double>(v.UPerPixel().Num);
}

// The smallest of 1, 2, 5, 10, 20, 50, ... times `step` pixels that is at least `need` pixels.
std::uint64_t NiceStride(double step, double need) {
  std::uint64_t s = 1;
  while (static_cast<double>(s) * step < need && s < TTriangleView::kMaxRow) {
    if (static_cast<double>(2 * s) * step >= need) return 2 * s;
    if (static_cast<double>(5 * s) * step >= need) return 5 * s;
    s *= 10;
  }
  return s;
}

QColor Backdrop() { return QColor(255, 255, 255, 200); }

void PaintLabels(QPainter& painter, const TTriangleView& view, const TExploreImage& values, const QImage& picture) {
  const QFontMetrics metrics(painter.font());
  for (const TCellLabel& label : CellLabels(view, values, picture, metrics)) {
    painter.setPen(label.Black ? Qt::black : Qt::white);
    painter.drawText(label.Cell, Qt::AlignCenter, label.Text);
  }
}

// A number in a box of the backdrop, its middle at x (left edge at x when
// not centred), its top at y.
void PaintTag(QPainter& painter, const QFontMetrics& metrics, double x, int y, const QString& text, bool centred) {
  const int w = metrics.horizontalAdvance(text) + 2 * kPad;
  const int h = metrics.height();
  const QRectF box(centred ? x - w / 2.0 : x, y, w, h);
  painter.fillRect(box, Backdrop());
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, text);
}

void PaintNumbers(QPainter& painter, const TTriangleView& view) {
  const QFontMetrics metrics(painter.font());
  const int h = metrics.height();
  const std::uint64_t last = view.LastCoveredRow();
  const int widest = metrics.horizontalAdvance(QString::number(last)) + 3 * kPad;
  // Rows: a number every `rows` rows, spaced a line of text apart at least.
  const std::uint64_t rows = NiceStride(RowPixels(view), h + kPad);
  for (std::uint64_t n = (view.TopRow() + rows - 1) / rows * rows; n <= last; n += rows) {
    const double y = YOfRow(view, n) + RowPixels(view) / 2 - h / 2.0;
    if (y > view.Height()) break;
    PaintTag(painter, metrics, 0, static_cast<int>(y), QString::number(n), false);
    if (rows > last - n) break;
  }
  // Entries of the top row, along the top, spaced their widest number apart.
  const std::uint64_t n = view.TopRow();
  std::uint64_t first = 0, lastEntry = 0;
  if (!view.CoveredEntries(n, first, lastEntry)) return;
  const std::uint64_t entries = NiceStride(CellPixels(view), widest);
  for (std::uint64_t k = (first + entries - 1) / entries * entries; k <= lastEntry; k += entries) {
    const double x = XOfU(view, 2 * static_cast<TWide>(k) - static_cast<TWide>(n) + 1);
    PaintTag(painter, metrics, x, 0, QString::number(k), true);
    if (entries > lastEntry - k) break;
  }
}

void PaintGrid(QPainter& painter, const TTriangleView& view, std::uint32_t p) {
  const std::optional<std::uint64_t> size = GridBlockRows(view, p);
  if (!size) return;
  const TWide P = static_cast<TWide>(*size);
  QPen pen(QColor(230, 40, 40));
  pen.setWidth(1);
  painter.setPen(pen);
  const std::uint64_t lastRow = view.LastCoveredRow();
  // Bands of P rows: a line on the top of each, and in it the two slanted
  // sides of each block, the cells with k or n - k a multiple of P.
  for (TWide a = static_cast<TWide>(view.TopRow()) / P; a * P <= static_cast<TWide>(lastRow); ++a) {
    const TWide top = a * P;
    const double y0 = YOfRow(view, top), y1 = YOfRow(view, top + P);
    if (y0 >= view.Height()) break;
    // Row `top` spans U in [-top, top + 2).
    const double left = std::max(0.0, XOfU(view, -top)), right = std::min<double>(view.Width(), XOfU(view, top + 2));
    if (top >= static_cast<TWide>(view.TopRow()) && left < right) painter.drawLine(QLineF(left, y0, right, y0));
    const std::uint64_t bottom = static_cast<std::uint64_t>(std::min<TWide>(top + P - 1, lastRow));
    std::uint64_t first = 0, last = 0;
    if (!view.CoveredEntries(bottom, first, last)) continue;
    static constexpr TWide kMostBlocks = 4000;
    const TWide b0 = static_cast<TWide>(first) / P, b1 = std::min<TWide>(static_cast<TWide>(last) / P, a);
    if (b1 - b0 > kMostBlocks) continue;
    for (TWide b = b0; b <= b1; ++b) {
      // The block's apex is cell (aP, bP): its left side from U = 2bP - aP,
      // its right side from two half cells on, each a half cell out a row.
      const TWide apex = 2 * b * P - top;
      painter.drawLine(QLineF(XOfU(view, apex), y0, XOfU(view, apex - P), y1));
      painter.drawLine(QLineF(XOfU(view, apex + 2), y0, XOfU(view, apex + 2 + P), y1));
    }
  }
}

}  // namespace

std::vector<TRowSpan> RowSpans(const TTriangleView& view) {
  std::vector<TRowSpan> spans;
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) break;
    if (!spans.empty() && spans.back().Row == n) spans.back().Bottom = y;
    else spans.push_back({n, y, y});
  }
  return spans;
}

std::vector<TCellLabel> CellLabels(const TTriangleView& view, const TExploreImage& values, const QImage& picture,
                                   const QFontMetrics& metrics) {
  std::vector<TCellLabel> labels;
  if (CellPixels(view) < kMinLabelPixels || RowPixels(view) < metrics.height() || values.Width != view.Width() ||
      values.Height != view.Height() || picture.width() != view.Width() || picture.height() != view.Height()) {
    return labels;
  }
  std::vector<TEntryRun> runs;
  for (const TRowSpan& span : RowSpans(view)) {
    if (span.Bottom - span.Top + 1 < metrics.height()) continue;
    view.Runs(span.Row, runs);
    const int y = (span.Top + span.Bottom) / 2;
    for (const TEntryRun& run : runs) {
      const int x = (run.Left + run.Right - 1) / 2;
      const std::int32_t value =
          values.Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(values.Width) +
                        static_cast<std::size_t>(x)];
      if (value == TExploreImage::kNoCell || value == TExploreImage::kNotComputed) continue;
      const QString text = QString::number(value);
      if (metrics.horizontalAdvance(text) + 2 * kPad > run.Right - run.Left) continue;
      const QColor c = picture.pixelColor(x, y);
      // Rec. 601 luma: black text on cells lighter than the middle grey.
      const int luma = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
      labels.push_back({QRect(run.Left, span.Top, run.Right - run.Left, span.Bottom - span.Top + 1), span.Row,
                        run.Entry, text, luma >= 128});
    }
  }
  return labels;
}

std::optional<std::uint64_t> GridBlockRows(const TTriangleView& view, std::uint32_t p) {
  if (p < 2) return std::nullopt;
  const double rowPixels = RowPixels(view);
  std::uint64_t size = p;
  while (size <= TTriangleView::kMaxRow / p && static_cast<double>(size * p) * rowPixels <= kGridMaxPixels) size *= p;
  // A large prime can leave blocks of a few pixels or less: then the next power.
  if (static_cast<double>(size) * rowPixels < kGridMinPixels && size <= TTriangleView::kMaxRow / p) size *= p;
  return size;
}

std::optional<QRect> CellRectAt(const TTriangleView& view, int x, int y) {
  std::uint64_t n = 0, k = 0;
  if (x < 0 || y < 0 || x >= view.Width() || y >= view.Height() || !view.RowAt(y, n) || !view.EntryAt(x, n, k)) {
    return std::nullopt;
  }
  // The lines of row n around y: a cell is at most TExploreView's largest magnification tall.
  int top = y, bottom = y;
  std::uint64_t m = 0;
  while (top > 0 && view.RowAt(top - 1, m) && m == n) --top;
  while (bottom + 1 < view.Height() && view.RowAt(bottom + 1, m) && m == n) ++bottom;
  std::vector<TEntryRun> runs;
  view.Runs(n, runs);
  for (const TEntryRun& run : runs) {
    if (run.Entry == k) return QRect(run.Left, top, run.Right - run.Left, bottom - top + 1);
  }
  return std::nullopt;
}

void PaintOverlays(QPainter& painter, const TTriangleView& view, const TExploreSettings& settings,
                   const TExploreImage* values, const QImage& picture, const TOverlays& overlays, QPoint pointer) {
  painter.save();
  if (values != nullptr) PaintLabels(painter, view, *values, picture);
  if (overlays.Grid) PaintGrid(painter, view, settings.Recipe.Prime);
  if (overlays.Numbers) PaintNumbers(painter, view);
  if (overlays.Pointer) {
    if (const std::optional<QRect> cell = CellRectAt(view, pointer.x(), pointer.y())) {
      // Black inside white, seen on any colour.
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(Qt::white, 1));
      painter.drawRect(cell->adjusted(-2, -2, 1, 1));
      painter.setPen(QPen(Qt::black, 1));
      painter.drawRect(cell->adjusted(-1, -1, 0, 0));
    }
  }
  painter.restore();
}
