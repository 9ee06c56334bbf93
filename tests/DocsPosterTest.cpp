// The README's poster (docs/poster.png) read back with libpng and held
// against Pascal's triangle mod 5: whole levels of the self-similar triangle
// (5^5 rows, so that its lower corners are not cut), every entry at least a
// pixel, each in the colour of its remainder from docs/poster-colors.txt.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "picture/DrawingLayout.h"
#include "picture/PixelView.h"
#include "picture/SampledRender.h"

namespace {

constexpr int kModulus = 5;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct TRgbPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bytes;  // RGB, row after row
  std::uint32_t At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
    return (std::uint32_t{Bytes[i]} << 16) | (std::uint32_t{Bytes[i + 1]} << 8) | Bytes[i + 2];
  }
};

TRgbPicture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  TRgbPicture picture;
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Bytes.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.Bytes.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  return picture;
}

// The colour file's lines "#RRGGBB", value 0 first, as 0xRRGGBB.
std::vector<std::uint32_t> ReadColors(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::uint32_t> colors;
  for (std::string line; std::getline(in, line);) {
    if (line.size() == 7 && line[0] == '#') colors.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(1), nullptr, 16)));
  }
  return colors;
}

// The poster's rows, 5^5: whole levels of the self-similar triangle.
constexpr int kRows = 3125;

// The poster pixel for pixel: each row's cells where the drawing's layout
// puts them (rows in order, a later row over an earlier one, the apex as
// the layout's rectangle), each in the colour of its remainder, the values
// from the plain row loop.
TEST(DocsPoster, IsEveryEntryOfWholeLevelsModFiveInItsColour) {
  const TRgbPicture poster = ReadPng(CORVANA_DOCS_DIR "/poster.png");
  const std::vector<std::uint32_t> colors = ReadColors(CORVANA_DOCS_DIR "/poster-colors.txt");
  ASSERT_EQ(colors.size(), std::size_t{kModulus});
  ASSERT_GT(poster.Width, 0);

  const TDrawingArea area = RenderArea(poster.Width, poster.Height);
  const TDrawingLayout layout(area, kRows);
  ASSERT_TRUE(layout.PaintsCells()) << "at " << poster.Width << " pixels across some entries get no pixel of their own";
  const int originX = static_cast<int>(area.Left);
  const int originY = static_cast<int>(area.Top);
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(poster.Width) * static_cast<std::size_t>(poster.Height), kWhite);
  const auto fill = [&](int left, int top, int right, int bottom, std::uint32_t color) {
    for (int y = std::max(top - originY, 0); y < std::min(bottom - originY, poster.Height); ++y) {
      for (int x = std::max(left - originX, 0); x < std::min(right - originX, poster.Width); ++x) {
        expected[static_cast<std::size_t>(y) * static_cast<std::size_t>(poster.Width) + static_cast<std::size_t>(x)] = color;
      }
    }
  };
  const TRect apex = layout.ApexRect();
  fill(apex.Left, apex.Top, apex.Right, apex.Bottom, colors[1]);
  TRowTracker tracker(area, layout);
  std::vector<int> row{1};
  std::vector<int> X(static_cast<std::size_t>(layout.MaxBoundaryCount()));
  for (int n = 1; n < kRows; ++n) {
    std::vector<int> next(row.size() + 1);
    next.front() = 1;
    next.back() = 1;
    for (std::size_t k = 1; k < row.size(); ++k) next[k] = (row[k - 1] + row[k]) % kModulus;
    row = std::move(next);
    const TRowExtent extent = tracker.Next(n);
    layout.Boundaries(n, X);
    ASSERT_GE(X[0], originX) << "row " << n << " is cut at the left";
    ASSERT_LE(X[static_cast<std::size_t>(n) + 1], originX + poster.Width) << "row " << n << " is cut at the right";
    ASSERT_LE(extent.Bottom, originY + poster.Height) << "row " << n << " is cut at the bottom";
    for (int k = 0; k <= n; ++k) {
      const auto j = static_cast<std::size_t>(k);
      fill(X[j], extent.Top, X[j + 1], extent.Bottom, colors[static_cast<std::size_t>(row[j])]);
    }
  }
  int mismatches = 0;
  for (int y = 0; y < poster.Height && mismatches < 10; ++y) {
    for (int x = 0; x < poster.Width; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * static_cast<std::size_t>(poster.Width) + static_cast<std::size_t>(x)];
      if (poster.At(x, y) != want) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << poster.At(x, y) << " where " << want
                      << " belongs";
        ++mismatches;
        break;
      }
    }
  }
}

// Apart from the layout: the last row shown, 5^5 - 1, has no entry divisible
// by 5 (every base-5 digit of n is 4), and entry k is (-1)^(digit sum of k)
// mod 5 (Lucas' theorem, C(4, d) = (-1)^d mod 5), so the bottom pixel row in
// colour is one run of colours 1 and 4, each entry one pixel or two, with
// nothing cut at the corners: it starts with entry 0 and ends with entry n.
TEST(DocsPoster, EndsOnTheRowWhoseEntriesAreAllPlusOrMinusOne) {
  const TRgbPicture poster = ReadPng(CORVANA_DOCS_DIR "/poster.png");
  const std::vector<std::uint32_t> colors = ReadColors(CORVANA_DOCS_DIR "/poster-colors.txt");
  ASSERT_EQ(colors.size(), std::size_t{kModulus});
  ASSERT_GT(poster.Width, 0);
  int bottom = poster.Height - 1;
  const auto blank = [&](int y) {
    for (int x = 0; x < poster.Width; ++x) {
      if (poster.At(x, y) != kWhite) return false;
    }
    return true;
  };
  while (bottom > 0 && blank(bottom)) --bottom;
  int left = 0;
  while (poster.At(left, bottom) == kWhite) ++left;
  int right = poster.Width;
  while (poster.At(right - 1, bottom) == kWhite) --right;
  const int n = kRows - 1;
  ASSERT_GE(right - left, n + 1) << "fewer pixels than entries in the last row";
  ASSERT_LE(right - left, 2 * (n + 1));

  // Reads the run entry by entry: entry k's colour, once or twice.
  int x = left;
  for (int k = 0; k <= n; ++k) {
    int digits = 0;
    for (int d = k; d > 0; d /= kModulus) digits += d % kModulus;
    const std::uint32_t want = colors[digits % 2 == 0 ? 1 : kModulus - 1];
    ASSERT_LT(x, right) << "the run ends before entry " << k;
    ASSERT_EQ(poster.At(x, bottom), want) << "entry " << k << " at pixel " << x;
    ++x;
    // Neighbouring entries differ in colour (the digit sum changes by 1 - 4t,
    // t trailing 4s), so a second pixel of the same colour is this entry's.
    if (x < right && poster.At(x, bottom) == want) ++x;
  }
  EXPECT_EQ(x, right) << "pixels in colour after the last entry";
}

}  // namespace
