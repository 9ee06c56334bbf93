#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "explore/ExploreSettings.h"
#include "picture/RegionCounts.h"
#include "picture/TriangleView.h"
#include "triangle/Workers.h"

// The explorer's bounds on counting a view's cells: a few tenths of a second
// at most on the workers, after the picture is shown.
inline constexpr TRegionCountLimits kShareLimits{
    .RowByRowCells = 20'000'000,
    .DirectCells = 20'000'000,
    .SummedRows = 200'000,
    .LucasWork = 200'000'000,
    .WholeRowsWork = 200'000'000,
    .GranvilleWork = 200'000'000};

// How many of a view's cells are not 0, counted as corvana-render's --stats
// counts the region (CountRegionCells) within kShareLimits: every cell where
// a method reaches them all, else the cells the image's pixels show, read
// from the image. A cancel stops it with TCountCancelled.
TCellShare CountViewShare(const TTriangleView& view, const TExploreSettings& settings, const TExploreImage& image,
                          TWorkers* workers, const std::atomic<bool>* cancel = nullptr);

// How far a row-by-row computation has gone: rows From ... To are needed
// for the picture, and Row is the one reached.
struct TRowProgress {
  bool Active = false;
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  std::uint64_t Row = 0;
  // The share of the work done, 0 ... 1: row n costs n + 1 entries, so
  // rows From ... Row cost about Row^2 - From^2 of To^2 - From^2.
  double Share() const {
    if (To <= From) return 1.0;
    const auto square = [](std::uint64_t n) { return static_cast<double>(n) * static_cast<double>(n); };
    const std::uint64_t at = std::clamp(Row, From, To);
    return (square(at) - square(From)) / (square(To) - square(From));
  }
};

// One picture of a view, coarse or final.
struct TFrame {
  std::uint64_t Generation = 0;
  TTriangleView View;
  TExploreSettings Settings;
  TExploreImage Image;
  bool Final = false;
  double Milliseconds = 0;  // from the request to this picture
  // The samples each pixel mixes (FrameSamples); Image.Values holds the
  // cell at each pixel's centre all the same.
  int Samples = 1;
  // Where the painter's ExactDensity holds, the final picture mixes every
  // cell of each pixel, counted by digits, in place of the samples.
  bool ExactDensity = false;
  // The share of the view's cells not zero: counted after the final picture
  // is handed over, and handed over with a copy of it.
  std::optional<TCellShare> Share;
  std::string Note;  // what the picture leaves out, for the user
  // Row by row, before the picture is final: how far the rows have gone,
  // and how many of the picture's lines are painted (0: none yet, the
  // picture holds nothing to show).
  TRowProgress Progress;
  int LinesPainted = 0;
};

// Renders views on a thread of its own, the lines of a picture shared by a
// pool of workers (small work, SmallViewWork and SmallViewCount, on the
// render thread alone, without starting or waking the pool): for a request a coarse picture (every fourth line) first,
// then the whole one, each handed to `deliver` on the render thread; where a
// pixel covers several cells (either kind of rule), the whole one with one
// sample a pixel first and the final one mixing FrameSamples() samples a pixel,
// or, where the painter's ExactDensity(view) holds, every cell of each pixel
// counted exactly by digits (TViewPass::Density). A new
// request cancels the one in work at its next line; only the newest waiting
// request is taken up. Rules without a closed form are computed row by row,
// handing over the picture as it grows and, while rows above the picture are
// computed, frames that only say how far the rows have gone; the rows and
// their checkpoints are kept for the next request of the same rule, which
// goes on from the row reached or from the nearest checkpoint above its view.
// A new request stops such a computation between two blocks of rows.
// After a final picture the view's share of non-zero cells is counted
// (CountViewShare; when that only reaches the cells the pixels show, over
// every cell whose centre lies in the picture by digits where
// DensityNonZeroShare applies, else over all the samples of a sampled
// picture: SampledNonZeroShare) and handed
// over with a copy of the frame; a new request
// cancels the count.
class TFrameRenderer {
 public:
  using TDeliver = std::function<void(std::shared_ptr<TFrame>)>;
  using TClock = std::chrono::steady_clock;
  static constexpr int kCoarseStep = 4;

  TFrameRenderer(int threads, TDeliver deliver);
  ~TFrameRenderer();
  TFrameRenderer(const TFrameRenderer&) = delete;
  TFrameRenderer& operator=(const TFrameRenderer&) = delete;

  void Request(std::uint64_t generation, const TTriangleView& view, const TExploreSettings& settings);

  // The whole picture of a view, on this thread and the workers, for a
  // saved view or a benchmark: the same painting as the window's.
  static TExploreImage RenderNow(const TTriangleView& view, const TExploreSettings& settings, TWorkers* workers);

 private:
  struct TRequest {
    std::uint64_t Generation = 0;
    TTriangleView View;
    TExploreSettings Settings;
  };
  void Loop();
  void Render(const TRequest& request);
  // Where FrameSamples asks for it: hands over `frame` as it is (one sample
  // a pixel, not final), then paints its pixels again mixing the samples.
  // False when a new request stopped it.
  // `workers`: the pool, or nullptr for small work (SmallViewWork), on this thread alone.
  bool MixSamples(const TRequest& request, TClock::time_point start, TFrame& frame, TWorkers* workers);
  void DeliverShare(const std::shared_ptr<TFrame>& frame, TWorkers* workers);

  TDeliver deliver_;
  TWorkers workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<TRequest> pending_;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  std::unique_ptr<TViewPainter> painter_;  // kept between requests of the same settings
  std::thread thread_;
};
