/*
 * Turns a flight request into a video file, or into the command line that makes one. The suffix of
 * the name picks the codec for both. RecordFlight checks codec and size before it opens the
 * output, then lets EncodeVideo ask for frames along the flight path and write them through the
 * file's random access. A cancel or a standard exception ends up in the returned outcome.
 */
#include "explore/FlightRecord.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <system_error>

#include "files/OutputFile.h"
#include "picture/FlightPath.h"
#include "picture/RegionRender.h"
#include "picture/VideoPipeline.h"
#include "picture/ViewLocation.h"
#include "triangle/Workers.h"

namespace {

// Each char is taken as unsigned because tolower is undefined for most negative values, which a
// plain char of a non-ASCII name can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A shell word: in single quotes unless it is plain.
std::string Quoted(const std::string& word) {
  const bool plain = std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '=' || c == ':' || c == ',';
  });
  // all_of is true of an empty word, so that case is tested apart and comes out as ''.
  if (plain && !word.empty()) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and opens
  // them again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string LocationOf(const TFlightRecordRequest& r, const TTriangleView& view) {
  TViewLocation l;
  l.Recipe = r.Settings.Recipe;
  l.View = view;
  return FormatLocation(l);
}

}  // namespace

std::optional<TVideoCodec> FlightCodecOf(const std::filesystem::path& path) {
  const std::string suffix = Lower(path.extension().string());
  if (suffix == ".mp4") return TVideoCodec::H264;
  if (suffix == ".webm") return TVideoCodec::Vp9;
  if (suffix == ".mkv") return TVideoCodec::Ffv1;
  return std::nullopt;
}

std::string FlightCommand(const TFlightRecordRequest& r) {
  const std::string from = r.FromHome ? std::string("home") : LocationOf(r, r.From);
  std::string command = "corvana-render " + Quoted("--animate=zoom:" + from + ":" + LocationOf(r, r.To) + ":" +
                                                   std::to_string(r.Frames));
  if (r.FromHome) command += " --size=" + std::to_string(r.To.Width()) + "x" + std::to_string(r.To.Height());
  command += " --fps=" + std::to_string(r.Fps);
  // An unknown suffix gives nullopt, which also differs from Ffv1, so just .mkv goes without a
  // quality.
  if (FlightCodecOf(r.Path) != TVideoCodec::Ffv1) command += " --quality=" + std::to_string(r.Quality);
  return command + " " + Quoted(r.Path.string());
}

TViewSaveOutcome RecordFlight(const TFlightRecordRequest& r, const TFlightProgress& progress,
                              const std::atomic<bool>& cancel) {
  using TState = TViewSaveOutcome::TState;
  const std::string path = r.Path.string();
  TViewSaveOutcome outcome;
  try {
    const std::optional<TVideoCodec> codec = FlightCodecOf(r.Path);
    if (!codec) throw std::invalid_argument("the name must end in .mp4, .webm or .mkv");
    TVideoSettings settings;
    settings.Codec = *codec;
    settings.Width = r.To.Width();
    settings.Height = r.To.Height();
    settings.Fps = r.Fps;
    settings.Quality = r.Quality;
    settings.Frames = r.Frames;
    if (const std::string refusal = VideoSizeRefusal(*codec, settings.Width, settings.Height); !refusal.empty()) {
      throw std::invalid_argument(refusal);
    }
    const TFlightPath flight(r.From, r.To, r.Frames);
    TOutputFile output(r.Path, /*replace=*/true);
    TWorkers workers(r.Threads);
    TRegionJob job;
    job.Recipe = r.Settings.Recipe;
    if (workers.Threads() > 1) job.Workers = &workers;
    output.CommitRandomAccess([&](const TOutputFile::TRandomAccess& file) {
      EncodeVideo(
          settings, TVideoFile{file.Write, file.Read}, r.Frames,
          [&](int i) { return RenderRegion(flight.Frame(i), job); },
          [&](int i) {
            // i counts from 0: after the first of 150 frames progress is told 1 and 150.
            if (progress) progress(i + 1, r.Frames);
          },
          [&] { return cancel.load(std::memory_order_relaxed); });
    });
    // Reached only once the commit has returned; the error handlers below leave State at its
    // default.
    outcome.State = TState::Saved;
  } catch (const TVideoCancelled&) {
    outcome.State = TState::Cancelled;
  } catch (const TFileCreateError& e) {
    outcome.Message = e.what();
    outcome.Reason = e.ReasonText();
  } catch (const std::bad_alloc&) {
    // bad_alloc and system_error are std::exceptions too, so their handlers must stand before the
    // general one to give their own texts.
    outcome.Message = "Cannot record " + path;
    outcome.Reason = "not enough memory for frames of " + std::to_string(r.To.Width()) + "x" +
                     std::to_string(r.To.Height()) + " pixels; choose a smaller size";
  } catch (const std::system_error& e) {
    outcome.Message = "Cannot record " + path + ": cannot start the threads that paint the frames";
    outcome.Reason = e.code().message();
  } catch (const std::exception& e) {
    outcome.Message = "Cannot record " + path;
    outcome.Reason = e.what();
  }
  return outcome;
}
