/*
 * Carries one command line from its arguments to an exit code. The options are settled first:
 * colour files are read, then PlanRegion turns a flight, a location or a range of rows into a view
 * and a job, writing the rule, size and colours it finds back into the shared options. The checks
 * follow, and only then is the output opened. After that control goes to printing, to an
 * animation, to a banded picture, or to an ordinary picture and the statistics. Exceptions thrown
 * after parsing become a message and an exit code at the end of RunRender.
 */
#include "render/Run.h"

#include <unistd.h>

#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>

#include "files/FileCreateError.h"
#include "render/Animation.h"
#include "picture/ArithmeticColoring.h"
#include "picture/RegionCounts.h"
#include "render/StatsReport.h"
#include "render/ValuationReport.h"
#include "picture/ValuationStats.h"
#include "render/PictureWrite.h"
#include "render/PrintEntries.h"
#include "render/PosterWrite.h"
#include "render/ColorFile.h"
#include "render/CommandLine.h"
#include "render/HelpText.h"
#include "render/JobColors.h"
#include "palette/PaletteFile.h"
#include "files/OutputFile.h"
#include "picture/OutputFormats.h"
#include "picture/RegionRender.h"
#include "picture/ViewLocation.h"
#include "render/LocationJob.h"
#include "render/ProgressBar.h"
#include "palette/RenderPalette.h"
#include "picture/SampledRender.h"
#include "picture/ShadedRender.h"
#include "render/SmallWork.h"
#include "render/UsageError.h"
#include "render/VideoWrite.h"
#include "picture/VideoEncoder.h"
#include "triangle/Workers.h"

