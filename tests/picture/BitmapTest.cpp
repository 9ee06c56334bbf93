// The saved picture's pieces: the bitmap, the shrinking copy into it, and the
// BMP bytes it is written as.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/BmpEncoder.h"
#include "picture/StretchCopy.h"

namespace {

constexpr TColor W = clWhite;

// A 5 x 4 source whose pixel (x, y) has the colour 10 * y + x.
TBitmap NumberedSource() {
  TBitmap source(5, 4);
  const TPixelView v = source.View();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) *v.At(x, y) = PixelOf(10 * y + x);
  }
  return source;
}

std::vector<std::vector<TColor>> PixelsOf(const TBitmap& b) {
  std::vector<std::vector<TColor>> rows(static_cast<std::size_t>(b.Height()));
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) rows[static_cast<std::size_t>(y)].push_back(b.Pixel(x, y));
  }
  return rows;
}

TEST(Bitmap, IsWhiteWhenNewAndRefusesSidesOutOfRange) {
  const TBitmap b(3, 2);
  EXPECT_EQ(PixelsOf(b), (std::vector<std::vector<TColor>>{{W, W, W}, {W, W, W}}));
  EXPECT_THROW(TBitmap(0, 5), std::invalid_argument);
  EXPECT_THROW(TBitmap(5, -1), std::invalid_argument);
  EXPECT_THROW(TBitmap(TBitmap::kMaxSide + 1, 1), std::invalid_argument);
}

// The save's case in small: a source one pixel larger each way than the
// destination, copied into (1, 1) of a bitmap with a one-pixel frame.
TEST(StretchCopy, ShrinkingByOneDropsTheLastColumnAndRowAndKeepsTheFrame) {
  TBitmap source = NumberedSource();
  TBitmap target(6, 5);
  StretchCopy(source.View(), {0, 0, 5, 4}, target.View(), {1, 1, 5, 4});
  EXPECT_EQ(PixelsOf(target), (std::vector<std::vector<TColor>>{{W, W, W, W, W, W},
                                                                {W, 0, 1, 2, 3, W},
                                                                {W, 10, 11, 12, 13, W},
                                                                {W, 20, 21, 22, 23, W},
                                                                {W, W, W, W, W, W}}));
}

TEST(StretchCopy, EachTargetPixelTakesTheSourcePixelAtItsTruncatedPosition) {
  TBitmap source = NumberedSource();
  // Width 5 into 2: columns 0 and trunc(5/2) = 2; height 2 into 4: rows 0, 0, 1, 1.
  TBitmap target(2, 4);
  StretchCopy(source.View(), {0, 1, 5, 3}, target.View(), {0, 0, 2, 4});
  EXPECT_EQ(PixelsOf(target), (std::vector<std::vector<TColor>>{{10, 12}, {10, 12}, {20, 22}, {20, 22}}));
}

TEST(StretchCopy, ClipsToBothPictures) {
  TBitmap source = NumberedSource();
  TBitmap target(4, 3);
  // One to one from (3, 2): columns 5, 6 and row 4 lie outside the source, and
  // the target rectangle runs past the target's right edge.
  StretchCopy(source.View(), {3, 2, 7, 5}, target.View(), {1, 0, 5, 3});
  EXPECT_EQ(PixelsOf(target), (std::vector<std::vector<TColor>>{{W, 23, 24, W}, {W, 33, 34, W}, {W, W, W, W}}));
  // Empty rectangles copy nothing.
  TBitmap untouched(2, 2);
  StretchCopy(source.View(), {2, 2, 2, 4}, untouched.View(), {0, 0, 2, 2});
  StretchCopy(source.View(), {0, 0, 2, 2}, untouched.View(), {0, 0, 0, 2});
  EXPECT_EQ(PixelsOf(untouched), (std::vector<std::vector<TColor>>{{W, W}, {W, W}}));
}

// 3 x 2 pixels: each row is 9 bytes, padded to 12; the bottom row comes first.
TEST(BmpEncoder, SmallPictureByteForByte) {
  TBitmap b(3, 2);
  const TPixelView v = b.View();
  *v.At(0, 0) = PixelOf(0x0000FF);  // red
  *v.At(1, 0) = PixelOf(0x00FF00);  // green
  *v.At(2, 0) = PixelOf(0xFF0000);  // blue
  *v.At(0, 1) = PixelOf(0x123456);  // red 0x56, green 0x34, blue 0x12
  *v.At(2, 1) = PixelOf(clBlack);   // (1, 1) stays white
  const std::vector<std::uint8_t> expected = {
      // File header: "BM", file size 78, reserved, pixels at 54.
      0x42, 0x4D, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      // Info header: size 40, width 3, height 2, 1 plane, 24 bits, BI_RGB,
      // image size 24, no resolution, no colour table.
      0x28, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // Row 1 (bottom), blue green red per pixel, 3 bytes of padding.
      0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      // Row 0 (top).
      0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(EncodeBmp(b), expected);
}

TEST(BmpEncoder, SizeOfTheSavedPicture) {
  // 593 pixels are 1779 bytes, padded to 1780; 507 rows.
  const std::vector<std::uint8_t> bytes = EncodeBmp(TBitmap(593, 507));
  ASSERT_EQ(bytes.size(), 54U + 1780U * 507U);
  EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24, 54 + 1780 * 507);
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 593);
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 507);
  EXPECT_EQ(bytes[54 + 1779], 0);  // padding after the first row
}

}  // namespace
