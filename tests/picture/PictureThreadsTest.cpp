// Pictures made and written on several threads: the same pixels and bytes
// as on one. Also built under ThreadSanitizer.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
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

// A poster's file comes in pieces: the headers, then bands of whole rows.
// Here rows of 2731 pixels (8193 bytes, padded to 8196) and 4100 of them,
// some 33 MB of file in several bands, the last one short: every byte is
// where the format puts it, with and without threads.
TEST(BmpEncoder, WritesAPostersFileInBandsOfWholeRows) {
  constexpr int kWidth = 2731;
  constexpr int kHeight = 4100;
  constexpr std::size_t kRowBytes = 8196;
  const auto colour = [](int x, int y) { return static_cast<TColor>(x * 131 + y * 7919) & 0xFFFFFF; };
  TBitmap b(kWidth, kHeight);
  const TPixelView v = b.View();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) *v.At(x, y) = PixelOf(colour(x, y));
  }
  TWorkers workers(3);
  for (TWorkers* w : {static_cast<TWorkers*>(nullptr), &workers}) {
    std::vector<std::size_t> pieces;
    std::vector<std::uint8_t> file;
    WriteBmp(b, w, [&](std::span<const std::uint8_t> piece) {
      pieces.push_back(piece.size());
      file.insert(file.end(), piece.begin(), piece.end());
    });
    ASSERT_EQ(file.size(), 54 + kRowBytes * kHeight);
    ASSERT_GE(pieces.size(), 3U);
    EXPECT_EQ(pieces.front(), 54U);
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i] % kRowBytes, 0U) << "piece " << i;
    EXPECT_LT(pieces.back(), pieces[1]);
    for (int i = 0; i < kHeight; ++i) {
      const std::uint8_t* row = file.data() + 54 + static_cast<std::size_t>(i) * kRowBytes;
      const int y = kHeight - 1 - i;
      for (int x = 0; x < kWidth; ++x) {
        const TColor c = colour(x, y);
        const std::uint8_t* at = row + static_cast<std::size_t>(x) * 3;
        ASSERT_TRUE(at[0] == (c >> 16 & 0xFF) && at[1] == (c >> 8 & 0xFF) && at[2] == (c & 0xFF))
            << "pixel " << x << ", " << y;
      }
      ASSERT_TRUE(row[8193] == 0 && row[8194] == 0 && row[8195] == 0) << "padding of row " << y;
    }
    EXPECT_EQ(file, EncodeBmp(b));
  }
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
