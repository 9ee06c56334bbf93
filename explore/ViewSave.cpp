#include "explore/ViewSave.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>

#include "files/OutputFile.h"
#include "picture/Bitmap.h"
#include "picture/RegionRender.h"
#include "triangle/Workers.h"

namespace {

// Thrown where the cancel flag is seen; caught in SaveViewPicture alone.
struct TCancelled {};

void StopIfCancelled(const std::atomic<bool>& cancel) {
  if (cancel.load(std::memory_order_relaxed)) throw TCancelled{};
}

// The file is handed over in pieces of this size, the cancel flag looked at between them.
constexpr std::size_t kWritePiece = std::size_t{1} << 20;
// Lines a thread paints in one go in the valuation colouring.
constexpr int kBandLines = 8;

std::string SizeText(const TTriangleView& view) {
  return std::to_string(view.Width()) + "x" + std::to_string(view.Height());
}

// The valuation colouring, painted as the window paints it, into `into`.
void PaintValuation(const TViewSaveRequest& request, TWorkers& workers, const TViewSaveProgress& progress,
                    const std::atomic<bool>& cancel, TBitmap& into) {
  const TTriangleView& view = request.View;
  TViewPainter painter(request.Settings);
  TExploreImage image;
  const auto height = static_cast<std::uint64_t>(view.Height());
  if (painter.Direct()) {
    image.Resize(view.Width(), view.Height());
    const int perRound = kBandLines * workers.Threads() * 4;
    for (int top = 0; top < view.Height(); top += perRound) {
      const int end = std::min(view.Height(), top + perRound);
      const int parts = (end - top + kBandLines - 1) / kBandLines;
      workers.Run(parts, [&](int part) {
        const int y0 = top + part * kBandLines;
        painter.PaintLines(view, y0, std::min(end, y0 + kBandLines), 1, image, [] { return false; });
      });
      StopIfCancelled(cancel);
      progress(TViewSaveStep::Painting, static_cast<std::uint64_t>(end), height);
    }
  } else if (!painter.PaintRowByRow(view, image, &workers, [&](int y) {
               progress(TViewSaveStep::Painting, static_cast<std::uint64_t>(y) + 1, height);
               return !cancel.load(std::memory_order_relaxed);
             })) {
    throw TCancelled{};
  }
  TPixelView pixels = into.View();
  for (int y = 0; y < view.Height(); ++y) {
    std::copy_n(image.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.Width()),
                static_cast<std::size_t>(view.Width()), pixels.At(0, y));
  }
}

// The PNG file's bytes.
std::vector<std::uint8_t> EncodedPicture(const TViewSaveRequest& request, TWorkers& workers,
                                         const TViewSaveProgress& progress, const std::atomic<bool>& cancel) {
  const TTriangleView& view = request.View;
  const TExploreSettings& s = request.Settings;
  TBitmap bitmap(view.Width(), view.Height(), &workers);
  if (s.Coloring != TExploreColoring::Valuation) {
    // corvana-render's own painting of the location.
    TRegionJob job;
    job.Rule = TRowRule{s.K, s.L, s.M, s.Modulus};
    job.LockOnes = s.LockOnes;
    job.Mode = s.Coloring == TExploreColoring::Residue ? TColorMode::Remainder : TColorMode::DivisibleOnly;
    job.Colors = s.Colors;
    job.Workers = &workers;
    job.Progress = [&](std::uint64_t done, std::uint64_t total) {
      StopIfCancelled(cancel);
      progress(TViewSaveStep::Painting, done, total);
    };
    PaintRegion(view, job, bitmap);
  } else {
    PaintValuation(request, workers, progress, cancel, bitmap);
  }
  StopIfCancelled(cancel);
  progress(TViewSaveStep::Encoding, 0, 1);
  return EncodePng(bitmap, request.Texts, &workers);
}

}  // namespace

TViewSaveOutcome SaveViewPicture(const TViewSaveRequest& request, const TViewSaveProgress& progress,
                                 const std::atomic<bool>& cancel) {
  using TState = TViewSaveOutcome::TState;
  const std::string path = request.Path.string();
  TViewSaveOutcome outcome;
  try {
    TOutputFile output(request.Path, /*replace=*/true);
    TWorkers workers(request.Threads);
    const std::vector<std::uint8_t> png = EncodedPicture(request, workers, progress, cancel);
    const std::span<const std::uint8_t> bytes(png);
    output.CommitPieces([&](const TOutputFile::TPieceSink& sink) {
      for (std::size_t at = 0; at < bytes.size(); at += kWritePiece) {
        StopIfCancelled(cancel);
        const std::size_t n = std::min(kWritePiece, bytes.size() - at);
        sink(bytes.subspan(at, n));
        progress(TViewSaveStep::Writing, at + n, bytes.size());
      }
    });
    outcome.State = TState::Saved;
  } catch (const TCancelled&) {
    outcome.State = TState::Cancelled;
  } catch (const TFileCreateError& e) {
    outcome.Message = e.what();
    outcome.Reason = e.ReasonText();
  } catch (const std::bad_alloc&) {
    outcome.Message = "Cannot save " + path + ": not enough memory for a " + SizeText(request.View) + " picture";
    outcome.Reason = "choose a smaller size";
  } catch (const std::system_error& e) {
    // The workers' threads could not be started.
    outcome.Message = "Cannot save " + path + ": cannot start the threads that paint the picture";
    outcome.Reason = e.code().message();
  } catch (const std::exception& e) {
    outcome.Message = "Cannot save " + path;
    outcome.Reason = e.what();
  }
  return outcome;
}
