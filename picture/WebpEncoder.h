#pragma once

#include <cstdint>

#include "picture/AnimationEncoder.h"

struct WebPAnimEncoder;

// An animated WebP, through libwebp's WebPAnimEncoder: lossless, so every
// colour is stored exactly; loops forever; a frame's timestamp is the sum of
// the delays before it, and its duration its own delay. WebPAnimEncoder stores
// only the rectangle in which a frame differs from the one before, and a frame
// equal to the one before as a longer duration of that one; an animation of
// one frame may come out as a still WebP, whichever is smaller.
class TWebpEncoder final : public TAnimationEncoder {
 public:
  // Lossless effort, WebPConfigLosslessPreset's level 0 (fastest) ... 9
  // (smallest). Level 3 (method 3, quality 55) is the default: on 592 x 506
  // pictures of the triangle it was as small as levels up to 6 and several
  // times faster than them; see the report of the measurement in picture/.
  static constexpr int kDefaultLevel = 3;

  // What the memory bound counts (measured on 592 x 506 and 2048 x 2048
  // pictures at levels 0 ... 9, with room to spare): the canvases and the
  // lossless encoder's buffers for one frame, and the most an encoded frame
  // can take, 4.5 bytes a pixel for pixels that do not compress at all.
  static constexpr std::uint64_t kWorkingBytesPerPixel = 64;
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
};
