// Posters painted in bands and tiles (--tile): tiles joined top to bottom
// give the whole picture, read back by an independent BMP reader and by
// libpng; what bands cannot give is refused with exit code 2.

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/CommandLine.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Renders pictures into a temporary directory through RenderWith, reads the files back and
// compares pixels or error text. ReadBmp decodes the BMP layout by hand, while ReadPng checks
// chunk checksums and then hands the bytes to libpng. Both give a TImage with packed RGB and the
// top line first, so tiles join by plain appending and compare byte for byte with a whole picture
// of either format. The refusal tests at the end check the exit code, the message and that no file
// was left behind.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit read; the caller must make sure that four bytes exist at the offset. The
// top byte is widened before its shift because a byte of 128 or more moved up 24 bits would not
// fit a signed int.
std::uint32_t Little(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

struct TImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // R, G, B a pixel, top line first
};

// A 24-bit BMP, bottom-up (positive height) or top-down (negative).
TImage ReadBmp(const std::vector<std::uint8_t>& file) {
  TImage image;
  EXPECT_GE(file.size(), 54U);
  // EXPECT_GE records a failure but does not stop, so this return keeps the header reads below
  // inside the buffer.
  if (file.size() < 54) return image;
  EXPECT_EQ(Little(file, 2), file.size());
  const auto offset = Little(file, 10);
  image.Width = static_cast<int>(Little(file, 18));
  // Read as signed, since the sign carries the row order.
  const auto height = static_cast<std::int32_t>(Little(file, 22));
  image.Height = height < 0 ? -height : height;
  // BMP rows are padded to a multiple of 4 bytes: a width of 50 gives 150 bytes of pixels and (150
  // + 3) / 4 * 4 = 152 in the file.
  const std::size_t rowBytes = (static_cast<std::size_t>(image.Width) * 3 + 3) / 4 * 4;
  EXPECT_EQ(file.size(), offset + rowBytes * static_cast<std::size_t>(image.Height));
  for (int y = 0; y < image.Height; ++y) {
    const int fileRow = height < 0 ? y : image.Height - 1 - y;
    const std::uint8_t* at = file.data() + offset + static_cast<std::size_t>(fileRow) * rowBytes;
    // Pixels are stored blue, green, red, hence the reversed indices. The row padding is never
    // copied, because the pointer is worked out afresh for each row.
    for (int x = 0; x < image.Width; ++x, at += 3) image.Rgb.insert(image.Rgb.end(), {at[2], at[1], at[0]});
  }
  return image;
}

std::uint32_t Big(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Every chunk's CRC holds (libpng's reader passes over some, IEND's among them).
void ExpectChunkCrcs(const std::vector<std::uint8_t>& file) {
  // Skips the 8-byte PNG signature. Each chunk then takes 12 bytes besides its data: length, type
  // and CRC, 4 each.
  std::size_t at = 8;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = Big(file, at);
    ASSERT_LE(at + 12 + length, file.size());
    // The CRC covers the type and the data but not the length field, so it starts 4 bytes in and
    // runs for length + 4.
    const uLong crc = crc32(crc32(0, Z_NULL, 0), file.data() + at + 4, length + 4);
    EXPECT_EQ(crc, Big(file, at + 8 + length))
        << "chunk " << std::string(file.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                   file.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    at += 12 + length;
  }
  // Fails on stray bytes after the last whole chunk.
  EXPECT_EQ(at, file.size());
}

TImage ReadPng(const std::vector<std::uint8_t>& file) {
  ExpectChunkCrcs(file);
  TImage out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    return out;
  }
  // Set after the header is read, which fills in the file's own format, and before the buffer is
  // sized, since PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  out.Rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, the same packing ReadBmp produces.
  if (png_image_finish_read(&image, nullptr, out.Rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "libpng: " << image.message;
    png_image_free(&image);
  }
  return out;
}

struct TTileCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  std::string name;
  std::vector<std::string> args;  // the picture's options
  int tiles;
};

class RenderTiles : public ::testing::TestWithParam<TTileCase> {};

