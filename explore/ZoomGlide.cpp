/*
 * Works out the view for one frame of a wheel zoom, handing back the end views themselves where no
 * step between them applies.
 */
#include "explore/ZoomGlide.h"

#include <cmath>
#include <cstdint>

namespace {

// A frame's factor as a ratio over this denominator: far finer than a pixel.
constexpr std::uint64_t kFactorDen = std::uint64_t{1} << 20;

double ToDouble(TRatio r) { return static_cast<double>(r.Num) / static_cast<double>(r.Den); }

}  // namespace

TExploreView TZoomGlide::At(int frame) const {
  if (frame >= kFrames || from_.Width() != to_.Width() || from_.Height() != to_.Height()) return to_;
  if (frame <= 0) return from_;
  const double whole = ToDouble(to_.Scale()) / ToDouble(from_.Scale());
  // Equal frames multiply the scale equally: for a whole factor of 32 over 5 frames, frame 1 gives
  // 2 and frame 2 gives 4.
  const double part = std::pow(whole, static_cast<double>(frame) / kFrames);
  const auto num = static_cast<std::uint64_t>(std::llround(part * static_cast<double>(kFactorDen)));
  if (num == 0 || num == kFactorDen) return to_;
  TExploreView v = from_;
  v.ZoomAbout(x_, y_, num, kFactorDen);
  return v;
}
