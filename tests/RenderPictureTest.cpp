// corvana-render's pictures: the palette, the colour file, the PNG file and
// the progress bar (the pictures themselves: ShadedRenderTest.cpp).

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "palette/Random.h"
#include "picture/PictureLimits.h"
#include "render/ColorFile.h"
#include "picture/PngEncoder.h"
#include "render/ProgressBar.h"
#include "render/RenderOptions.h"
#include "palette/RenderPalette.h"
#include "picture/SampledRender.h"
#include "render/UsageError.h"
#include "triangle/Limits.h"
#include "triangle/Workers.h"

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

// Colours number `first` ... of the program's random sequence.
std::vector<TColor> SequenceColors(int first, int count) {
  TRandomSource source;
  for (int i = 0; i < first; ++i) source.Color();
  std::vector<TColor> colors;
  for (int i = 0; i < count; ++i) colors.push_back(source.Color());
  return colors;
}

TRenderJob Job(int modulus, int range, int width, int height, std::vector<TColor> colors) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = modulus;
  job.Range = range;
  job.Recipe.Colors = std::move(colors);
  job.Width = width;
  job.Height = height;
  return job;
}

}  // namespace

TEST(RenderPalette, FirstDrawingOfARun) {
  const std::vector<TColor> colors = RenderColors(2, 1, true, {});
  ASSERT_EQ(colors.size(), 24U);
  EXPECT_EQ(colors[0], clBlack);
  EXPECT_EQ(colors[1], 0x1C96D6);
  for (std::size_t i = 2; i < colors.size(); ++i) EXPECT_EQ(colors[i], clBlack) << i;  // swatches at start-up
  EXPECT_EQ(RenderColors(2, 1, false, {})[0], 0x5A9E88);
}

TEST(RenderPalette, EachDrawingTakesModulusColoursOfTheSequence) {
  const std::vector<TColor> third = RenderColors(3, 3, false, {});
  const std::vector<TColor> expected = SequenceColors(6, 3);
  EXPECT_EQ(std::vector<TColor>(third.begin(), third.begin() + 3), expected);
  const std::vector<TColor> wide = RenderColors(30, 2, true, {});
  ASSERT_EQ(wide.size(), 30U);
  const std::vector<TColor> next = SequenceColors(30, 30);
  EXPECT_EQ(wide[0], clBlack);
  EXPECT_EQ(std::vector<TColor>(wide.begin() + 1, wide.end()), std::vector<TColor>(next.begin() + 1, next.end()));
  // A far drawing costs no more than a near one.
  TRandomSource source;
  source.Discard(static_cast<std::uint64_t>(TRenderOptions::kMaxDrawing - 1) * kMaxModulus * 3);
  EXPECT_EQ(RenderColors(kMaxModulus, TRenderOptions::kMaxDrawing, false, {})[0], source.Color());
}

TEST(RenderPalette, ModulusOneLeavesTheApexColourBlack) {
  const std::vector<TColor> colors = RenderColors(1, 5, false, {});
  EXPECT_EQ(colors[0], SequenceColors(4, 1)[0]);
  EXPECT_EQ(colors[1], clBlack);
}

TEST(RenderPalette, FileColoursReplaceButColourZeroStaysBlack) {
  const TGivenColors given = {kGreen, std::nullopt, kRed, kGreen};
  const std::vector<TColor> black = RenderColors(3, 1, true, given);
  EXPECT_EQ(black[0], clBlack);
  EXPECT_EQ(black[1], 0x1C96D6);  // "-" keeps the drawing's colour
  EXPECT_EQ(black[2], kRed);
  EXPECT_EQ(black[3], kGreen);  // beyond the modulus: shows nowhere, but is kept
  EXPECT_EQ(RenderColors(3, 1, false, given)[0], kGreen);
}

TEST(ColorFile, ReadsColoursByLine) {
  EXPECT_EQ(ParseColorFile("#FF0000\n-\n  #00ff00 \r\n#0000Ff", "c"),
            (TGivenColors{kRed, std::nullopt, kGreen, 0xFF0000}));
  EXPECT_EQ(ParseColorFile("#123456\n", "c"), (TGivenColors{0x563412}));
  EXPECT_EQ(ParseColorFile("", "c"), TGivenColors{});
}

struct TBadColorFile {
  const char* Name;
  std::string Text;
  const char* Message;
};
void PrintTo(const TBadColorFile& c, std::ostream* os) { *os << c.Name; }

class ColorFileErrors : public testing::TestWithParam<TBadColorFile> {};

