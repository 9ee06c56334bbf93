/*
 * Paints the triangle's rows in order into a buffer one band high plus a small overlap, and passes
 * each band to the sink once no later row can start in it. The buffer then slides down the
 * picture, with y0 as the shared record of where it stands. Bands above the wanted lines are
 * painted but not handed on, and the work stops at the band that holds the last wanted line.
 */
#include "picture/BandedRender.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "picture/PictureLimits.h"

namespace {

constexpr int kReadAhead = 256;  // as RenderSampled

}  // namespace

void RenderSampledBands(const TRenderJob& job, int firstLine, int lastLine, int bandLines, const TBandSink& sink,
                        const TRowProgress& progress) {
  if (firstLine < 0 || lastLine > job.Height || firstLine >= lastLine || bandLines < 1) {
    throw std::invalid_argument("Bands need lines within the picture");
  }
  const TDrawingArea area = RenderArea(job.Width, job.Height);
  const int areaTop = static_cast<int>(area.Top);
  const auto width = static_cast<std::size_t>(job.Width);
  const int bufferLines = bandLines + kBandOverlapLines;
  std::vector<std::uint32_t> buffer(width * static_cast<std::size_t>(bufferLines), PixelOf(clWhite));
  int y0 = 0;  // the picture line the buffer starts at
  // Built anew for each painting call, since its top depends on y0: a view kept across a move
  // would put rows in the wrong lines.
  const auto view = [&] {
    TPixelView v{buffer, job.Width, bufferLines, static_cast<std::ptrdiff_t>(width), static_cast<int>(area.Left),
                 areaTop + y0};
    return v;
  };

  TTriangleDrawing drawing(area, job.Settings(), TRowSource::Best);
  drawing.UseWorkers(job.Workers);
  drawing.SetReadAhead(kReadAhead);
  drawing.PaintApex(view(), job.Recipe.Colors);
  // Tells advance what to paint again: the apex until the first Step, the latest row after it.
  bool apexCurrent = true;
  // Hands on the band's lines within firstLine ... lastLine-1, then moves the
  // buffer one band down: the lines below the band move up, the rest turns
  // white, and the row last painted (which may reach down any distance) is
  // painted again.
  const auto emit = [&] {
    const int from = std::max(y0, firstLine);
    const int to = std::min({y0 + bandLines, lastLine, job.Height});
    if (from < to) {
      sink(std::span<const std::uint32_t>(buffer).subspan(static_cast<std::size_t>(from - y0) * width,
                                                           static_cast<std::size_t>(to - from) * width),
           from, to - from);
    }
  };
  const auto advance = [&] {
    emit();
    const std::size_t band = static_cast<std::size_t>(bandLines) * width;
    // Only the overlap lines are kept. With fewer band lines than overlap lines the two ranges
    // intersect, so memcpy would not do.
    std::memmove(buffer.data(), buffer.data() + band, (buffer.size() - band) * sizeof(std::uint32_t));
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - band), buffer.end(), PixelOf(clWhite));
    y0 += bandLines;
    if (apexCurrent) {
      drawing.PaintApex(view(), job.Recipe.Colors);
    } else {
      drawing.Repaint(view(), job.Recipe.Colors);
    }
  };
  if (progress) progress(0, job.Range);
  for (int n = 1; n < job.Range; n = drawing.NextRow(n)) {
    const int top = drawing.Extent(n).Top - areaTop;
    // A row may start several bands down: with bandLines 64 and top 200, three moves bring y0 from
    // 0 to 192.
    while (top >= y0 + bandLines) {
      // This row and those after it start below the last wanted line, so the rest need no
      // painting.
      if (y0 + bandLines >= lastLine) {
        emit();
        return;
      }
      advance();
    }
    drawing.Step(view(), n, job.Recipe.LockOnes, job.Recipe.Mode(), job.Recipe.Colors);
    apexCurrent = false;
    if (progress) progress(n, job.Range);
  }
  while (y0 + bandLines < lastLine) advance();
  // The loops leave the band that reaches lastLine in the buffer, still to be handed on.
  emit();
}