namespace {

constexpr char kProgram[] = "corvana-render";

// Hands back the code it was given, so that a handler can report and return in one statement.
int Fail(std::ostream& err, const std::string& message, int code) {
  err << kProgram << ": " << message << '\n';
  return code;
}

// The hint about --force is added only when the file exists and --force was not given, as it would
// not help with another reason.
std::string CreateMessage(const TFileCreateError& e, bool force) {
  std::string message = "cannot create file " + e.Path().string() + ": " + e.ReasonText();
  if (e.Reason() == std::errc::file_exists && !force) message += " (use --force to replace it)";
  return message;
}

// Builds the job for the whole triangle of rows 0 ... Range-1. Call it after PlanRegion, which may
// have replaced the rule, size and colours in the options by those of a location.
TRenderJob JobOf(const TRenderOptions& options, const TGivenColors& given) {
  TRenderJob job;
  const TDrawingSettings& s = options.Settings;
  job.Recipe.Rule = {s.K, s.L, s.M, s.Modulus};
  job.Range = s.Range;
  job.Recipe.SetMode(options.Mode);
  job.Recipe.LockOnes = options.LockOnes;
  job.Recipe.Drawing = options.Drawing;
  job.Recipe.BlackZero = options.BlackZero;
  SetJobColors(job.Recipe, options, given);
  job.Width = options.Width;
  job.Height = options.Height;
  return job;
}

// A region to draw instead of rows 0 ... Range-1; nothing when the options ask
// for a picture today's drawing gives (rows 0 ... R-1 of a whole triangle,
// R in range, not moved by --animate=rows), which then takes its path so that
// it equals -r R pixel for pixel.
struct TRegionPlan {
  TTriangleView View;
  TRegionJob Job;
};

// Settles what is drawn and edits the options on the way, so that JobOf and the checks after it
// see the result. The cases are tried in order: a flight, a location, rows or entries, an
// arithmetic colouring. Without a plan the caller draws the whole triangle of
// options.Settings.Range. A request that cannot be drawn throws TUsageError.
std::optional<TRegionPlan> PlanRegion(TRenderOptions& options, const TGivenColors& given) {
  TRegionPlan plan;
  TRegionJob& job = plan.Job;
  // --animate=rows over a region moves its view, which rows 0 ... R-1 of a range do not.
  const bool movesView = options.Animate.Kind == TAnimateKind::Rows;
  // A location coloured by valuation: its prime (the options have no such colouring).
  std::uint32_t valuationPrime = TPictureRecipe::kNoPrime;
  // A location's hidden colour indices, drawn as the background by the region's painter.
  std::vector<std::uint32_t> hidden;
  // The rule and colours of a location, as the options would give them.
  const auto take = [&](const TPictureRecipe& r) {
    if (r.Coloring == TColoring::Valuation) valuationPrime = r.Prime;
    hidden = r.Hidden;
    if (IsArithmeticColoring(r.Coloring)) options.Arithmetic = r.Coloring;
    options.Settings.Modulus = r.Rule.Modulus;
    options.Settings.K = r.Rule.K;
    options.Settings.L = r.Rule.L;
    options.Settings.M = r.Rule.M;
    options.LockOnes = r.LockOnes;
    options.Mode = r.Mode();
    options.Drawing = r.Drawing;
    options.BlackZero = r.BlackZero;
    options.Palette = r.Palette;
    options.OwnColors = r.OwnColors;
    options.Colors = r.Colors;
  };
  if (options.Animate.Kind == TAnimateKind::Zoom) {
    // A flight: the first view, and the rule and colours of its ends (the
    // options' when both are home).
    const TZoomPlan zoom = PlanZoom(options);
    if (options.Animate.ZoomFrom != "home" || options.Animate.ZoomTo != "home") take(zoom.Recipe);
    // The size comes from the first view, so that the memory checks and messages that follow speak
    // of the flight's own size.
    options.Width = zoom.From.Width();
    options.Height = zoom.From.Height();
    options.Animate.ZoomFromView = zoom.From;
    options.Animate.ZoomToView = zoom.To;
    plan.View = zoom.From;
    // Asked only now that the views have set the size; an empty refusal means the codec takes it.
    if (const std::optional<TVideoCodec> video = OutputFormatInfo(options.Format).Video) {
      if (const std::string refusal = VideoSizeRefusal(*video, options.Width, options.Height); !refusal.empty()) {
        throw TUsageError(refusal);
      }
    }
  } else if (!options.Location.empty()) {
    const TViewLocation l = ParseLocation(options.Location);  // checked by the parser
    take(l.Recipe);
    options.Width = l.View.Width();
    options.Height = l.View.Height();
    // A location brings its own size, which has just replaced that of the options, so the limit is
    // checked on the result.
    if (options.Width > kMaxPictureSide || options.Height > kMaxPictureSide) {
      throw TUsageError("the location's picture is " + std::to_string(options.Width) + "x" +
                        std::to_string(options.Height) + "; pictures are at most " + std::to_string(kMaxPictureSide) +
                        " pixels wide and high");
    }
    // The renderer paints a location as every caller of LocationJob does.
    TLocationJob located;
    // Turned into a usage error, this exits with 2; left alone it would reach the general handler
    // and exit with 1.
    try {
      located = LocationJob(l, given, movesView);
    } catch (const std::invalid_argument& e) {
      throw TUsageError(e.what());
    }
    // The location is a whole triangle, so only the range is still needed: take has already put
    // the rule and colours into the options.
    if (located.Whole) {
      options.Settings.Range = located.Whole->Range;
      return std::nullopt;
    }
    // LocationJob has already made the recipe, so this branch returns by itself and does not go
    // through the common recipe set-up further down.
    plan.View = located.View;
    plan.Job = std::move(located.Job);
    // Without shading one sample is used, whatever options.Samples holds.
    plan.Job.Samples = options.Shade ? options.Samples : 1;
    plan.Job.Density = options.Shade;
    return plan;
  } else if (options.Rows || options.Entries) {
    // With --entries alone the rows are those of the range, 0 ... Range-1.
    const std::uint64_t first = options.Rows ? options.Rows->first : 0;
    const std::uint64_t last = options.Rows ? options.Rows->second : static_cast<std::uint64_t>(options.Settings.Range - 1);
    // Rows 0 ... 99 alone become Range 100 here and need no region. Given entries, an arithmetic
    // colouring, a moving view, a first row above 0 or a range outside the limits all keep the
    // region.
    if (!movesView && !options.Arithmetic && !options.Entries && first == 0 && last + 1 >= static_cast<std::uint64_t>(kMinRange) &&
        last + 1 <= static_cast<std::uint64_t>(kMaxRange)) {
      options.Settings.Range = static_cast<int>(last) + 1;
      return std::nullopt;
    }
    // Without --entries the view spans entries 0 ... last, the full width of its deepest row.
    const auto entries = options.Entries.value_or(std::pair<std::uint64_t, std::uint64_t>{0, last});
    try {
      plan.View = TTriangleView::OfRegion(first, last, entries.first, entries.second, options.Width, options.Height);
    } catch (const TViewError& e) {
      throw TUsageError(e.what());
    }
  } else if (options.Arithmetic) {
    // Rows 0 ... Range-1 as a region: the window's drawing has no such colouring.
    if (movesView) {
      throw TUsageError("--animate=rows grows the triangle of --range, which --mode=" +
                        std::string(ArithmeticColoringName(*options.Arithmetic)) +
                        " does not draw; give --rows to move a view coloured so down the triangle");
    }
    plan.View = TTriangleView::OfRows(0, static_cast<std::uint64_t>(options.Settings.Range - 1), options.Width,
                                      options.Height);
  } else {
    // Nothing asks for a region: the triangle of the range is drawn from the options as they
    // stand.
    return std::nullopt;
  }
  TPictureRecipe& recipe = job.Recipe;
  recipe.Rule = {options.Settings.K, options.Settings.L, options.Settings.M, options.Settings.Modulus};
  recipe.LockOnes = options.LockOnes;
  recipe.SetMode(options.Mode);
  // Only a flight gets here with a prime, since the branch for a location returns before this.
  if (valuationPrime != TPictureRecipe::kNoPrime) {
    // The colours by exponent, from the same table as the explorer's: colour e for exponent e.
    recipe.Coloring = TColoring::Valuation;
    recipe.Prime = valuationPrime;
  }
  // Set last, so that it takes the place of a colouring chosen above. The refusal depends on the
  // rule and the locked ones, which therefore have to be in the recipe already.
  if (options.Arithmetic) {
    recipe.Coloring = *options.Arithmetic;
    const std::string refusal = ArithmeticColoringRefusal(recipe.Coloring, recipe.Rule, recipe.LockOnes);
    if (!refusal.empty()) throw TUsageError(refusal);
  }
  recipe.Drawing = options.Drawing;
  recipe.BlackZero = options.BlackZero;
  SetJobColors(recipe, options, given);
  recipe.Hidden = hidden;
  job.Samples = options.Shade ? options.Samples : 1;
  job.Density = options.Shade;
  // Looks from the bottom pixel line upwards for the first one that shows a row, because lines
  // below the triangle have none. That row is the deepest in view, and it decides whether the rule
  // can be drawn so far down.
  std::uint64_t lastRow = 0;
  for (int y = plan.View.Height() - 1; y >= 0; --y) {
    if (plan.View.RowAt(y, lastRow)) break;
  }
  const std::string refusal = RegionRowRefusal(recipe.Rule, recipe.LockOnes, lastRow);
  if (!refusal.empty()) throw TUsageError(refusal);
  return plan;
}

// Refuses a picture whose pixels and file together need more memory than the
// machine has.
void CheckMemory(int width, int height) {
  // Widened before multiplying, since the product of two sides may not fit in an int.
  const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // A 10000x10000 picture needs 700,000,000 bytes, which the message gives as 667 MiB.
  const std::uint64_t need = pixels * 7;  // 4 bytes a pixel for the picture, up to 3 for its file
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // When the system does not tell its memory, nothing is refused.
  if (pages <= 0 || pageSize <= 0) return;
  const std::uint64_t have = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  if (need > have) {
    throw TUsageError("a " + std::to_string(width) + "x" + std::to_string(height) + " picture needs " +
                      std::to_string(need >> 20) + " MiB of memory (4 bytes a pixel for the picture, 3 for its file), "
                      "more than the " + std::to_string(have >> 20) + " MiB this machine has");
  }
}

// Progress of the work on a region, done of total, for the bar.
std::function<void(std::uint64_t, std::uint64_t)> RegionProgress(std::optional<TProgressBar>& bar) {
  // No bar gives an empty function. Otherwise the returned function keeps a reference to the bar,
  // which must outlive it.
  if (!bar) return {};
  // The bar takes rows of a triangle and shows the share of its cells (the
  // square of the rows'): a share of the work is its square root.
  return [&bar](std::uint64_t done, std::uint64_t total) {
    constexpr double kSteps = 1000000;
    // Half of the work becomes row 707106 of 1000000, and a triangle of that many rows has about
    // half of the cells. A total of 0 counts as finished.
    const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    bar->Rows(static_cast<int>(kSteps * std::sqrt(share)), static_cast<int>(kSteps));
  };
}

}  // namespace