TEST_P(ColorFileErrors, NameTheFileAndTheLine) {
  try {
    ParseColorFile(GetParam().Text, "pal.txt");
    FAIL() << "no error";
  } catch (const TUsageError& e) {
    EXPECT_STREQ(e.what(), GetParam().Message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColorFileErrors,
    testing::Values(TBadColorFile{"empty line", "#000000\n\n#FFFFFF\n",
                                  "pal.txt:2: empty line: give a colour '#RRGGBB' or '-'"},
                    TBadColorFile{"short colour", "#FFF\n", "pal.txt:1: '#FFF' is not a colour '#RRGGBB' or '-'"},
                    TBadColorFile{"no hash", "FF0000\n", "pal.txt:1: 'FF0000' is not a colour '#RRGGBB' or '-'"},
                    TBadColorFile{"not hexadecimal", "#-\n#GG0000\n",
                                  "pal.txt:1: '#-' is not a colour '#RRGGBB' or '-'"},
                    TBadColorFile{"too many lines", [] {
                                    std::string text;
                                    for (int i = 0; i <= 10000; ++i) text += "-\n";
                                    return text;
                                  }(),
                                  "pal.txt:10001: more than 10000 colours"}));

namespace {

std::uint32_t BigEndian(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct TDecodedPng {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Header;  // IHDR's data
  std::vector<std::uint8_t> Raw;     // the inflated image data
  std::vector<std::uint8_t> Data;    // the image data as stored, the IDATs joined
  int DataChunks = 0;
  std::size_t LargestDataChunk = 0;
  std::vector<std::string> Chunks;   // the chunks' types, in the file's order
  std::vector<std::pair<std::string, std::string>> Texts;  // tEXt: key, text
  bool CrcsHold = true;
};

// Reads the chunks, checks every CRC, inflates the image data.
TDecodedPng DecodePng(const std::vector<std::uint8_t>& file) {
  static const std::vector<std::uint8_t> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TDecodedPng png;
  EXPECT_TRUE(std::equal(kSignature.begin(), kSignature.end(), file.begin()));
  std::vector<std::uint8_t> data;
  std::size_t at = kSignature.size();
  std::string last;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = BigEndian(file, at);
    const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           file.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    const std::uint8_t* body = file.data() + at + 8;
    const uLong crc = crc32(crc32(0, Z_NULL, 0), file.data() + at + 4, length + 4);
    if (crc != BigEndian(file, at + 8 + length)) png.CrcsHold = false;
    if (type == "IHDR") png.Header.assign(body, body + length);
    if (type == "IDAT") {
      data.insert(data.end(), body, body + length);
      ++png.DataChunks;
      png.LargestDataChunk = std::max<std::size_t>(png.LargestDataChunk, length);
    }
    if (type == "tEXt") {
      const std::string chunk(body, body + length);
      const std::size_t zero = chunk.find('\0');
      png.Texts.emplace_back(chunk.substr(0, zero), zero == std::string::npos ? "" : chunk.substr(zero + 1));
    }
    png.Chunks.push_back(type);
    last = type;
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(last, "IEND");
  if (png.Header.size() != 13) return png;
  png.Width = static_cast<int>(BigEndian(png.Header, 0));
  png.Height = static_cast<int>(BigEndian(png.Header, 4));
  uLongf size = static_cast<uLongf>(png.Height) * (1 + 3 * static_cast<uLongf>(png.Width));
  png.Raw.resize(size + 1);  // one spare byte shows data past the image
  uLongf got = png.Raw.size();
  EXPECT_EQ(uncompress(png.Raw.data(), &got, data.data(), data.size()), Z_OK);
  EXPECT_EQ(got, size);
  png.Raw.resize(got);
  png.Data = std::move(data);
  return png;
}

// The pixels as libpng's own reader gives them back, R, G, B a pixel; empty,
// with a failure, when it cannot read the file.
std::vector<std::uint8_t> ReadWithLibpng(const std::vector<std::uint8_t>& file, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    return {};
  }
  EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(height));
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    png_image_free(&image);
    return {};
  }
  return rgb;
}

// Whether `rgb` (R, G, B a pixel, row after row) holds the bitmap's pixels.
void ExpectSamePixels(const TBitmap& bitmap, const std::vector<std::uint8_t>& rgb) {
  ASSERT_EQ(rgb.size(), 3 * static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height()));
  std::size_t i = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x, i += 3) {
      const TColor decoded = rgb[i] | rgb[i + 1] << 8 | rgb[i + 2] << 16;
      if (decoded != bitmap.Pixel(x, y)) {
        ADD_FAILURE() << "pixel " << x << ", " << y;
        return;
      }
    }
  }
}

