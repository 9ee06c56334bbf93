#pragma once

#include <cstdint>
#include <memory>

#include "picture/AnimationEncoder.h"

// An animated GIF89a, compressed by giflib: a NETSCAPE2.0 extension that loops
// forever, then every frame whole (0, 0, width, height), opaque, not
// interlaced, left in place when the next comes (disposal 1), with its delay in
// a graphic control extension.
//
// Delays: GIF counts them in 1/100 s, so delayMs is stored as the nearest
// whole number of hundredths, halves up: (delayMs + 5) / 10. Delays under
// 5 ms become 0. Most browsers and viewers show a delay of 0 or 1 hundredth
// (anything under 15 ms here; 20 ms is the shortest shown as asked) as 100 ms;
// the delay is stored as asked all the same.
//
// Colours: a frame with at most 256 colours keeps them exactly. The global
// colour table takes the colours of the frames in order of first appearance as
// long as all of them fit in 256; a frame whose colours are all in it uses it,
// any other frame gets its own local table. A frame with more than 256 colours
// is reduced to 256 by median cut (MedianCut), each pixel taking the entry of
// its colour's box, and is counted in TEncodedAnimation::ReducedFrames.
//
// A frame equal to the one before it, pixel for pixel, is stored as that
// one's image block again, with its own delay: one frame a frame added.
class TGifEncoder final : public TAnimationEncoder {
 public:
  static constexpr int kMaxColors = 256;
  static constexpr int kMaxDelayCentiseconds = 0xFFFF;

  // What the memory bound counts: working buffers (the previous frame, giflib's
  // output for the frame being coded, and for a frame of more than 256
  // colours its colour counts and the median cut's: 29 bytes a pixel at most,
  // 30 measured on 1024 x 1024 frames of noise before the counts were
  // reserved exactly), and the most an encoded frame can take: an LZW code of
  // at most 12 bits a pixel, a clear code every 3838 codes, in blocks of 255
  // bytes, a local table and headers (1.37 bytes a pixel measured on noise).
  static constexpr std::uint64_t kWorkingBytesPerPixel = 40;
  static constexpr std::uint64_t kWorkingBytes = 256 * 1024;
  static constexpr std::uint64_t FrameBytesBound(std::uint64_t pixels) { return pixels * 3 / 2 + pixels / 128 + 1024; }

  // GIF's delay for delayMs: nearest hundredth of a second, halves up.
  static constexpr int DelayCentiseconds(int delayMs) { return (delayMs + 5) / 10; }

  TGifEncoder();
  ~TGifEncoder() override;

 protected:
  void EncodeFrame(const TBitmap& frame, int delayMs) override;
  TEncodedAnimation Assemble() override;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
