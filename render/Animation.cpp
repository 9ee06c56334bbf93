/*
 * Turns one render request into a series of frames and writes them. FrameJob and RegionFrame
 * derive a frame from the base job and the frame's number alone, and PlanZoom settles the recipe
 * and the two end views of a flight. The checks of rows and memory are separate functions that
 * throw; WriteAnimation does not call them, so they have to run before it. WriteAnimation draws
 * the frames in order, one at a time, and either saves each as its own picture or feeds an encoder
 * whose bytes go to commit at the end.
 */
#include "render/Animation.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "files/FileCreateError.h"
#include "files/OutputFile.h"
#include "picture/AnimationEncoder.h"
#include "picture/ArithmeticColoring.h"
#include "picture/OutputFormats.h"
#include "render/FramePattern.h"
#include "render/PictureWrite.h"
#include "picture/FlightPath.h"
#include "picture/PictureLimits.h"
#include "picture/ViewLocation.h"
#include "palette/RenderPalette.h"
#include "render/UsageError.h"
#include "palette/PaletteTable.h"
#include "picture/RecipeColors.h"
#include "render/JobColors.h"

namespace {

// Rounds up by adding 2^20 - 1 before the shift, so 1 byte reads as 1 MiB and not 0, while exactly
// 2^20 bytes stay 1 MiB.
std::string Mebibytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

}  // namespace

TRenderJob FrameJob(const TRenderJob& base, const TRenderOptions& options, const TGivenColors& given, int frame) {
  TRenderJob job = base;
  const std::int64_t value = options.Animate.ValueOf(frame);
  if (options.Animate.Kind == TAnimateKind::Modulus) {
    job.Recipe.Rule.Modulus = static_cast<std::int32_t>(value);
    // The colours belong to the modulus, so they are set after it; in the other order the frame
    // would take the colours of the base modulus.
    SetJobColors(job.Recipe, options, given);
  } else if (options.Animate.Kind == TAnimateKind::Palette) {
    // Turns the base table by the frame's number instead of turning the previous frame's table, so
    // no state passes from frame to frame.
    job.Recipe.Colors = CycledTable(base.Recipe.Colors, PaletteSpan(base.Recipe), base.Recipe.BlackZero, frame,
                                    options.Animate.Frames);
  } else {
    job.Range = static_cast<int>(value);
  }
  return job;
}

TRegionFrame RegionFrame(const TTriangleView& view, const TRegionJob& job, const TRenderOptions& options,
                         const TGivenColors& given, int frame) {
  TRegionFrame f{view, job};
  const std::int64_t value = options.Animate.ValueOf(frame);
  if (options.Animate.Kind == TAnimateKind::Zoom) {
    // The path is rebuilt from the two end views for each frame, so a frame can be asked for
    // without the ones before it.
    f.View = TFlightPath(options.Animate.ZoomFromView, options.Animate.ZoomToView, options.Animate.Frames).Frame(frame);
  } else if (options.Animate.Kind == TAnimateKind::Modulus) {
    f.Job.Recipe.Rule.Modulus = static_cast<std::int32_t>(value);
    SetJobColors(f.Job.Recipe, options, given);
  } else if (options.Animate.Kind == TAnimateKind::Palette) {
    f.Job.Recipe.Colors = CycledTable(job.Recipe.Colors, PaletteSpan(job.Recipe), job.Recipe.BlackZero, frame,
                                      options.Animate.Frames);
  } else {
    // The value is the new top row. CheckRegionOptions refuses negative ones for a region, so the
    // cast to unsigned keeps the number.
    f.View = view.MovedTo(static_cast<std::uint64_t>(value));
  }
  return f;
}

