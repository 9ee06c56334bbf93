#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "picture/Bitmap.h"
#include "picture/VideoCodec.h"


struct TVideoSettings {
  static constexpr int kMinFps = 1;
  static constexpr int kMaxFps = 240;
  static constexpr int kDefaultFps = 30;
  static constexpr int kDefaultQuality = 75;

  TVideoCodec Codec = TVideoCodec::H264;
  int Width = 0;
  int Height = 0;
  int Fps = kDefaultFps;
  // 0 (smallest file) ... 100 (best picture) for the lossy codecs: H.264's
  // constant rate factor 51 - 0.41 q (75: about 20), VP9's 63 - 0.5 q (75:
  // about 25). The lossless codec keeps every pixel whatever it is.
  int Quality = kDefaultQuality;
  // How many frames will be added (at least): H.264's MP4 keeps room for the
  // index of that many at the front of the file.
  int Frames = 1;
};

// Why a codec cannot take pictures of this size; empty when it can. yuv420p
// halves the colour both ways, so H.264 and VP9 need even sides.
std::string VideoSizeRefusal(TVideoCodec codec, int width, int height);

// Where a video's container goes: written at offsets and read back, since the
// muxers go back over what they wrote (MP4 moves its index to the front,
// Matroska fills in the duration and the cues). Write and Read throw on failure.
struct TVideoFile {
  std::function<void(std::uint64_t offset, std::span<const std::uint8_t> bytes)> Write;
  std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> bytes)> Read;  // fewer at the end
};

// Encodes frames one at a time into a video file. Not thread-safe: one
// encoder belongs to one thread (the codecs start threads of their own).
class TVideoEncoder {
 public:
  // Throws std::invalid_argument for settings the codec refuses (the size:
  // VideoSizeRefusal; the frame rate outside kMinFps ... kMaxFps) and
  // std::runtime_error, saying what FFmpeg said, when the codec or the
  // container cannot be set up (a codec missing from this FFmpeg).
  TVideoEncoder(const TVideoSettings& settings, TVideoFile file);
  ~TVideoEncoder();
  TVideoEncoder(const TVideoEncoder&) = delete;
  TVideoEncoder& operator=(const TVideoEncoder&) = delete;

  // Adds a frame, shown for 1/Fps s. Throws std::invalid_argument for another
  // size than the settings', std::logic_error after Finish, std::runtime_error
  // when the library fails.
  void AddFrame(const TBitmap& frame);
  // Flushes the codec and writes the container's end. Throws std::logic_error
  // without a frame or when called twice, std::runtime_error on failure.
  void Finish();

  int Frames() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
