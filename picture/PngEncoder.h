#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/Bitmap.h"

class TWorkers;

// The bitmap as a PNG file: 8-bit RGB (colour type 2), not interlaced, every
// row unfiltered (filter type 0), deflated at kPngCompressionLevel, the image
// data split into IDAT chunks of at most kPngChunkBytes. Every colour is
// stored unchanged.
//
// The image data is deflated in bands of PngBandRows(width) rows (the last
// band holds the rest), on the workers when they are given, and the bands
// are joined into one zlib stream: each band is a raw deflate primed with the
// 32 KiB of data before it and ended on a byte boundary (a sync flush), the
// check value is the Adler-32 of all the data. The bands depend on the
// picture's size alone, so the file's bytes do not depend on the workers or their number.
// libpng writes the signature, the header, the texts, the IDAT chunks and
// IEND. A shaded 8192 x 7000 poster of 500000 rows mod 2 encodes in 1.00 s on
// one thread, 0.50 s on two and 0.09 to 0.12 s on 15; 20000 rows mod 9973 in
// remainder colours (53.6 MB) in 2.17, 1.11 and 0.21 s. The bands cost next
// to nothing: 2592872 and 53599690 bytes against one stream's 2594011 and
// 53594982 (without priming: 2595390 and 53600130).
//
// The pictures have few colours in large areas: unfiltered rows deflate
// smaller than adaptively filtered ones (a shaded 2048x1750 poster: 277 kB
// against 372 kB). Level 9 makes files 1 to 35 % smaller than zlib's default
// level 6, and takes two to eight times as long (on one thread: a 592 x 506
// picture at most 0.15 s; 8192 x 7000: 4.4 s against 2.2 s, beside a render
// of 15 s).
inline constexpr std::size_t kPngChunkBytes = std::size_t{1} << 20;
inline constexpr int kPngCompressionLevel = 9;
// Pictures of more than kPngBigPicturePixels pixels are deflated at zlib's
// default level instead: on an 8192 x 7000 shaded poster of the rule
// K=3, L=5, M=1 mod 97, level 9 took 74 s and gave 6.8 MB, level 6 4.2 s
// and 7.8 MB (level 3: 1.6 s, 10.6 MB; level 1: 0.7 s, 12.4 MB; run-length
// only: 1.1 s, 25.7 MB), on a loaded machine.
inline constexpr std::int64_t kPngBigPicturePixels = std::int64_t{4096} * 4096;
inline constexpr int kPngBigPictureLevel = 6;
// A band holds as many whole rows as fit in kPngBandBytes of scanlines (a
// filter byte and 3 bytes a pixel), at least one: a picture of 592 x 506 is
// one band, a poster of 8192 x 7000 is 167 of 42 rows.
inline constexpr std::size_t kPngBandBytes = std::size_t{1} << 20;
int PngBandRows(int width);
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, TWorkers* workers = nullptr);

// A tEXt chunk: a Latin-1 key of 1 to 79 characters and its text.
struct TPngText {
  std::string Key;
  std::string Text;
};
// The same picture with tEXt chunks before the image data, in this order.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, std::span<const TPngText> texts,
                                    TWorkers* workers = nullptr);
