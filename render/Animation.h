#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "picture/Bitmap.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "render/ColorFile.h"
#include "picture/RenderJob.h"
#include "render/RenderOptions.h"

// The job of frame `frame` of --animate: the single render's job with the
// frame's modulus (and the colours the single render of that modulus takes:
// --drawing, --palette, --colors and --black-zero apply to every frame alike)
// or range, or with palette:FRAMES its colours turned (CycledTable in
// palette/PaletteTable.h) over the values the colouring uses.
TRenderJob FrameJob(const TRenderJob& base, const TRenderOptions& options, const TGivenColors& given, int frame);

// Frame `frame` of --animate over a region (--rows, --entries, --location):
// with rows:FROM:TO:FRAMES the view moved straight down (TTriangleView::MovedTo)
// to the frame's top row, the same size, scales and left edge, so that the
// frames are equally tall; with modulus:FROM:TO the same view under the
// frame's modulus, in the colours a single render of that modulus takes;
// with palette:FRAMES the same view in the frame's turned colours.
struct TRegionFrame {
  TTriangleView View;
  TRegionJob Job;
};
TRegionFrame RegionFrame(const TTriangleView& view, const TRegionJob& job, const TRenderOptions& options,
                         const TGivenColors& given, int frame);
// A zoom flight's recipe (its colours aside) and its two views at the
// picture's size, from --animate=zoom's ends: "home" (the explorer's Home:
// rows 0 ... kHomeRows-1) or location strings, which must agree on everything
// but the view; "home" takes the other end's recipe, or with two the command
// line's. A location of another size than --size is fitted to it: the same
// middle, both scales grown or shrunk by one factor so that its region shows.
struct TZoomPlan {
  TPictureRecipe Recipe;
  TTriangleView From;
  TTriangleView To;
};
inline constexpr std::uint64_t kHomeRows = 128;
// `options` gives the recipe for two "home" ends and the size, if --size was given.
TZoomPlan PlanZoom(const TRenderOptions& options);

// Throws TUsageError, before anything is drawn, when a frame's rows would pass
// row 10^18 or lie deeper than its rule reaches (RegionRowRefusal).
void CheckRegionAnimation(const TTriangleView& view, const TRegionJob& job, const TRenderOptions& options);

// The physical memory of this machine, in bytes (sysconf).
std::uint64_t PhysicalMemory();

// Throws TUsageError when the animation's worst-case memory
// (AnimationMemoryBound, plus the one frame's bitmap) is more than
// `memory` bytes, saying both numbers. Numbered frames need only their bitmap.
void CheckAnimationMemory(const TRenderOptions& options, std::uint64_t memory = PhysicalMemory());

// What an animation told about itself.
struct TAnimationReport {
  int Frames = 0;
  int ReducedFrames = 0;       // GIF frames of more than 256 colours
  int FirstReducedFrame = -1;  // counted from 0
};

// Renders every frame with `render` (given its number) and writes them: numbered still pictures
// (--frames, each made whole, an existing one replaced only with --force, all
// names checked before the first frame is drawn), or one animated file through
// `commit`. frameDone(i) is told after frame i. `workers` (may be null) share
// encoding the still pictures.
// `locationOf` (may be empty) gives what frame i shows, which each numbered
// PNG carries in its text chunks as the single picture does.
TAnimationReport WriteAnimation(const TRenderOptions& options, const std::function<TBitmap(int frame)>& render,
                                const std::function<void(std::span<const std::uint8_t>)>& commit,
                                const std::function<void(int frame)>& frameDone = {},
                                TWorkers* workers = nullptr,
                                const std::function<TViewLocation(int frame)>& locationOf = {});

// The line stderr gets when GIF frames had their colours reduced; empty when none were.
std::string ReductionMessage(const TAnimationReport& report);
