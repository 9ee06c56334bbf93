#include "explore/ViewSave.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>

#include "files/OutputFile.h"
#include "picture/Bitmap.h"
#include "picture/RegionRender.h"
#include "triangle/RowRecurrence.h"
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
// Rows computed row by row between two looks at the cancel flag.
constexpr std::size_t kRowBlock = 1024;

std::string SizeText(const TTriangleView& view) {
  return std::to_string(view.Width()) + "x" + std::to_string(view.Height());
}

// A rule without a closed form in the valuation colouring, as the window's
// painter paints it (rows from row 0 to the painter's MaxRowByRow(), the
// lines below left white), straight into `into`; the rows are computed in
// blocks, the cancel flag looked at between them.
void PaintValuationRowByRow(const TViewPainter& painter, const TTriangleView& view, TWorkers& workers,
                            const TViewSaveProgress& progress, const std::atomic<bool>& cancel, TBitmap& into) {
  const TExploreSettings& s = painter.Settings();
  const std::uint64_t deepest = painter.MaxRowByRow();
  std::uint64_t lastRow = 0;
  for (int y = view.Height() - 1; y >= 0; --y) {
    if (view.RowAt(y, lastRow)) break;
  }
  lastRow = std::min(lastRow, deepest);
  TRowRecurrence rows;
  rows.UseWorkers(&workers);
  rows.Start(static_cast<int>(deepest) + 1);
  const std::vector<std::uint8_t> locks(kRowBlock, s.Recipe.LockOnes ? 1 : 0);
  std::vector<TEntryRun> runs;
  TPixelView pixels = into.View();
  for (int y = 0; y < view.Height(); ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n) || n > deepest) continue;  // white, as the bitmap is
    while (static_cast<std::uint64_t>(rows.RowIndex()) < n) {
      StopIfCancelled(cancel);
      const int count = static_cast<int>(std::min<std::uint64_t>(kRowBlock, n - static_cast<std::uint64_t>(rows.RowIndex())));
      const TRowRule& rule = s.Recipe.Rule;
      rows.AdvanceRows(rows.RowIndex() + 1, std::span(locks).first(static_cast<std::size_t>(count)), rule.K, rule.L,
                       rule.M, rule.Modulus);
      // The work of the rows so far grows with the square of the depth.
      const auto row = static_cast<std::uint64_t>(rows.RowIndex());
      progress(TViewSaveStep::Painting, row * row, lastRow * lastRow);
    }
    view.Runs(n, runs);
    std::uint32_t* line = pixels.At(0, y);
    for (const TEntryRun& run : runs) {
      const std::uint32_t pixel = painter.PixelFor(n, run.Entry, rows.Value(static_cast<int>(run.Entry)));
      std::fill(line + run.Left, line + run.Right, pixel);
    }
  }
}

// The valuation colouring, painted as the window paints it, into `into`.
void PaintValuation(const TViewSaveRequest& request, TWorkers& workers, const TViewSaveProgress& progress,
                    const std::atomic<bool>& cancel, TBitmap& into) {
  const TTriangleView& view = request.View;
  const TViewPainter painter(request.Settings);
  if (!painter.Direct()) {
    PaintValuationRowByRow(painter, view, workers, progress, cancel, into);
    return;
  }
  TExploreImage image;
  image.Resize(view.Width(), view.Height());
  const auto height = static_cast<std::uint64_t>(view.Height());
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
  if (s.Recipe.Coloring != TExploreColoring::Valuation) {
    // corvana-render's own painting of the location.
    TRegionJob job;
    job.Recipe = s.Recipe;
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
