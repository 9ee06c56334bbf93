#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "picture/Bitmap.h"
#include "render/ColorFile.h"
#include "render/RenderJob.h"
#include "render/RenderOptions.h"

// The job of frame `frame` of --animate: the single render's job with the
// frame's modulus (and the colours the single render of that modulus takes:
// --drawing, --colors and --black-zero apply to every frame alike) or range.
TRenderJob FrameJob(const TRenderJob& base, const TRenderOptions& options, const TGivenColors& given, int frame);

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

// Renders every frame with `render` and writes them: numbered still pictures
// (--frames, each made whole, an existing one replaced only with --force, all
// names checked before the first frame is drawn), or one animated file through
// `commit`. frameDone(i) is told after frame i.
TAnimationReport WriteAnimation(const TRenderJob& base, const TRenderOptions& options, const TGivenColors& given,
                                const std::function<TBitmap(const TRenderJob&)>& render,
                                const std::function<void(std::span<const std::uint8_t>)>& commit,
                                const std::function<void(int frame)>& frameDone = {});

// The line stderr gets when GIF frames had their colours reduced; empty when none were.
std::string ReductionMessage(const TAnimationReport& report);
