/*
 * Paints the newest requested view on a background thread and hands over pictures as they improve.
 * Request leaves its view in pending_ and raises cancel_; Loop takes it up and Render paints it,
 * either directly, with a coarse picture first for larger views, or row by row with partial
 * pictures. Unless a newer request stops them, both paths go through MixSamples and end in
 * DeliverShare, which counts the non-zero cells. mutex_ guards pending_ and stop_, while cancel_
 * is atomic because painting polls it without the lock.
 */
#include "explore/FrameRenderer.h"

#include <chrono>
#include <exception>

#include "explore/PixelSamples.h"
#include "picture/DensityShare.h"
#include "picture/SampleShare.h"
#include "picture/SmallWork.h"

namespace {

using TClock = TFrameRenderer::TClock;

double MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// A growing row-by-row picture, or its progress, is handed over this often.
constexpr double kPartialIntervalMs = 60;

// The first and the last row the view's lines show, the last at most `most`;
// false when it shows none.
bool RowsShown(const TTriangleView& view, std::uint64_t most, std::uint64_t& first, std::uint64_t& last) {
  bool any = false;
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    // Ends at the first line without a row or past the bound, so last never exceeds it: rows 10,
    // 20, 30 with most 25 give 10 and 20.
    if (!view.RowAt(y, n) || n > most) break;
    if (!any) first = n;
    last = n;
    any = true;
  }
  return any;
}

}  // namespace

TCellShare CountViewShare(const TTriangleView& view, const TExploreSettings& settings, const TExploreImage& image,
                          TWorkers* workers, const std::atomic<bool>* cancel) {
  TRegionCountAids aids;
  aids.Cancel = cancel;
  aids.PixelValue = [&image](int x, int y, std::int32_t& value) {
    value = image.Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                         static_cast<std::size_t>(x)];
    return value != TExploreImage::kNoCell && value != TExploreImage::kNotComputed;
  };
  return NonZeroShare(
      CountRegionCells(view, settings.Recipe.Rule, settings.Recipe.LockOnes, workers, {}, kShareLimits, aids));
}

// thread_ is declared last, so Loop starts when the members it uses are already built.
TFrameRenderer::TFrameRenderer(int threads, TDeliver deliver)
    : deliver_(std::move(deliver)), workers_(threads), thread_([this] { Loop(); }) {}

TFrameRenderer::~TFrameRenderer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or Loop could test the condition, miss the change and then sleep
    // through the notify. cancel_ ends a painting in work, stop_ the loop.
    stop_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TFrameRenderer::Request(std::uint64_t generation, const TTriangleView& view, const TExploreSettings& settings) {
  {
    std::lock_guard lock(mutex_);
    // A request still waiting is overwritten. cancel_ is raised under the same lock as Loop lowers
    // it, so taking up an older request cannot wipe out a newer one's cancel.
    pending_ = TRequest{generation, view, settings};
    cancel_ = true;
  }
  wake_.notify_all();
}

void TFrameRenderer::Loop() {
  for (;;) {
    TRequest request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) return;
      request = std::move(*pending_);
      pending_.reset();
      cancel_ = false;
    }
    Render(request);
  }
}

TExploreImage TFrameRenderer::RenderNow(const TTriangleView& view, const TExploreSettings& settings,
                                        TWorkers* workers) {
  TViewPainter painter(settings);
  TExploreImage image;
  painter.Paint(view, 1, image, workers);
  return image;
}