void CheckRegionAnimation(const TTriangleView& view, const TRegionJob& job, const TRenderOptions& options) {
  const TAnimateRequest& a = options.Animate;
  // The deepest row a frame shows: the last pixel line's.
  const auto lastShown = [](const TTriangleView& v) {
    std::uint64_t n = 0;
    // Goes from the bottom line upward because RowAt can fail for a line that shows no row; the
    // first line that has one gives the deepest row.
    for (int y = v.Height() - 1; y >= 0; --y) {
      if (v.RowAt(y, n)) return n;
    }
    return n;
  };
  if (a.Kind == TAnimateKind::Zoom) {
    const TFlightPath path(a.ZoomFromView, a.ZoomToView, a.Frames);
    std::uint64_t deepest = 0;
    // Every frame is looked at, not just the two ends, so nothing is assumed about how the depth
    // changes in between.
    for (int i = 0; i < a.Frames; ++i) deepest = std::max(deepest, lastShown(path.Frame(i)));
    // The rule is the same throughout a flight, so one test at the deepest row stands for all the
    // frames.
    const std::string refusal = RegionRowRefusal(job.Recipe.Rule, job.Recipe.LockOnes, deepest);
    if (!refusal.empty()) throw TUsageError(refusal);
    return;
  }
  if (a.Kind == TAnimateKind::Rows) {
    // The view keeps its height as it moves, so the frame with the larger top row is the deepest,
    // whether the animation runs down or up.
    const auto deepest = static_cast<std::uint64_t>(std::max(a.From, a.To));
    const std::uint64_t tall = view.LastCoveredRow() - view.TopRow();
    // tall is the distance from the top row to the last one covered. With the limit at 10^18 and a
    // deepest top row of 10^18 - 5, a distance of 10 is refused because 10 > 5. The subtraction
    // needs deepest to be at most kMaxRow, or it would wrap around.
    if (tall > TTriangleView::kMaxRow - deepest) {
      throw TUsageError("invalid --animate 'rows:" + a.FromText + ":" + a.ToText + ":" + std::to_string(a.Frames) +
                        "': the frame with top row " + std::to_string(deepest) + " would show rows " +
                        std::to_string(deepest) + " to " + std::to_string(deepest + tall) + ", past row 10^18");
    }
    // The view is moved only after the bound above has held.
    const std::string refusal =
        RegionRowRefusal(job.Recipe.Rule, job.Recipe.LockOnes, lastShown(view.MovedTo(deepest)));
    if (!refusal.empty()) throw TUsageError(refusal);
    return;
  }
  for (int i = 0; i < a.Frames; ++i) {
    TRowRule rule = job.Recipe.Rule;
    rule.Modulus = static_cast<std::int32_t>(a.ValueOf(i));
    const std::uint32_t p = job.Recipe.Prime;
    // The prime has to divide the modulus of each frame: with the exponent of 3, modulus 6 passes
    // since 6 % 3 = 0, and modulus 8 is refused since 8 % 3 = 2.
    if (job.Recipe.Coloring == TColoring::Valuation && rule.Modulus % static_cast<std::int32_t>(p) != 0) {
      throw TUsageError("the location is coloured by the exponent of " + std::to_string(p) + ", which modulus " +
                        std::to_string(rule.Modulus) + " of --animate does not hold: every modulus of the " +
                        "animation must be a multiple of " + std::to_string(p));
    }
    // The view stands still here and only the rule changes, so the deepest row is the same for
    // each frame but the answer may differ.
    const std::string refusal = RegionRowRefusal(rule, job.Recipe.LockOnes, lastShown(view));
    if (!refusal.empty()) throw TUsageError(refusal);
    const std::string coloring = ArithmeticColoringRefusal(job.Recipe.Coloring, rule, job.Recipe.LockOnes);
    if (!coloring.empty()) {
      // This message counts frames from 1, unlike those of WriteAnimation and ReductionMessage,
      // which count from 0.
      throw TUsageError(coloring + " (frame " + std::to_string(i + 1) + " of --animate)");
    }
  }
}

