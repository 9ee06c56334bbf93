#include "render/Run.h"

#include <functional>
#include <new>
#include <optional>

#include "files/FileCreateError.h"
#include "render/Animation.h"
#include "render/CellStats.h"
#include "render/PrintEntries.h"
#include "render/ColorFile.h"
#include "render/CommandLine.h"
#include "render/HelpText.h"
#include "files/OutputFile.h"
#include "picture/OutputFormats.h"
#include "render/ProgressBar.h"
#include "render/RenderPalette.h"
#include "render/SampledRender.h"
#include "render/ShadedRender.h"
#include "render/UsageError.h"
#include "triangle/Workers.h"

namespace {

constexpr char kProgram[] = "corvana-render";

int Fail(std::ostream& err, const std::string& message, int code) {
  err << kProgram << ": " << message << '\n';
  return code;
}

std::string CreateMessage(const TFileCreateError& e, bool force) {
  std::string message = "cannot create file " + e.Path().string() + ": " + e.ReasonText();
  if (e.Reason() == std::errc::file_exists && !force) message += " (use --force to replace it)";
  return message;
}

TRenderJob JobOf(const TRenderOptions& options, const TGivenColors& given) {
  TRenderJob job;
  job.Settings = options.Settings;
  job.Mode = options.Mode;
  job.LockOnes = options.LockOnes;
  job.Colors = RenderColors(options.Settings.Modulus, options.Drawing, options.BlackZero, given);
  job.Width = options.Width;
  job.Height = options.Height;
  return job;
}

}  // namespace

int RunRender(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  TCommandLine line;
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
  const TRenderOptions& options = line.Options;

  try {
    TGivenColors given;
    if (!options.ColorFile.empty()) given = ReadColorFile(options.ColorFile);
    const bool animating = options.Animate.Kind != TAnimateKind::None;
    if (options.Print.Active) CheckPrintable(options);
    if (animating) CheckAnimationMemory(options);

    // Made before the render, so that a file that cannot be written fails at once.
    std::optional<TOutputFile> output;
    if (!options.Output.empty()) output.emplace(options.Output, options.Force);

    TWorkers workers(options.Threads);
    TRenderJob job = JobOf(options, given);
    if (workers.Threads() > 1) job.Workers = &workers;
    std::optional<TProgressBar> bar;
    if (errIsTerminal && !options.Quiet) bar.emplace(err);
    const TRowProgress progress = bar ? TRowProgress([&](int row, int range) { bar->Rows(row, range); })
                                      : TRowProgress();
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
      int frame = 0;
      const int frames = options.Animate.Frames;
      const TRowProgress frameProgress =
          bar ? TRowProgress([&](int row, int range) {
                  bar->Frames(frame, frames, (row + 1.0) * (row + 2.0) / (range * (range + 1.0)));
                })
              : TRowProgress();
      const auto render = [&](const TRenderJob& frameJob) {
        return options.Shade ? RenderShaded(frameJob, frameProgress, TShadedRows::AsHeld, parallel)
                             : RenderSampled(frameJob, frameProgress);
      };
      const TAnimationReport report = WriteAnimation(
          job, options, given, render, [&](std::span<const std::uint8_t> bytes) { output->Commit(bytes); },
          [&](int done) { frame = done + 1; });
      if (bar) bar->Finish();
      if (const std::string message = ReductionMessage(report); !message.empty()) {
        err << kProgram << ": " << message << '\n';
      }
      return kExitOk;
    }
    if (output) {
      const TBitmap picture = options.Shade ? RenderShaded(job, progress, TShadedRows::AsHeld, parallel)
                                            : RenderSampled(job, progress);
      if (bar) bar->Finish();
      output->Commit(OutputFormatInfo(options.Format).Encode(picture));
    }
    if (options.Stats != TStatsFormat::None) {
      const TCellStats stats = CountCells(job, progress);
      if (bar) bar->Finish();
      out << (options.Stats == TStatsFormat::Csv ? StatsCsv(stats) : StatsTable(stats));
    }
    return kExitOk;
  } catch (const TUsageError& e) {
    return Fail(err, e.what(), kExitUsage);
  } catch (const TFileCreateError& e) {
    return Fail(err, CreateMessage(e, options.Force), kExitFailure);
  } catch (const std::bad_alloc&) {
    return Fail(err,
                "not enough memory for a " + std::to_string(options.Width) + "x" + std::to_string(options.Height) +
                    " picture",
                kExitFailure);
  } catch (const std::exception& e) {
    return Fail(err, e.what(), kExitFailure);
  }
}
