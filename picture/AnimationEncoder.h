#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "picture/Bitmap.h"

// The animated formats an animation can be written as.
enum class TAnimationFormat {
  Gif,   // GIF89a through giflib: looping, at most 256 colours a frame
  Webp,  // animated WebP through libwebp's WebPAnimEncoder: looping, lossless
};

// What Finish hands back: the file's bytes, and what the caller may have to
// tell the user about them.
struct TEncodedAnimation {
  std::vector<std::uint8_t> Bytes;
  int Frames = 0;  // frames added, each a frame of the file
  // Frames that had more colours than the format holds and were stored with
  // fewer (GIF: more than 256, reduced by median cut); 0 for WebP.
  int ReducedFrames = 0;
  int FirstReducedFrame = -1;  // counted from 0; -1 when none was reduced
};

// Writes an animation one frame at a time, holding the encoded frames (not the
// bitmaps) until Finish assembles the file. Both libraries work that way:
// WebPAnimEncoder keeps its encoded frames until it assembles them, and a GIF
// names its global colour table in its header, which is known only once the
// last frame is in. Every frame is shown whole, for its own delay, and the
// animation loops forever.
//
// Not thread-safe: one encoder belongs to one thread. (It starts no threads;
// libwebp is told to use none.)
class TAnimationEncoder {
 public:
  // The most frames an animation may have. 10000 frames of the default
  // 592 x 506 picture are about 11 GiB of bitmaps, which is why nothing here
  // holds more than the frame being added; what the encoded frames take is
  // bounded by AnimationMemoryBound.
  static constexpr int kMaxFrames = 10000;
  // Delays a frame may have, in milliseconds: from 1 ms to one minute. Every
  // delay of every frame fits WebP's 24-bit durations and GIF's 16-bit delays
  // (in 1/100 s), and kMaxFrames * kMaxDelayMs fits WebP's int timestamps.
  static constexpr int kMinDelayMs = 1;
  static constexpr int kMaxDelayMs = 60'000;

  virtual ~TAnimationEncoder() = default;
  TAnimationEncoder(const TAnimationEncoder&) = delete;
  TAnimationEncoder& operator=(const TAnimationEncoder&) = delete;

  // Adds a frame shown for delayMs. The first frame fixes the animation's size.
  // Throws std::invalid_argument for a frame of another size than the first or
  // a delay outside kMinDelayMs ... kMaxDelayMs, std::length_error for a frame
  // beyond kMaxFrames, std::logic_error after Finish, std::runtime_error when
  // the library fails (then the encoder is spent).
  void AddFrame(const TBitmap& frame, int delayMs);

  // The animation's file. Throws std::logic_error when no frame was added or
  // Finish was called before; std::runtime_error when the library fails.
  TEncodedAnimation Finish();

  int Frames() const { return frames_; }
  int Width() const { return width_; }    // 0 before the first frame
  int Height() const { return height_; }  // 0 before the first frame

 protected:
  TAnimationEncoder() = default;

  // Called with checked arguments; the first call comes with the first frame.
  virtual void EncodeFrame(const TBitmap& frame, int delayMs) = 0;
  // Called once, after at least one frame.
  virtual TEncodedAnimation Assemble() = 0;

 private:
  int frames_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

std::unique_ptr<TAnimationEncoder> MakeAnimationEncoder(TAnimationFormat format);

// An upper bound on the bytes an animation of `frames` frames of width x height
// pixels takes while it is encoded, up to and including the returned bytes
// (the frames' bitmaps, which the caller makes one at a time, not counted):
// the encoder's working buffers for one frame plus twice the largest size the
// encoded frames can have (the encoded frames, and the file assembled from
// them, exist together at the end). With P = width * height and F = frames:
//   GIF:  40 P + 256 KiB  +  2 F (3 P / 2 + P / 128 + 1 KiB)
//   WebP: 64 P + 1 MiB    +  2 F (5 P + 64 KiB)      (at the default level)
// (TGifEncoder and TWebpEncoder say what each term holds). For 592 x 506:
// 100 frames 98 MiB (GIF) and 317 MiB (WebP), 10000 frames 8.4 and 29 GiB.
// The bound is for frames that do not compress at all; pictures of the
// triangle compress 15 to 100 times better (20 frames of 592 x 506 took 13 to
// 37 KiB a frame), so a caller may well go on where the bound is large and
// watch the memory instead. Throws std::invalid_argument for sides outside
// 1 ... TBitmap::kMaxSide or frames outside 1 ... kMaxFrames.
std::uint64_t AnimationMemoryBound(TAnimationFormat format, int width, int height, int frames);