TZoomPlan PlanZoom(const TRenderOptions& options) {
  const TAnimateRequest& a = options.Animate;
  std::optional<TViewLocation> from, to;
  try {
    // An end that is "home" leaves its optional empty, and the rest of the function tells the two
    // kinds of end apart by that.
    if (a.ZoomFrom != "home") from = ParseLocation(a.ZoomFrom);
    if (a.ZoomTo != "home") to = ParseLocation(a.ZoomTo);
  } catch (const TViewError& e) {
    throw TUsageError(std::string("invalid --animate=zoom: ") + e.what());
  }
  TZoomPlan plan;
  if (from && to && !(from->Recipe == to->Recipe)) {
    throw TUsageError("the two locations of --animate=zoom draw different rules or colours; a flight keeps one "
                      "(they may differ only in the view)");
  }
  if (from || to) {
    // Two locations have equal recipes by now, so either would do. With one location, its recipe
    // serves the home end too.
    plan.Recipe = (from ? from : to)->Recipe;
  } else {
    const TDrawingSettings& s = options.Settings;
    plan.Recipe.Rule = {s.K, s.L, s.M, s.Modulus};
    plan.Recipe.LockOnes = options.LockOnes;
    plan.Recipe.SetMode(options.Mode);
    plan.Recipe.Drawing = options.Drawing;
    plan.Recipe.BlackZero = options.BlackZero;
  }
  // The size: --size's, else the locations' (which must agree), else the default.
  const bool sized = std::find(options.Given.begin(), options.Given.end(), "size") != options.Given.end();
  int width = options.Width, height = options.Height;
  if (!sized && (from || to)) {
    const TTriangleView& v = (from ? from : to)->View;
    width = v.Width();
    height = v.Height();
    // Without --size there is no ground to prefer one location's size to the other's. With --size
    // they may differ, since both are fitted to it below.
    if (from && to && (from->View.Width() != to->View.Width() || from->View.Height() != to->View.Height())) {
      throw TUsageError("the two locations of --animate=zoom are of different sizes (" +
                        std::to_string(from->View.Width()) + "x" + std::to_string(from->View.Height()) + " and " +
                        std::to_string(to->View.Width()) + "x" + std::to_string(to->View.Height()) +
                        "); give --size for the flight's");
    }
  }
  // Tested after the size is settled, so that it covers a size taken from a location as well as
  // one from --size.
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    throw TUsageError("a flight's frames are at most " + std::to_string(kMaxPictureSide) +
                      " pixels wide and high, not " + std::to_string(width) + "x" + std::to_string(height));
  }
  // Both ends get the same width and height, whichever kind they are, so all frames between them
  // can be of one size.
  const auto end = [&](const std::optional<TViewLocation>& l) {
    return l ? FittedView(l->View, width, height) : HomeView(kHomeRows, width, height);
  };
  plan.From = end(from);
  plan.To = end(to);
  // Compared after fitting, when both views have the same size. A single frame is accepted only if
  // the two ends coincide.
  if (a.Frames == 1 && !(plan.From == plan.To)) {
    throw TUsageError("invalid --animate=zoom: one frame cannot fly between two different views; give 2 or more");
  }
  return plan;
}

