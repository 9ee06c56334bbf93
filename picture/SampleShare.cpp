/*
 * Estimates the non-zero share by walking the lines of a refined view and weighing each run of
 * samples by its width. Blocks of lines are counted independently, each into its own slot, so the
 * counting needs no lock. The slots are summed afterwards.
 */
#include "picture/SampleShare.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "picture/RegionCounts.h"
#include "picture/RegionRender.h"
#include "picture/ViewPainter.h"
#include "triangle/Workers.h"

namespace {

// Sample lines a part of the work, the unit handed to a thread.
constexpr int kPartLines = 16;

struct TPartCount {
  TCellCount NonZero = 0;
  TCellCount Samples = 0;
};

}  // namespace

TCellShare SampledNonZeroShare(const TViewPainter& painter, const TTriangleView& view, int samples,
                               TWorkers* workers, const std::atomic<bool>* cancel) {
  if (!painter.Direct()) throw std::invalid_argument("samples are counted for rules with a closed form");
  const auto [sx, sy] = SampleGrid(samples);
  const TTriangleView fine = view.Refined(sx, sy);
  const int parts = (fine.Height() + kPartLines - 1) / kPartLines;
  std::vector<TPartCount> counts(static_cast<std::size_t>(parts));
  std::atomic<bool> stopped{false};
  const auto part = [&](int i) {
    std::vector<TEntryRun> runs;
    TPartCount& count = counts[static_cast<std::size_t>(i)];
    for (int y = i * kPartLines; y < std::min(fine.Height(), (i + 1) * kPartLines); ++y) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        stopped = true;
        return;
      }
      std::uint64_t n = 0;
      // A line that meets no row adds nothing to Samples either, so it does not dilute the share.
      if (!fine.RowAt(y, n)) continue;
      fine.Runs(n, runs);
      for (const TEntryRun& run : runs) {
        const auto width = static_cast<TCellCount>(run.Right - run.Left);
        count.Samples += width;
        // One evaluation serves the whole run, since its samples share one entry.
        if (painter.Value(n, run.Entry) != 0) count.NonZero += width;
      }
    }
  };
  if (workers != nullptr) {
    workers->Run(parts, part);
  } else {
    for (int i = 0; i < parts; ++i) part(i);
  }
  // A cancelled part leaves its slot incomplete, so the sums are abandoned here, on the calling
  // thread.
  if (stopped) throw TCountCancelled{};
  TCellShare share;
  for (const TPartCount& c : counts) {
    share.NonZero += c.NonZero;
    share.Cells += c.Samples;
  }
  share.Exact = false;
  share.SamplesPerPixel = samples;
  return share;
}
