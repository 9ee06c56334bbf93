// Pictures made and written on several threads: the same pixels and bytes
// as on one. Also built under ThreadSanitizer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/BmpEncoder.h"
#include "picture/PngEncoder.h"
#include "triangle/Workers.h"

namespace {

constexpr TColor W = clWhite;

// A picture of several parts (rows of 1021 pixels padded by one byte; 700
// rows) made and written on three threads: white where nothing was painted,
// and the same bytes as on one thread, every row in its place.
TEST(BmpEncoder, ThreadsShareTheRowsAndWriteTheSameFile) {
  TWorkers workers(3);
  TBitmap b(1021, 700, &workers);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) ASSERT_EQ(b.Pixel(x, y), W) << x << ", " << y;
  }
  const TPixelView v = b.View();
  for (int y = 0; y < b.Height(); y += 7) {
    for (int x = y % 5; x < b.Width(); x += 3) *v.At(x, y) = PixelOf(static_cast<TColor>(x * 131 + y * 7919) & 0xFFFFFF);
  }
  const std::vector<std::uint8_t> bytes = EncodeBmp(b, &workers);
  EXPECT_EQ(bytes, EncodeBmp(b));
  // Pixel (5, 7): file row 692, bytes blue green red.
  const TColor c = (5 * 131 + 7 * 7919) & 0xFFFFFF;
  const std::size_t at = 54 + 692 * 3064 + 5 * 3;
  EXPECT_EQ(bytes[at], c >> 16 & 0xFF);
  EXPECT_EQ(bytes[at + 1], c >> 8 & 0xFF);
  EXPECT_EQ(bytes[at + 2], c & 0xFF);
  EXPECT_EQ(bytes[54 + 3063], 0);  // padding after the first row
}

// A PNG file of several bands deflated on three threads: the same bytes as
// on one (that its pixels come back is shown where PNG files are read).
TEST(PngEncoder, ThreadsShareTheBandsAndWriteTheSameFile) {
  TWorkers workers(3);
  const int width = 999;
  TBitmap b(width, 3 * PngBandRows(width) + 5, &workers);
  const TPixelView v = b.View();
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = (y * 7) % 11; x < width; x += 13) *v.At(x, y) = PixelOf(static_cast<TColor>(x * 31 + y * 977) & 0xFFFFFF);
  }
  EXPECT_EQ(EncodePng(b, &workers), EncodePng(b));
}

}  // namespace