std::uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot tell. The largest number then means no limit, since no need
  // can exceed it and CheckAnimationMemory passes.
  if (pages <= 0 || size <= 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

void CheckAnimationMemory(const TRenderOptions& o, std::uint64_t memory) {
  // Three bytes a pixel. The sides are widened before multiplying because the product can pass 32
  // bits: 40000 x 40000 x 3 is 4.8 * 10^9.
  const std::uint64_t bitmap = static_cast<std::uint64_t>(o.Width) * static_cast<std::uint64_t>(o.Height) * 3;
  std::uint64_t need = bitmap;
  const std::optional<TAnimationFormat> animated = OutputFormatInfo(o.Format).Animation;
  // Only a single file in a format with an animation encoder adds the encoder's bound; otherwise
  // the need is the one bitmap.
  if (o.Animate.FramePattern.empty() && animated) {
    need += AnimationMemoryBound(*animated, o.Width, o.Height, o.Animate.Frames);
  }
  if (need > memory) {
    throw TUsageError("an animation of " + std::to_string(o.Animate.Frames) + " frames of " + std::to_string(o.Width) +
                      "x" + std::to_string(o.Height) + " pixels may need up to " + Mebibytes(need) +
                      " while it is made (a bound for frames that do not compress), more than the " +
                      Mebibytes(memory) + " of memory this machine has; use fewer frames, a smaller --size, or --frames");
  }
}

TAnimationReport WriteAnimation(const TRenderOptions& o, const std::function<TBitmap(int)>& render,
                                const std::function<void(std::span<const std::uint8_t>)>& commit,
                                const std::function<void(int)>& frameDone, TWorkers* workers,
                                const std::function<TViewLocation(int)>& locationOf) {
  const int frames = o.Animate.Frames;
  TAnimationReport report;
  report.Frames = frames;
  if (!o.Animate.FramePattern.empty()) {
    if (!o.Force) {
      // A loop of its own, so that a clash at the last name costs no drawing and leaves no
      // half-written series behind.
      for (int i = 0; i < frames; ++i) {
        const std::filesystem::path name = FrameName(o.Animate.FramePattern, i);
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name. A missing name shows in the returned type, which is why ec is not read.
        if (std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found) {
          throw TFileCreateError(name, std::make_error_code(std::errc::file_exists));
        }
      }
    }
    const TOutputFormatInfo& format = OutputFormatInfo(o.Format);
    for (int i = 0; i < frames; ++i) {
      // The pieces are committed only once the frame is complete, so when render throws, the loop
      // ends before CommitPieces is reached for this frame. Frames already committed stay.
      TOutputFile file(FrameName(o.Animate.FramePattern, i), o.Force);
      const TBitmap frame = render(i);
      file.CommitPieces([&](const TOutputFile::TPieceSink& sink) {
        // Without locationOf the format gets the bitmap alone; otherwise WritePicture also gets
        // the recipe and view of this frame.
        if (!locationOf) return format.Write(frame, workers, sink);
        const TViewLocation l = locationOf(i);
        WritePicture(o.Format, frame, l.Recipe, l.View, workers, sink);
      });
      if (frameDone) frameDone(i);
    }
    return report;
  }
  // The format must have an Animation entry here, as the optional is dereferenced without a test.
  const auto encoder = MakeAnimationEncoder(*OutputFormatInfo(o.Format).Animation);
  // The encoder's memory running out is told apart from a frame's picture's.
  const auto outOfMemory = [&](int frame) {
    return std::runtime_error("not enough memory to encode the animation (" + std::to_string(frames) + " frames of " +
                              std::to_string(o.Width) + "x" + std::to_string(o.Height) + " pixels" +
                              (frame < frames ? ", at frame " + std::to_string(frame) + " counting from 0" : std::string()) +
                              ")");
  };
  for (int i = 0; i < frames; ++i) {
    // Drawn outside the try, so a bad_alloc from render passes on unchanged.
    const TBitmap frame = render(i);
    try {
      encoder->AddFrame(frame, o.Animate.DelayMs);
    } catch (const std::bad_alloc&) {
      throw outOfMemory(i);
    }
    if (frameDone) frameDone(i);
  }
  TEncodedAnimation encoded;
  try {
    encoded = encoder->Finish();
  } catch (const std::bad_alloc&) {
    // frames is one past the last frame number, which makes the message leave the frame out: of 10
    // frames, 0 to 9 are named and 10 means the final step.
    throw outOfMemory(frames);
  }
  report.ReducedFrames = encoded.ReducedFrames;
  report.FirstReducedFrame = encoded.FirstReducedFrame;
  // Reached once, after all frames are encoded; if anything above throws, commit is not called.
  commit(encoded.Bytes);
  return report;
}

std::string ReductionMessage(const TAnimationReport& r) {
  // FirstReducedFrame names a frame only when some were reduced, so the count is tested first.
  if (r.ReducedFrames == 0) return {};
  return std::to_string(r.ReducedFrames) + " of " + std::to_string(r.Frames) +
         " frames had more than 256 colours, which GIF cannot hold, and were reduced to 256 (the first: frame " +
         std::to_string(r.FirstReducedFrame) + ", counting from 0); WebP keeps every colour";
}