void TFrameRenderer::Render(const TRequest& request) {
  const auto start = TClock::now();
  if (!painter_ || !(painter_->Settings() == request.Settings)) {
    // New settings need a new painter, but the old one's shared rows are passed on to it.
    painter_ = std::make_unique<TViewPainter>(request.Settings, painter_ ? painter_->SharedRows() : nullptr);
  }
  auto frameOf = [&](bool final) {
    auto frame = std::make_shared<TFrame>();
    frame->Generation = request.Generation;
    frame->View = request.View;
    frame->Settings = request.Settings;
    frame->Final = final;
    return frame;
  };
  const TTriangleView& view = request.View;
  // Small work stays on this thread: the pool is neither started nor woken.
  const int samples = FrameSamples(view, request.Settings);
  TWorkers* const workers = SmallViewWork(view, painter_->Direct(), samples) ? nullptr : &workers_;
  TWorkers* const countWorkers =
      SmallViewCount(view, painter_->Direct(), samples, request.Settings.Recipe.Rule.Modulus) ? nullptr : &workers_;
  if (painter_->Direct()) {
    // The coarse picture first, when the whole one takes a while.
    if (static_cast<std::int64_t>(view.Width()) * view.Height() >= 64 * 64) {
      auto coarse = frameOf(false);
      if (!painter_->Paint(view, kCoarseStep, coarse->Image, workers, &cancel_)) return;
      coarse->Milliseconds = MillisecondsSince(start);
      deliver_(coarse);
    }
    auto frame = frameOf(true);
    if (!painter_->Paint(view, 1, frame->Image, workers, &cancel_)) return;
    if (!MixSamples(request, start, *frame, workers)) return;
    frame->Milliseconds = MillisecondsSince(start);
    deliver_(frame);
    DeliverShare(frame, countWorkers);
    return;
  }
  auto frame = frameOf(false);
  auto lastHandOver = TClock::now();
  std::uint64_t firstRow = 0, lastRow = 0;
  TRowProgress& progress = frame->Progress;
  if (RowsShown(view, painter_->MaxRowByRow(), firstRow, lastRow)) {
    progress.Active = true;
    progress.From = painter_->Rows()->StartFor(firstRow);
    progress.To = lastRow;
    progress.Row = progress.From;
  }
  bool beyond = false;
  const auto handOver = [&] {
    // Both callbacks below share this clock, so together they hand over at most once in 60 ms.
    if (std::chrono::duration<double, std::milli>(TClock::now() - lastHandOver).count() < kPartialIntervalMs) return;
    // Before the first line only the progress: no copy of a blank picture.
    std::shared_ptr<TFrame> partial;
    if (frame->LinesPainted > 0) {
      // A copy, since painting goes on in frame while the receiver reads what it was given.
      partial = std::make_shared<TFrame>(*frame);
    } else {
      partial = frameOf(false);
      partial->Progress = progress;
    }
    partial->Milliseconds = MillisecondsSince(start);
    partial->Note = "computing row by row: row " + std::to_string(progress.Row) + " of " +
                    std::to_string(progress.To) + " ...";
    deliver_(partial);
    lastHandOver = TClock::now();
  };
  const auto keepGoing = [&](std::uint64_t row) {
    if (cancel_.load(std::memory_order_relaxed)) return false;
    progress.Row = row;
    handOver();
    return true;
  };
  // Either callback stops the painting by returning false: the first is told of picture lines,
  // keepGoing of computed rows.
  const bool done = painter_->PaintRowByRow(
      view, frame->Image, workers,
      [&](int y) {
        if (cancel_.load(std::memory_order_relaxed)) return false;
        std::uint64_t n = 0;
        if (view.RowAt(y, n)) {
          if (n > painter_->MaxRowByRow()) beyond = true;
          else progress.Row = n;
        }
        frame->LinesPainted = y + 1;
        handOver();
        return true;
      },
      keepGoing);
  if (!done) return;
  // Cleared before MixSamples, whose interim frame is a copy and would otherwise still show the
  // rows in progress.
  frame->Progress.Active = false;
  if (!MixSamples(request, start, *frame, workers)) return;
  frame->Final = true;
  frame->Milliseconds = MillisecondsSince(start);
  if (beyond) {
    frame->Note = "this rule has no closed form: it is computed row by row, to row " +
                  std::to_string(painter_->MaxRowByRow()) + "; rows below are left blank";
  }
  deliver_(frame);
  DeliverShare(frame, countWorkers);
}

bool TFrameRenderer::MixSamples(const TRequest& request, TClock::time_point start, TFrame& frame,
                                TWorkers* workers) {
  const int samples = FrameSamples(request.View, request.Settings);
  if (samples == 1) return true;
  // One sample a pixel meanwhile; then the mixed colours over the same values.
  auto single = std::make_shared<TFrame>(frame);
  // frame gets its colours painted over below, so the interim picture must be a separate copy,
  // marked as not final.
  single->Final = false;
  single->Milliseconds = MillisecondsSince(start);
  deliver_(single);
  TViewPass pass;
  pass.Samples = samples;
  pass.Workers = workers;
  pass.Cancel = &cancel_;
  pass.Density = true;
  // When this is stopped, frame may be half mixed; false makes Render drop it.
  if (!painter_->Paint(request.View, frame.Image.PixelLines(), {}, pass)) return false;
  frame.Samples = samples;
  frame.ExactDensity = painter_->ExactDensity(request.View);
  return true;
}

void TFrameRenderer::DeliverShare(const std::shared_ptr<TFrame>& frame, TWorkers* workers) {
  // The frame handed over is only read from now on, here as on the window's side.
  std::optional<TCellShare> share;
  std::string failure;
  try {
    // First the count within the limits; if that is not exact, the count by digits; if that gives
    // no exact share either, the samples, when the picture has several a pixel and is painted
    // directly.
    share = CountViewShare(frame->View, frame->Settings, frame->Image, workers, &cancel_);
    if (!share->Exact) {
      // Under powers of small primes the picture's cells are counted by digits at any depth.
      const std::optional<TCellShare> exact =
          DensityNonZeroShare(frame->View, frame->Settings.Recipe.Rule, frame->Settings.Recipe.LockOnes);
      if (exact) share = exact;
    }
    if (!share->Exact && frame->Samples > 1 && painter_->Direct()) {
      share = SampledNonZeroShare(*painter_, frame->View, frame->Samples, workers, &cancel_);
    }
  } catch (const TCountCancelled&) {
    return;  // a new request is waiting
  } catch (const std::exception& e) {
    // A failure after the first count leaves share set, so that count is still handed over and
    // this text goes unused.
    failure = e.what();
  }
  // The receiver may be reading frame by now, so the result goes into a copy, with the same
  // generation and still final.
  auto counted = std::make_shared<TFrame>(*frame);
  if (share) {
    counted->Share = share;
  } else {
    counted->Note += (counted->Note.empty() ? "" : "; ") + std::string("the share of non-zero cells could not be counted: ") +
                     failure;
  }
  deliver_(counted);
}
