#include "picture/WebpEncoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool OutOfMemory(WebPEncodingError error) {
  return error == VP8_ENC_ERROR_OUT_OF_MEMORY || error == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY;
}

// Frees the bytes of a WebPData when it goes.
struct TDataClear {
  WebPData& d;
  ~TDataClear() { WebPDataClear(&d); }
};

// libwebp's failure as an exception: std::bad_alloc when its memory ran out,
// which WebPAnimEncoder tells only in the picture's error code (encoding) or
// as WebPMuxError -3, WEBP_MUX_MEMORY_ERROR, in its error text (assembling).
[[noreturn]] void ThrowWebpError(const char* what, WebPAnimEncoder* encoder, const WebPPicture* picture = nullptr) {
  if (picture != nullptr && OutOfMemory(picture->error_code)) throw std::bad_alloc();
  const char* text = encoder != nullptr ? WebPAnimEncoderGetError(encoder) : nullptr;
  const std::string error = text != nullptr ? text : "";
  if (error.find(": " + std::to_string(WEBP_MUX_MEMORY_ERROR) + ".") != std::string::npos) throw std::bad_alloc();
  throw std::runtime_error(std::string("WebP encoder: ") + what + (error.empty() ? std::string() : ": " + error));
}

// A picture of libwebp that frees its pixels when it goes.
struct TWebpPicture {
  TWebpPicture() {
    if (!WebPPictureInit(&picture)) throw std::runtime_error("WebP encoder: library version mismatch");
  }
  ~TWebpPicture() { WebPPictureFree(&picture); }
  TWebpPicture(const TWebpPicture&) = delete;
  TWebpPicture& operator=(const TWebpPicture&) = delete;

  WebPPicture picture;
};

// A mux of libwebp that deletes itself when it goes.
struct TMux {
  explicit TMux(WebPMux* m) : mux(m) {}
  ~TMux() { Delete(); }
  void Delete() {
    WebPMuxDelete(mux);
    mux = nullptr;
  }
  TMux(const TMux&) = delete;
  TMux& operator=(const TMux&) = delete;

  WebPMux* mux;
};

void CheckMux(WebPMuxError error, const char* what) {
  if (error == WEBP_MUX_MEMORY_ERROR) throw std::bad_alloc();
  if (error != WEBP_MUX_OK) throw std::runtime_error(std::string("WebP encoder: ") + what + " (mux error " + std::to_string(error) + ")");
}

// A lossless 1 x 1 picture of one fully transparent pixel: drawn with
// blending, it leaves the canvas as it is.
WebPData TransparentPixel() {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw std::runtime_error("WebP encoder: library version mismatch");
  config.lossless = 1;
  config.exact = 1;
  WebPPicture p;
  if (!WebPPictureInit(&p)) throw std::runtime_error("WebP encoder: library version mismatch");
  p.use_argb = 1;
  p.width = 1;
  p.height = 1;
  if (!WebPPictureAlloc(&p)) throw std::bad_alloc();
  p.argb[0] = 0;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  p.writer = WebPMemoryWrite;
  p.custom_ptr = &writer;
  const bool ok = WebPEncode(&config, &p) != 0;
  const WebPEncodingError error = p.error_code;
  WebPPictureFree(&p);
  if (!ok) {
    WebPMemoryWriterClear(&writer);
    if (OutOfMemory(error)) throw std::bad_alloc();
    throw std::runtime_error("WebP encoder: cannot encode a repeated frame (error " + std::to_string(error) + ")");
  }
  return {writer.mem, writer.size};
}

