#include "render/Run.h"

#include <functional>
#include <new>
#include <optional>

#include "files/FileCreateError.h"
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

    // Made before the render, so that a file that cannot be written fails at once.
    TOutputFile output(options.Output, options.Force);

    TWorkers workers(options.Threads);
    TRenderJob job = JobOf(options, given);
    if (workers.Threads() > 1) job.Workers = &workers;
    std::optional<TProgressBar> bar;
    if (errIsTerminal && !options.Quiet) bar.emplace(err);
    const TRowProgress progress = bar ? TRowProgress([&](int row, int range) { bar->Rows(row, range); })
                                      : TRowProgress();
    // The shaded render splits its painting into parts of columns on the threads.
    TShadeParallel parallel;
    if (job.Workers != nullptr) {
      parallel.Parts = workers.Threads();
      parallel.Run = [&workers](int parts, const std::function<void(int)>& fn) { workers.Run(parts, fn); };
    }
    const TBitmap picture =
        options.Shade ? RenderShaded(job, progress, TShadedRows::AsHeld, parallel) : RenderSampled(job, progress);
    if (bar) bar->Finish();

    output.Commit(OutputFormatInfo(options.Format).Encode(picture));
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
