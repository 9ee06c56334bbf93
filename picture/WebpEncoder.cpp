#include "picture/WebpEncoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

std::runtime_error WebpError(const char* what, WebPAnimEncoder* encoder) {
  const char* text = encoder != nullptr ? WebPAnimEncoderGetError(encoder) : nullptr;
  return std::runtime_error(std::string("WebP encoder: ") + what +
                            (text != nullptr && *text != '\0' ? std::string(": ") + text : std::string()));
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
  if (!WebPAnimEncoderAdd(encoder_, &p, timestampMs_, &config)) throw WebpError("cannot add a frame", encoder_);
  timestampMs_ += delayMs;
}

TEncodedAnimation TWebpEncoder::Assemble() {
  // The end of the last frame's duration.
  if (!WebPAnimEncoderAdd(encoder_, nullptr, timestampMs_, nullptr)) throw WebpError("cannot end the animation", encoder_);
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_, &data)) throw WebpError("cannot assemble the animation", encoder_);
  WebPAnimEncoderDelete(encoder_);  // the frames are in `data` now
  encoder_ = nullptr;
  TEncodedAnimation result;
  try {
    result.Bytes.assign(data.bytes, data.bytes + data.size);
  } catch (...) {
    WebPDataClear(&data);
    throw;
  }
  WebPDataClear(&data);
  return result;
}
