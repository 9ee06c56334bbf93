/*
 * Turns the bytes of a GIF or WebP animation into full-canvas frames, each paired with its delay
 * in ms, so that tests can treat both formats alike. PixelsOf lays out a bitmap the same way, row
 * by row from the top, for direct comparison with a frame. Input that does not open as an
 * animation ends in std::runtime_error.
 */
#pragma once

// Animations read back as a viewer shows them, frame by frame, with giflib
// and libwebp's demuxer: for the tests of corvana-render's --animate.

#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "palette/Color.h"
#include "picture/Bitmap.h"

using TFrame = std::vector<TColor>;

// A colour as TColor holds it: red in the low byte.
inline constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

inline TFrame PixelsOf(const TBitmap& b) {
  TFrame f;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) f.push_back(b.Pixel(x, y));
  }
  return f;
}

// A read position in a string it does not own; the string must outlive the reader.
struct TReader {
  const std::string* Bytes;
  std::size_t At = 0;
};

// giflib's read callback. Near the end it hands over fewer bytes than asked, down to 0, which
// giflib takes as a failed read.
inline int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<TReader*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(length), r->Bytes->size() - r->At);
  std::memcpy(out, r->Bytes->data() + r->At, n);
  r->At += n;
  return static_cast<int>(n);
}

// The frames a viewer shows, with their delays in ms.
inline std::vector<std::pair<TFrame, int>> DecodeGif(const std::string& bytes) {
  TReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) throw std::runtime_error("not a GIF");
  std::vector<std::pair<TFrame, int>> frames;
  // One canvas serves all frames: an image may cover only part of it, and the rest keeps what
  // earlier images drew.
  TFrame canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), clWhite);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    // An image's own colour table goes before the global one.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        canvas[static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(gif->SWidth) +
               static_cast<std::size_t>(d.Left + x)] = Rgb(c.Red, c.Green, c.Blue);
      }
    }
    // GIF counts delays in hundredths of a second, so 5 becomes 50 ms. The canvas is copied, since
    // the next image draws over it.
    frames.emplace_back(canvas, control.DelayTime * 10);
  }
  DGifCloseFile(gif, &error);
  return frames;
}

inline std::vector<std::pair<TFrame, int>> DecodeWebp(const std::string& bytes) {
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) throw std::runtime_error("not a WebP animation");
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  std::vector<std::pair<TFrame, int>> frames;
  int before = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;
    WebPAnimDecoderGetNext(decoder, &rgba, &timestamp);
    TFrame f;
    for (std::size_t i = 0; i < static_cast<std::size_t>(info.canvas_width) * info.canvas_height; ++i) {
      // The buffer belongs to the decoder and is reused for the next frame, so the colours are
      // copied out; alpha is dropped.
      f.push_back(Rgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]));
    }
    // The timestamp is when the frame ends, counted from the start: 50 and then 120 give delays of
    // 50 and 70 ms.
    frames.emplace_back(std::move(f), timestamp - before);
    before = timestamp;
  }
  WebPAnimDecoderDelete(decoder);
  return frames;
}

