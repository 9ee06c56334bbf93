#pragma once

#include <cstdint>
#include <vector>

#include "picture/AnimationEncoder.h"

struct WebPAnimEncoder;

// An animated WebP, through libwebp's WebPAnimEncoder: lossless, so every
// colour is stored exactly; loops forever; a frame's timestamp is the sum of
// the delays before it, and its duration its own delay: one frame a frame
// added. WebPAnimEncoder stores only the rectangle in which a frame differs
// from the one before; a frame equal to the one before, which it merges into
// a longer duration of that one, is split off again as a frame that changes
// no pixel. An animation of one frame may come out as a still WebP, whichever
// is smaller.
class TWebpEncoder final : public TAnimationEncoder {
 public:
  // Lossless effort, WebPConfigLosslessPreset's level 0 (fastest) ... 9
  // (smallest). Level 3 (method 3, quality 30, as the preset sets them) is
  // the default: 20 frames of 592 x 506 (moduli 2 ... 21, 506 rows) took
  //   level       0     3     6     8     9
  //   KiB/frame  36.8  31.8  30.1  29.9   -     (remainder colours)
  //   ms/frame   13    33    59    140   1280   (128 rows: 5.0 KiB/frame)
  // so level 3 is within 6 % of the smallest files below level 9 at half the
  // time of level 6; level 0 is 2.5 times faster for files 15 % larger.
  static constexpr int kDefaultLevel = 3;

  // What the memory bound counts: WebPAnimEncoder's three canvases, the frame
  // handed to it, the lossless encoder's buffers and the candidate rectangles
  // it tries, measured on 1024 x 1024 frames of noise at 38 (level 0), 52
  // (level 3), 60 (level 8) and 73 (level 9) bytes a pixel; and the most an
  // encoded frame can take, 4.5 bytes a pixel for pixels that do not compress
  // at all (3.0 measured on noise).
  static constexpr std::uint64_t kWorkingBytesPerPixel = 64;  // levels 0 ... 8
  static constexpr std::uint64_t WorkingBytesPerPixel(int level) { return level >= 9 ? 96 : kWorkingBytesPerPixel; }
  static constexpr std::uint64_t kWorkingBytes = 1024 * 1024;
  static constexpr std::uint64_t FrameBytesBound(std::uint64_t pixels) { return pixels * 5 + 64 * 1024; }

  // Throws std::invalid_argument for a level outside 0 ... 9.
  explicit TWebpEncoder(int level = kDefaultLevel);
  ~TWebpEncoder() override;

 protected:
  void EncodeFrame(const TBitmap& frame, int delayMs) override;
  TEncodedAnimation Assemble() override;

 private:
  int level_;
  WebPAnimEncoder* encoder_ = nullptr;
  int timestampMs_ = 0;  // of the next frame
  std::vector<int> delays_;  // of the frames added
};
