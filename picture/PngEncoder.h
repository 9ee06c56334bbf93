#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

// The bitmap as a PNG file: 8-bit RGB (colour type 2), not interlaced, every
// row unfiltered (filter type 0), compressed with zlib's deflate, the image
// data split into IDAT chunks of at most kPngChunkBytes. Every colour is
// stored unchanged.
inline constexpr std::size_t kPngChunkBytes = std::size_t{1} << 20;
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