// Colours that repeat every 1237 pixels along a row and every 3 rows, with
// noise in one pixel of `noise` (none when 0): deflate finds matches reaching
// back across the start of a band. Sparse pictures are mostly white.
TBitmap PatternedPicture(int width, int height, int noise) {
  TBitmap picture(width, height);
  std::uint32_t s = 2024;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      s = s * 1664525U + 1013904223U;
      TColor c = static_cast<TColor>((static_cast<std::uint32_t>(x % 1237) * 2654435761U) ^
                                     (static_cast<std::uint32_t>(y % 3) * 40503U)) & 0xFFFFFF;
      if (noise == 0) {
        if ((x + y) % 97 != 0) c = 0xFFFFFF;
      } else if (s % static_cast<std::uint32_t>(noise) == 0) {
        c = static_cast<TColor>(s >> 8);
      }
      *picture.View().At(x, y) = PixelOf(c);
    }
  }
  return picture;
}

void ExpectPngHolds(const TBitmap& bitmap, int expectedChunks) {
  const TDecodedPng png = DecodePng(EncodePng(bitmap));
  EXPECT_TRUE(png.CrcsHold);
  EXPECT_EQ(png.DataChunks, expectedChunks);
  ASSERT_EQ(png.Header.size(), 13U);
  EXPECT_EQ(png.Width, bitmap.Width());
  EXPECT_EQ(png.Height, bitmap.Height());
  EXPECT_EQ(std::vector<std::uint8_t>(png.Header.begin() + 8, png.Header.end()),
            (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));  // 8-bit RGB, deflate, no interlace
  const std::size_t lineBytes = 1 + 3 * static_cast<std::size_t>(bitmap.Width());
  ASSERT_EQ(png.Raw.size(), static_cast<std::size_t>(bitmap.Height()) * lineBytes);
  std::size_t i = 0;
  for (int y = 0; y < bitmap.Height(); ++y) {
    ASSERT_EQ(png.Raw[i++], 0) << "filter of row " << y;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Pixel(x, y);
      const TColor decoded = png.Raw[i] | png.Raw[i + 1] << 8 | png.Raw[i + 2] << 16;
      i += 3;
      if (decoded != c) {
        ADD_FAILURE() << "pixel " << x << ", " << y;
        return;
      }
    }
  }
}

}  // namespace

TEST(PngEncoder, DecodesToTheSamePixels) {
  ExpectPngHolds(RenderSampled(Job(5, 40, 61, 37, RenderColors(5, 1, true, {}))), 1);
  TBitmap one(1, 1);
  one.View().Fill({0, 0, 1, 1}, 0x123456);
  ExpectPngHolds(one, 1);
}

TEST(PngEncoder, SplitsLargeImageDataIntoChunks) {
  // Noise does not compress: 1.5 MiB of pixels make two chunks.
  TBitmap noise(1024, 512);
  std::uint32_t s = 12345;
  for (int y = 0; y < noise.Height(); ++y) {
    for (int x = 0; x < noise.Width(); ++x) {
      s = s * 1664525U + 1013904223U;
      *noise.View().At(x, y) = PixelOf(static_cast<TColor>(s >> 8));
    }
  }
  ExpectPngHolds(noise, 2);
}

// Pictures of one band and of several, by how their rows fall into bands.
struct TPngBandCase {
  const char* Name;
  int Width;
  int FullBands;  // the height: this many bands of PngBandRows(Width) rows,
  int ExtraRows;  // and a last band of these
  int Noise;      // one pixel in Noise is noise; 0: a sparse picture
};

class PngBands : public ::testing::TestWithParam<TPngBandCase> {};

// The file's bytes are the same with no workers and on 1, 2, 3 and 8 threads;
// zlib inflates it as one stream whose check value holds, and libpng's reader
// gives every pixel back.
TEST_P(PngBands, SameBytesOnAnyThreadsAndEveryPixelBack) {
  const TPngBandCase& c = GetParam();
  const int rows = PngBandRows(c.Width);
  const TBitmap picture = PatternedPicture(c.Width, c.FullBands * rows + c.ExtraRows, c.Noise);
  const std::vector<std::uint8_t> file = EncodePng(picture);
  for (const int threads : {1, 2, 3, 8}) {
    TWorkers workers(threads);
    EXPECT_EQ(EncodePng(picture, &workers), file) << threads << " threads";
  }
  const TDecodedPng png = DecodePng(file);
  EXPECT_TRUE(png.CrcsHold);
  EXPECT_LE(png.LargestDataChunk, kPngChunkBytes);
  EXPECT_EQ(png.Chunks.front(), "IHDR");
  ASSERT_EQ(png.Raw.size(), picture.Height() * (1 + 3 * static_cast<std::size_t>(picture.Width())));
  for (std::size_t at = 0; at < png.Raw.size(); at += 1 + 3 * static_cast<std::size_t>(picture.Width())) {
    ASSERT_EQ(png.Raw[at], 0) << "a row filtered";
  }
  ExpectSamePixels(picture, ReadWithLibpng(file, picture.Width(), picture.Height()));
}