TEST_P(RenderTiles, TilesJoinedTopToBottomGiveTheWholePicture) {
  const TTileCase& c = GetParam();
  TTemporaryDirectory dir;
  std::vector<std::string> whole = c.args;
  whole.push_back((dir.Path() / "whole.bmp").string());
  const TRun run = RenderWith(whole);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const TImage picture = ReadBmp(ReadBytes(dir.Path() / "whole.bmp"));
  for (const std::string suffix : {".bmp", ".png"}) {
    TImage joined;
    // Tile numbers start at 1. Heights may differ by a line: 181 lines in 4 tiles end at 45, 90,
    // 135 and 181, giving 45, 45, 45 and 46.
    for (int i = 1; i <= c.tiles; ++i) {
      const std::filesystem::path tile = dir.Path() / ("tile-" + std::to_string(i) + suffix);
      std::vector<std::string> args = c.args;
      args.push_back("--tile=" + std::to_string(i) + "/" + std::to_string(c.tiles));
      args.push_back(tile.string());
      const TRun part = RenderWith(args);
      ASSERT_EQ(part.Code, 0) << part.Err;
      const std::vector<std::uint8_t> bytes = ReadBytes(tile);
      const TImage image = suffix == ".bmp" ? ReadBmp(bytes) : ReadPng(bytes);
      ASSERT_EQ(image.Width, picture.Width);
      // Tile i holds lines (i-1)*H/N ... i*H/N - 1.
      EXPECT_EQ(image.Height, i * picture.Height / c.tiles - (i - 1) * picture.Height / c.tiles);
      joined.Rgb.insert(joined.Rgb.end(), image.Rgb.begin(), image.Rgb.end());
    }
    EXPECT_TRUE(joined.Rgb == picture.Rgb) << suffix;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RenderTiles,
    ::testing::Values(TTileCase{"DefaultPictureInThree", {"-q"}, 3},
                      TTileCase{"FullRangeInSeven", {"-q", "-r", "500000", "--size=320x203"}, 7},
                      TTileCase{"RemainderGeneralRuleOneThread",
                                {"-q", "-K", "3", "-L", "5", "-M", "1", "-m", "97", "--mode=remainder", "-r", "2000",
                                 "--size=240x181", "--threads=1"},
                                4},
                      TTileCase{"OneLineTiles", {"-q", "-r", "40", "--size=50x6", "--threads=3"}, 6}),
    [](const auto& info) { return info.param.name; });

// A poster past 16384 pixels a side, in bands: a valid PNG (libpng reads it)
// whose lines are those of its tiles.
TEST(RenderPoster, WideBandedPngReadsBackAsItsTiles) {
  TTemporaryDirectory dir;
  const std::vector<std::string> picture = {"-q", "-r", "300", "-m", "5", "--mode=remainder", "--size=16500x3"};
  std::vector<std::string> args = picture;
  args.push_back((dir.Path() / "poster.png").string());
  const TRun run = RenderWith(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  const TImage poster = ReadPng(ReadBytes(dir.Path() / "poster.png"));
  ASSERT_EQ(poster.Width, 16500);
  ASSERT_EQ(poster.Height, 3);
  std::vector<std::uint8_t> joined;
  for (int i = 1; i <= 3; ++i) {
    // Starts again from the shared options, so that one pass's tile and file name do not pile up
    // in the next.
    args = picture;
    args.push_back("--tile=" + std::to_string(i) + "/3");
    args.push_back((dir.Path() / "t.bmp").string());
    // Every pass writes the same t.bmp, which already exists from the second pass on.
    args.push_back("--force");
    ASSERT_EQ(RenderWith(args).Code, 0);
    const TImage tile = ReadBmp(ReadBytes(dir.Path() / "t.bmp"));
    joined.insert(joined.end(), tile.Rgb.begin(), tile.Rgb.end());
  }
  EXPECT_TRUE(joined == poster.Rgb);
}

struct TRefusalCase {
  std::string name;
  std::vector<std::string> args;
  // A fragment looked for anywhere in the error output, not the whole message.
  std::string says;
};

class RenderPosterRefusals : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(RenderPosterRefusals, ExitTwoWithTheReason) {
  const TRefusalCase& c = GetParam();
  TTemporaryDirectory dir;
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    // An argument starting with OUT becomes a file in the test's own directory: OUTa.png turns
    // into a.png there.
    if (a.starts_with("OUT")) a = (dir.Path() / a.substr(3)).string();
  }
  const TRun run = RenderWith(args);
  EXPECT_EQ(run.Code, kExitUsage);
  EXPECT_NE(run.Err.find(c.says), std::string::npos) << run.Err;
  // The directory is new for each case, so anything in it would be output from the refused run.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// In BmpPast4GiB each side is within the 65536 limit, but 65536 * 65536 * 3 is about 12.9 billion
// bytes, more than BMP's 32-bit size field can hold. SidePast65536 goes one pixel over the side
// limit with a small file.
INSTANTIATE_TEST_SUITE_P(
    Options, RenderPosterRefusals,
    ::testing::Values(
        TRefusalCase{"ShadedPoster", {"--shade", "--size=20000x100", "OUTa.png"}, "not with --shade"},
        TRefusalCase{"ShadedTile", {"--shade", "--tile=1/2", "OUTa.png"}, "not with --shade"},
        TRefusalCase{"RegionTile", {"--rows=5:100", "--tile=1/2", "OUTa.bmp"}, "not with --rows"},
        TRefusalCase{"AnimationPoster", {"--animate=modulus:2:3", "--size=17000x10", "OUTa.gif"}, "animations"},
        TRefusalCase{"OtherFormat", {"--size=100x17000", "OUTa.gif"}, "BMP or PNG"},
        TRefusalCase{"MoreTilesThanLines", {"--size=100x5", "--tile=1/6", "OUTa.bmp"}, "at most as many tiles"},
        TRefusalCase{"BmpPast4GiB", {"--size=65536x65536", "OUTa.bmp"}, "4 GiB"},
        TRefusalCase{"SidePast65536", {"--size=65537x10", "OUTa.bmp"}, "65536"},
        TRefusalCase{"TileZero", {"--tile=0/3", "OUTa.bmp"}, "invalid tile"},
        TRefusalCase{"TilePastCount", {"--tile=4/3", "OUTa.bmp"}, "invalid tile"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
