#include "explore/ViewSave.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>

#include "files/OutputFile.h"
#include "picture/Bitmap.h"
#include "picture/RegionRender.h"
#include "picture/SmallWork.h"
#include "picture/ViewPainter.h"
#include "triangle/CellFormula.h"
#include "triangle/Workers.h"

namespace {

// Thrown where the cancel flag is seen; caught in SaveViewPicture alone.
struct TCancelled {};

void StopIfCancelled(const std::atomic<bool>& cancel) {
  if (cancel.load(std::memory_order_relaxed)) throw TCancelled{};
}

// The file is handed over in pieces of this size, the cancel flag looked at between them.
constexpr std::size_t kWritePiece = std::size_t{1} << 20;

std::string SizeText(const TTriangleView& view) {
  return std::to_string(view.Width()) + "x" + std::to_string(view.Height());
}

// The PNG file's bytes.
// workers: nullptr paints and encodes on this thread alone.
std::vector<std::uint8_t> EncodedPicture(const TViewSaveRequest& request, TWorkers* workers,
                                         const TViewSaveProgress& progress, const std::atomic<bool>& cancel) {
  const TTriangleView& view = request.View;
  const TExploreSettings& s = request.Settings;
  TBitmap bitmap(view.Width(), view.Height(), workers);
  const auto painting = [&](std::uint64_t done, std::uint64_t total) {
    StopIfCancelled(cancel);
    progress(TViewSaveStep::Painting, done, total);
  };
  if (s.Recipe.Coloring != TExploreColoring::Valuation) {
    // corvana-render's own painting of the location.
    TRegionJob job;
    job.Recipe = s.Recipe;
    job.Workers = workers;
    job.Progress = painting;
    PaintRegion(view, job, bitmap);
  } else {
    // As the explorer's window paints it: a rule without a closed form down
    // to the painter's MaxRowByRow(), the lines below left white.
    TViewPass pass;
    pass.Workers = workers;
    pass.Cancel = &cancel;
    pass.Progress = painting;
    TViewPainter(s).Paint(view, bitmap.View(), {}, pass);
  }
  StopIfCancelled(cancel);
  if (request.Overlay) request.Overlay(bitmap.View());
  progress(TViewSaveStep::Encoding, 0, 1);
  return EncodePng(bitmap, request.Texts, workers);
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
    // A small picture is painted and encoded without starting the pool.
    const TPictureRecipe& recipe = request.Settings.Recipe;
    const bool direct =
        TCellFormula::For(recipe.Rule.K, recipe.Rule.L, recipe.Rule.M, recipe.Rule.Modulus, recipe.LockOnes).has_value();
    const std::vector<std::uint8_t> png =
        EncodedPicture(request, SmallViewWork(request.View, direct, 1) ? nullptr : &workers, progress, cancel);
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