int RunRender(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  TCommandLine line;
  // Errors found while parsing get the hint about --help; usage errors found later are reported by
  // Fail without it.
  try {
    line = ParseCommandLine(args);
  } catch (const TUsageError& e) {
    err << kProgram << ": " << e.what() << '\n'
        << "Try '" << kProgram << " --help' for more information.\n";
    return kExitUsage;
  }
  if (line.Action == TCommandAction::Help) {
    out << HelpText();
    return kExitOk;
  }
  if (line.Action == TCommandAction::Version) {
    out << VersionText();
    return kExitOk;
  }
  TRenderOptions& options = line.Options;

  try {
    TGivenColors given;
    if (!options.ColorFile.empty()) given = ReadColorFile(options.ColorFile);
    if (!options.PaletteFile.empty()) {
      // A palette file error other than one of access becomes a usage error and so exits with 2.
      try {
        options.Colors = ReadPaletteFile(options.PaletteFile);
      } catch (const TPaletteFileAccessError&) {
        throw;  // exit 1, as an unreadable colour file
      } catch (const TPaletteFileError& e) {
        throw TUsageError(e.what());
      }
      // Colors and OwnColors are set before PlanRegion runs, so a location replaces both by its
      // own.
      options.OwnColors = true;
    }
    // From here on the options may hold the rule, size and colours of a location, so the checks
    // have to come after this call.
    std::optional<TRegionPlan> region = PlanRegion(options, given);
    // CheckMemory counts the pixels of the whole picture, so a picture in bands gets its own check
    // instead.
    const bool bands = WantsBands(options);
    if (bands) {
      CheckBands(options, region.has_value());
    } else {
      CheckMemory(options.Width, options.Height);
    }
    const bool animating = options.Animate.Kind != TAnimateKind::None;
    if (options.Print.Active) CheckPrintable(options);
    if (animating) CheckAnimationMemory(options);
    if (animating && region) CheckRegionAnimation(region->View, region->Job, options);
    if (options.Stats == TStatsFormat::Valuation) {
      // A region has its own rule; without one the rule is taken from the options.
      const TRowRule rule = region ? region->Job.Recipe.Rule : TRowRule{options.Settings.K, options.Settings.L, options.Settings.M, options.Settings.Modulus};
      if (rule.K != 1 || rule.L != 1 || rule.M != 0) {
        throw TUsageError("--stats=valuation counts the exponents of the primes in the binomials C(n, k): it needs "
                          "K=1, L=1 and M=0");
      }
    }

    // Made before the render, so that a file that cannot be written fails at once.
    std::optional<TOutputFile> output;
    // The checks above come first, so that a request they refuse has not touched the output.
    if (!options.Output.empty()) output.emplace(options.Output, options.Force);

    // Declared before the job, which keeps a pointer to it.
    TWorkers workers(options.Threads);
    TRenderJob job = JobOf(options, given);
    // With one thread or little work the job gets no workers, and the shading set-up below then
    // leaves its parallel part at the defaults.
    if (workers.Threads() > 1 && !SmallPictureWork(options, region.has_value())) job.Workers = &workers;
    std::optional<TProgressBar> bar;
    if (errIsTerminal && !options.Quiet) bar.emplace(err);
    // Without a bar this is an empty function, which the renderers test before they call it.
    const TRowProgress progress = bar ? TRowProgress([&](int row, int range) { bar->Rows(row, range); })
                                      : TRowProgress();
    // Printing returns here and does not go on to a picture or statistics.
    if (options.Print.Active) {
      PrintEntries(options, job.Workers, out, progress);
      if (bar) bar->Finish();
      return kExitOk;
    }
    // The shaded render splits its painting into parts of columns on the threads.
    TShadeParallel parallel;
    if (job.Workers != nullptr) {
      parallel.Parts = workers.Threads();
      parallel.Run = [&workers](int parts, const std::function<void(int)>& fn) { workers.Run(parts, fn); };
    }
    if (animating) {
      // The number of the frame being made, shared by reference: the writers' callbacks move it on
      // when a frame is done, and the progress functions read it to place the bar.
      int frame = 0;
      const int frames = options.Animate.Frames;
      const TRowProgress frameProgress =
          bar ? TRowProgress([&](int row, int range) {
                  // Rows 0 ... row have (row+1)(row+2)/2 cells of the range(range+1)/2 in all; the
                  // halves cancel. Row 4 of range 10 gives 30/110, about 0.27 of the frame. The
                  // factors are doubles, so the division keeps its fraction.
                  bar->Frames(frame, frames, (row + 1.0) * (row + 2.0) / (range * (range + 1.0)));
                })
              : TRowProgress();
      const auto render = [&](const TRenderJob& frameJob) {
        return options.Shade ? RenderShaded(frameJob, frameProgress, TShadedRows::AsHeld, parallel)
                             : RenderSampled(frameJob, frameProgress);
      };
      const auto renderFrame = [&](int i) {
        if (!region) return render(FrameJob(job, options, given, i));
        TRegionFrame f = RegionFrame(region->View, region->Job, options, given, i);
        // RegionFrame is not given the workers, so each frame's job gets them here.
        f.Job.Workers = job.Workers;
        if (bar) {
          f.Job.Progress = [&](std::uint64_t done, std::uint64_t total) {
            bar->Frames(frame, frames, total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total));
          };
        }
        return RenderRegion(f.View, f.Job);
      };
      if (OutputFormatInfo(options.Format).Video) {
        WriteVideo(options, renderFrame, *output, [&](int done) { frame = done + 1; });
        if (bar) bar->Finish();
        return kExitOk;
      }
      const TAnimationReport report = WriteAnimation(
          options, renderFrame, [&](std::span<const std::uint8_t> bytes) { output->Commit(bytes); },
          [&](int done) { frame = done + 1; }, job.Workers, [&](int i) {
            // Rebuilds the job of frame i to tell what it shows. It has to use the same FrameJob
            // and RegionFrame calls as renderFrame, or the location would not match the drawn
            // frame.
            if (!region) {
              const TRenderJob f = FrameJob(job, options, given, i);
              return TViewLocation{f.Recipe, WholeTriangleView(f.Range, options.Width, options.Height)};
            }
            const TRegionFrame f = RegionFrame(region->View, region->Job, options, given, i);
            return TViewLocation{f.Job.Recipe, f.View};
          });
      if (bar) bar->Finish();
      if (const std::string message = ReductionMessage(report); !message.empty()) {
        err << kProgram << ": " << message << '\n';
      }
      return kExitOk;
    }
    if (output && bands) {
      WriteBands(options, job, *output, progress);
      if (bar) bar->Finish();
      return kExitOk;
    }
    if (output) {
      // A placeholder that the render replaces in either branch.
      TBitmap picture(1, 1);
      if (region) {
        region->Job.Workers = job.Workers;
        // The progress function refers to bar, which lives until the end of the outer try block.
        region->Job.Progress = RegionProgress(bar);
        picture = RenderRegion(region->View, region->Job);
      } else {
        picture = options.Shade ? RenderShaded(job, progress, TShadedRows::AsHeld, parallel)
                                : RenderSampled(job, progress);
      }
      if (bar) bar->Finish();
      // A PNG carries the location of what it shows, for the explorer.
      const TTriangleView drawn =
          region ? region->View : WholeTriangleView(options.Settings.Range, options.Width, options.Height);
      // The picture, the recipe and the view all have to come from the same source, the region or
      // the whole triangle, so that the location written with the picture describes it.
      output->CommitPieces([&](const TOutputFile::TPieceSink& sink) {
        WritePicture(options.Format, picture, region ? region->Job.Recipe : job.Recipe, drawn, job.Workers, sink);
      });
    }
    // Statistics can follow a picture or stand alone; printing, animations and bands have returned
    // before this.
    if (options.Stats == TStatsFormat::Valuation) {
      const TRowRule& rule = region ? region->Job.Recipe.Rule : job.Recipe.Rule;
      // The modulus is all that is passed on of the rule, because K, L and M were checked to be 1,
      // 1 and 0.
      const TValuationStats stats =
          region ? CountValuationsInView(region->View, rule.Modulus, kMaxValuationRows)
                 : CountValuationsInRows(static_cast<std::uint64_t>(options.Settings.Range), rule.Modulus);
      if (bar) bar->Finish();
      out << ValuationTable(stats);
    } else if (options.Stats != TStatsFormat::None) {
      const TCellStats stats =
          region ? CountRegionCells(region->View, region->Job.Recipe.Rule, region->Job.Recipe.LockOnes, job.Workers,
                                    RegionProgress(bar))
                 : CountCells(job, progress);
      if (bar) bar->Finish();
      out << (options.Stats == TStatsFormat::Csv ? StatsCsv(stats) : StatsTable(stats));
    }
    return kExitOk;
  } catch (const TUsageError& e) {
    return Fail(err, e.what(), kExitUsage);
  } catch (const TFileCreateError& e) {
    return Fail(err, CreateMessage(e, options.Force), kExitFailure);
  } catch (const std::bad_alloc&) {
    // The size is that of the options after PlanRegion, so for a location it is the location's
    // own.
    return Fail(err,
                "not enough memory for a " + std::to_string(options.Width) + "x" + std::to_string(options.Height) +
                    " picture",
                kExitFailure);
  } catch (const std::exception& e) {
    // Has to stay last: std::bad_alloc is a std::exception too and would lose its own message.
    return Fail(err, e.what(), kExitFailure);
  }
}