INSTANTIATE_TEST_SUITE_P(
    PngEncoder, PngBands,
    ::testing::Values(TPngBandCase{"OneBand", 300, 0, 200, 16},
                      // 2998-byte rows: a band of 349 rows leaves 2274 bytes of its MiB over.
                      TPngBandCase{"UnevenLastBand", 999, 3, 17, 16},
                      TPngBandCase{"WholeBandsOnly", 1024, 2, 0, 16},
                      TPngBandCase{"LastBandOfOneRow", 777, 2, 1, 16},
                      // 33001-byte rows: a band's dictionary is the end of one row.
                      TPngBandCase{"RowsLongerThanTheWindow", 11000, 2, 5, 16},
                      TPngBandCase{"NoiseInEveryPixel", 640, 3, 100, 1},
                      // Above kPngBigPicturePixels, deflated at the lower level.
                      TPngBandCase{"BigPictureAtTheLowerLevel", 4097, 0, 4097, 0}),
    [](const ::testing::TestParamInfo<TPngBandCase>& info) { return info.param.Name; });

// A picture of one band is stored as exactly the stream zlib's compress2
// makes of its scanlines at kPngCompressionLevel.
TEST(PngEncoder, OneBandIsZlibsOwnStream) {
  const TBitmap picture = PatternedPicture(592, 506, 16);
  ASSERT_GE(PngBandRows(592), 506);
  const TDecodedPng png = DecodePng(EncodePng(picture));
  std::vector<std::uint8_t> stream(compressBound(png.Raw.size()));
  uLongf size = stream.size();
  ASSERT_EQ(compress2(stream.data(), &size, png.Raw.data(), png.Raw.size(), kPngCompressionLevel), Z_OK);
  stream.resize(size);
  EXPECT_EQ(png.Data, stream);
}

// The texts come after IHDR and before the image data, in their order, and
// leave the image data as it is without them, on threads or not.
TEST(PngEncoder, TextsComeBeforeTheImageData) {
  const TBitmap picture = PatternedPicture(999, 2 * PngBandRows(999) + 17, 16);
  const std::vector<TPngText> texts{{"Corvana location", "rows=0:505;mod=7"}, {"Comment", ""}, {"Z", "a\nb"}};
  TWorkers workers(3);
  const std::vector<std::uint8_t> file = EncodePng(picture, texts, &workers);
  EXPECT_EQ(EncodePng(picture, texts), file);
  const TDecodedPng png = DecodePng(file);
  EXPECT_TRUE(png.CrcsHold);
  std::vector<std::string> expected{"IHDR", "tEXt", "tEXt", "tEXt"};
  expected.insert(expected.end(), static_cast<std::size_t>(png.DataChunks), "IDAT");
  expected.emplace_back("IEND");
  EXPECT_EQ(png.Chunks, expected);
  EXPECT_EQ(png.Texts, (std::vector<std::pair<std::string, std::string>>{
                           {"Corvana location", "rows=0:505;mod=7"}, {"Comment", ""}, {"Z", "a\nb"}}));
  EXPECT_EQ(png.Data, DecodePng(EncodePng(picture)).Data);
  ExpectSamePixels(picture, ReadWithLibpng(file, picture.Width(), picture.Height()));
}

TEST(ProgressBar, ShowsOnlyAfterASecondAndEndsItsLine) {
  double now = 100.0;
  std::ostringstream out;
  TProgressBar bar(out, [&] { return now; });
  bar.Rows(10, 100);
  now = 100.9;
  bar.Rows(20, 100);
  EXPECT_EQ(out.str(), "");
  now = 101.0;
  bar.Rows(49, 100);  // 50 * 51 of 100 * 101 cells: 25%
  EXPECT_EQ(out.str(), "\rcorvana-render: [##########..............................]  25%");
  now = 101.05;
  bar.Rows(70, 100);  // too soon after the last
  now = 101.2;
  bar.Rows(99, 100);
  bar.Finish();
  EXPECT_EQ(out.str(),
            "\rcorvana-render: [##########..............................]  25%"
            "\rcorvana-render: [########################################] 100%"
            "\rcorvana-render: [########################################] 100%\n");
}

TEST(ProgressBar, ShortRendersShowNothing) {
  double now = 0.0;
  std::ostringstream out;
  TProgressBar bar(out, [&] { return now; });
  bar.Rows(99, 100);
  bar.Finish();
  EXPECT_EQ(out.str(), "");
}
