#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "picture/PngEncoder.h"  // TPngText

// A picture file written as its lines come, top to bottom, for posters too
// large to hold whole: each encoder keeps a few megabytes at most, and hands
// its bytes to `sink` in order.
class TBandEncoder {
 public:
  using TSink = std::function<void(std::span<const std::uint8_t>)>;
  virtual ~TBandEncoder() = default;
  // `lines` whole lines of pixels (PixelOf), the next ones down.
  virtual void Lines(std::span<const std::uint32_t> pixels, int lines) = 0;
  // After the last line: the end of the file.
  virtual void Finish() = 0;
};

// The largest BMP file: its sizes are 32-bit.
bool BmpBandsFit(int width, int height);

// A 24-bit BMP whose rows run top-down (a negative height in its
// BITMAPINFOHEADER, which readers of BMP files take as they take bottom-up
// ones): the rows are written as they are painted. Throws std::length_error
// when !BmpBandsFit.
std::unique_ptr<TBandEncoder> BmpBandEncoder(int width, int height, TBandEncoder::TSink sink);

// A PNG as EncodePng lays it out (8-bit RGB, unfiltered rows, the texts
// before the image data, IDAT chunks of at most kPngChunkBytes), its image
// data one zlib stream deflated as the lines come (at kPngBigPictureLevel
// for big pictures), on the calling thread.
std::unique_ptr<TBandEncoder> PngBandEncoder(int width, int height, std::span<const TPngText> texts,
                                             TBandEncoder::TSink sink);
