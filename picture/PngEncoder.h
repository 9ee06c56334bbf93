#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

// The bitmap as a PNG file, written by libpng: 8-bit RGB (colour type 2), not
// interlaced, every row unfiltered (filter type 0), deflated at
// kPngCompressionLevel, the image data split into IDAT chunks of at most
// kPngChunkBytes. Every colour is stored unchanged.
//
// The pictures have few colours in large areas: unfiltered rows deflate
// smaller than adaptively filtered ones (a shaded 2048x1750 poster: 277 kB
// against 372 kB), and level 9 takes about twice the time of zlib's default
// level for up to a third smaller files.
inline constexpr std::size_t kPngChunkBytes = std::size_t{1} << 20;
inline constexpr int kPngCompressionLevel = 9;
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