// WebPAnimEncoder stores a frame equal to the one before it as a longer
// duration of that one, and has no option against it. Its frames' durations
// are sums of consecutive delays, and every delay is at least 1 ms, so the
// running sums tell which frames were merged. Rebuilds `data` with one frame
// a delay: a merged frame shows for its own delay, then each repeat is a
// blended transparent pixel (which changes nothing) for the repeat's delay;
// a merged frame that clears its rectangle to the background for the next
// one does so after its last repeat instead, which is drawn as the frame
// again (drawn over itself, opaque or fully transparent pixels give the same
// canvas). The file holds each frame's encoded bytes once, as before.
void SplitMergedFrames(WebPData& data, std::span<const int> delays, int width, int height) {
  std::vector<WebPMuxFrameInfo> frames;
  std::vector<std::size_t> firstDelay;  // per frame of `data`, the first delay it covers
  TMux source(WebPMuxCreate(&data, 0));
  if (source.mux == nullptr) throw std::runtime_error("WebP encoder: cannot read back the assembled animation");
  int count = 0;
  CheckMux(WebPMuxNumChunks(source.mux, WEBP_CHUNK_ANMF, &count), "cannot count the animation's frames");
  const bool still = count == 0;  // one frame, stored as a still picture
  if (still) count = 1;
  if (static_cast<std::size_t>(count) == delays.size()) return;

  const TMux out(WebPMuxNew());
  if (out.mux == nullptr) throw std::bad_alloc();
  WebPData pixel = TransparentPixel();
  const TDataClear clearPixel{pixel};
  std::size_t next = 0;  // the next delay
  for (int i = 1; i <= count; ++i) {
    WebPMuxFrameInfo frame;
    CheckMux(WebPMuxGetFrame(source.mux, static_cast<std::uint32_t>(i), &frame), "cannot read back a frame");
    const TDataClear clearFrame{frame.bitstream};
    if (still) {
      frame.id = WEBP_CHUNK_ANMF;
      frame.x_offset = 0;
      frame.y_offset = 0;
      frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
      frame.blend_method = WEBP_MUX_NO_BLEND;
    }
    // The delays this frame covers: first ... last.
    const std::size_t first = next;
    long long sum = 0;
    while (next < delays.size() && (still || sum < frame.duration)) sum += delays[next++];
    if (next == first || (!still && sum != frame.duration) || (still && next != delays.size())) {
      throw std::runtime_error("WebP encoder: frame " + std::to_string(i) + "'s duration of " +
                               std::to_string(frame.duration) + " ms is no sum of the frames' delays");
    }
    const std::size_t last = next - 1;
    const WebPMuxAnimDispose dispose = frame.dispose_method;
    WebPMuxFrameInfo shown = frame;
    shown.duration = delays[first];
    if (last > first) shown.dispose_method = WEBP_MUX_DISPOSE_NONE;
    CheckMux(WebPMuxPushFrame(out.mux, &shown, 1), "cannot add a frame");
    for (std::size_t r = first + 1; r <= last; ++r) {
      WebPMuxFrameInfo repeat{};
      repeat.id = WEBP_CHUNK_ANMF;
      repeat.duration = delays[r];
      repeat.dispose_method = WEBP_MUX_DISPOSE_NONE;
      repeat.blend_method = WEBP_MUX_BLEND;
      if (r == last && dispose == WEBP_MUX_DISPOSE_BACKGROUND) {
        repeat = frame;
        repeat.duration = delays[r];
      } else {
        repeat.bitstream = pixel;
      }
      CheckMux(WebPMuxPushFrame(out.mux, &repeat, 1), "cannot add a repeated frame");
    }
  }
  if (next != delays.size()) throw std::runtime_error("WebP encoder: the animation holds fewer frames than were added");
  WebPMuxAnimParams params{0xFFFFFFFFU, 0};  // white, looping forever, as a still one would have been
  if (!still) CheckMux(WebPMuxGetAnimationParams(source.mux, &params), "cannot read back the animation's loop");
  CheckMux(WebPMuxSetAnimationParams(out.mux, &params), "cannot set the animation's loop");
  CheckMux(WebPMuxSetCanvasSize(out.mux, width, height), "cannot set the animation's size");
  // The frames are copied into `out`: the first file goes before the second
  // is assembled, so that two copies of the frames exist at a time, not three.
  source.Delete();
  WebPDataClear(&data);
  CheckMux(WebPMuxAssemble(out.mux, &data), "cannot assemble the animation");
}

}  // namespace

TWebpEncoder::TWebpEncoder(int level) : level_(level) {
  if (level < 0 || level > 9) throw std::invalid_argument("WebP lossless level " + std::to_string(level) + " is outside 0 ... 9");
}

TWebpEncoder::~TWebpEncoder() { WebPAnimEncoderDelete(encoder_); }

void TWebpEncoder::EncodeFrame(const TBitmap& frame, int delayMs) {
  if (encoder_ == nullptr) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) throw std::runtime_error("WebP encoder: library version mismatch");
    options.anim_params.loop_count = 0;  // forever
    options.anim_params.bgcolor = 0xFFFFFFFFU;
    options.minimize_size = 0;
    options.allow_mixed = 0;  // lossless only
    encoder_ = WebPAnimEncoderNew(frame.Width(), frame.Height(), &options);
    if (encoder_ == nullptr) throw std::bad_alloc();
  }

  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, level_)) {
    throw std::runtime_error("WebP encoder: library version mismatch");
  }
  config.lossless = 1;
  config.exact = 1;
  config.thread_level = 0;

  TWebpPicture picture;
  WebPPicture& p = picture.picture;
  p.use_argb = 1;
  p.width = frame.Width();
  p.height = frame.Height();
  if (!WebPPictureAlloc(&p)) throw std::bad_alloc();
  for (int y = 0; y < frame.Height(); ++y) {
    std::uint32_t* out = p.argb + static_cast<std::ptrdiff_t>(y) * p.argb_stride;
    for (const std::uint32_t pixel : frame.Row(y)) {
      // Our pixel holds 0x..BBGGRR, libwebp's 0xAARRGGBB.
      *out++ = 0xFF000000U | ((pixel & 0xFFU) << 16) | (pixel & 0xFF00U) | ((pixel >> 16) & 0xFFU);
    }
  }
  if (!WebPAnimEncoderAdd(encoder_, &p, timestampMs_, &config)) ThrowWebpError("cannot add a frame", encoder_, &p);
  timestampMs_ += delayMs;
  delays_.push_back(delayMs);
}

TEncodedAnimation TWebpEncoder::Assemble() {
  // The end of the last frame's duration.
  if (!WebPAnimEncoderAdd(encoder_, nullptr, timestampMs_, nullptr)) ThrowWebpError("cannot end the animation", encoder_);
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_, &data)) ThrowWebpError("cannot assemble the animation", encoder_);
  WebPAnimEncoderDelete(encoder_);  // the frames are in `data` now
  encoder_ = nullptr;
  TEncodedAnimation result;
  try {
    SplitMergedFrames(data, delays_, Width(), Height());
    result.Bytes.assign(data.bytes, data.bytes + data.size);
  } catch (...) {
    WebPDataClear(&data);
    throw;
  }
  WebPDataClear(&data);
  return result;
}
