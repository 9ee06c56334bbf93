// Flights (--animate=zoom) as videos and numbered pictures, read back with
// FFmpeg's own decoders and held against corvana-render's picture of each
// frame's location.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/FlightPath.h"
#include "picture/PngText.h"
#include "picture/ViewLocation.h"
#include "render/Run.h"
#include "tests/support/DecodedVideo.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

namespace fs = std::filesystem;

// A flight from Home to a deep cell of Pascal's triangle mod 3 in residue colours.
constexpr char kTarget[] = "corvana:m=3;mode=remainder;rows=3486784300:3486784340;entries=1743392150:1743392200;size=96x64";
// The frames run from 0 to 11, and the flight reaches the target itself at frame 11.
constexpr int kFrames = 12;
std::string Zoom(int frames = kFrames) { return "--animate=zoom:home:" + std::string(kTarget) + ":" + std::to_string(frames); }

// A 24-bit BMP's pixels as 0x00BBGGRR, top row first.
std::vector<std::uint32_t> BmpPixels(const fs::path& path, int& width, int& height) {
  const std::string b = ContentOf(path);
  // The step through unsigned char matters where char is signed: a byte 0xFF would otherwise widen
  // to 0xFFFFFFFF and spoil the neighbouring bytes when they are joined with |. The bounds check
  // of b.at() makes a truncated file throw instead of being read past its end.
  const auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(i)));
  };
  const auto word = [&](std::size_t i) { return at(i) | at(i + 1) << 8 | at(i + 2) << 16 | at(i + 3) << 24; };
  // The BMP header keeps its numbers little-endian: the width at byte 18, the height at 22 and the
  // start of the pixels at 10.
  width = static_cast<int>(word(18));
  height = static_cast<int>(word(22));
  const std::size_t data = word(10);
  // Each row on file is padded to a multiple of 4 bytes: a width of 95 needs 285 bytes and takes
  // 288, a width of 96 needs exactly 288.
  const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    // The file stores the bottom row first, so y = 0 is read from the last stored row.
    const std::size_t row = data + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::size_t p = row + 3 * static_cast<std::size_t>(x);
      pixels.push_back(at(p + 2) | at(p + 1) << 8 | at(p) << 16);  // B, G, R on file
    }
  }
  return pixels;
}

// The views of the flight, as the renderer plans them.
TFlightPath Path(int frames = kFrames) {
  const TViewLocation target = ParseLocation(kTarget);
  // 96 and 64 repeat the size in kTarget, so that both ends of the flight have the same sides;
  // change them together.
  return TFlightPath(HomeView(128, 96, 64), target.View, frames);
}

// Only the view is replaced, so rule and colours stay those of kTarget. The path is the one of
// kFrames frames, so i must be below kFrames and the result does not fit a Zoom() of another
// length.
std::string FrameLocation(int i) {
  TViewLocation l = ParseLocation(kTarget);
  l.View = Path().Frame(i);
  return FormatLocation(l);
}

// The peak signal-to-noise ratio of the luma (BT.709 weights) of b against a:
// yuv420p keeps the brightness of every pixel, and the colour of each 2x2
// block, so the luma is what the codec's quality decides.
double LumaPsnr(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Red is in the low byte, as BmpPixels packs it. The weights add up to 1, so the luma stays
  // within 0 to 255 and 255 is the peak used below.
  const auto luma = [](std::uint32_t c) {
    return 0.2126 * (c & 0xFF) + 0.7152 * ((c >> 8) & 0xFF) + 0.0722 * ((c >> 16) & 0xFF);
  };
  double sum = 0;
  // b needs at least as many pixels as a, and a must not be empty, or the mean below is 0/0.
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = luma(a[i]) - luma(b[i]);
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  // Equal pictures have no error to divide by, so they get 99, above the floors the tests ask for.
  // Otherwise a mean squared error of 65.025 gives 10 * log10(1000) = 30 dB.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(RenderVideo, LosslessFramesEqualThePictureOfEachFramesLocation) {
  const TTemporaryDirectory dir;
  const fs::path video = dir.Path() / "flight.mkv";
  const TRun run = RenderWith({"-q", Zoom(), video.string()});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const TDecodedVideo decoded = DecodeVideo(video.string());
  EXPECT_EQ(decoded.Codec, "ffv1");
  // Fatal, because the loop indexes the decoded frames up to kFrames - 1.
  ASSERT_EQ(decoded.Frames.size(), static_cast<std::size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) {
    const fs::path still = dir.Path() / ("frame-" + std::to_string(i) + ".bmp");
    ASSERT_EQ(RenderWith({"-q", "--location=" + FrameLocation(i), still.string()}).Code, kExitOk);
    int w = 0, h = 0;
    EXPECT_EQ(BmpPixels(still, w, h), decoded.Frames[static_cast<std::size_t>(i)]) << "frame " << i;
  }
  // The last frame is the target's own picture.
  const fs::path target = dir.Path() / "target.bmp";
  ASSERT_EQ(RenderWith({"-q", std::string("--location=") + kTarget, target.string()}).Code, kExitOk);
  int w = 0, h = 0;
  EXPECT_EQ(BmpPixels(target, w, h), decoded.Frames.back());
  // Equal pixels could hide a small difference between the views, the text does not. kTarget is
  // parsed and formatted again so that both sides have the formatter's spelling.
  EXPECT_EQ(FrameLocation(kFrames - 1), FormatLocation(ParseLocation(kTarget)));
}

TEST(RenderVideo, NumberedFramesCarryTheirOwnLocations) {
  const TTemporaryDirectory dir;
  const TRun run = RenderWith({"-q", Zoom(), "--frames=" + (dir.Path() / "f-%02d.png").string()});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  // The first, one inside and the last: f-00.png and f-05.png need the zero padding of %02d,
  // f-11.png fills both digits.
  for (const int i : {0, 5, kFrames - 1}) {
    char name[16];
    std::snprintf(name, sizeof name, "f-%02d.png", i);
    const TPngTextRead text = ReadPngText(dir.Path() / name, "Corvana location");
    EXPECT_EQ(text.Text, FrameLocation(i)) << name;
  }
}

// One codec to try. Name becomes part of the test's name, so it has to be unique and made of
// letters and digits; MinPsnr is a floor in dB that every single frame must exceed, not their
// average.
struct TLossyCase {
  std::string Name;
  std::string Suffix;
  std::string Codec;
  int Fps;
  double MinPsnr;
};
void PrintTo(const TLossyCase& c, std::ostream* os) { *os << c.Name; }

class LossyVideo : public ::testing::TestWithParam<TLossyCase> {};

TEST_P(LossyVideo, PlaysAsManyFramesAtItsRateCloseToTheLosslessOnes) {
  const TLossyCase& c = GetParam();
  const TTemporaryDirectory dir;
  // The lossless video can serve as the reference because
  // LosslessFramesEqualThePictureOfEachFramesLocation holds the same flight against the still
  // pictures.
  const fs::path lossless = dir.Path() / "flight.mkv";
  const fs::path lossy = dir.Path() / ("flight" + c.Suffix);
  ASSERT_EQ(RenderWith({"-q", Zoom(), lossless.string()}).Code, kExitOk);
  const TRun run = RenderWith({"-q", Zoom(), "--fps=" + std::to_string(c.Fps), "--quality=90", lossy.string()});
  ASSERT_EQ(run.Code, kExitOk) << run.Err;
  const TDecodedVideo reference = DecodeVideo(lossless.string());
  const TDecodedVideo decoded = DecodeVideo(lossy.string());
  EXPECT_EQ(decoded.Codec, c.Codec);
  EXPECT_EQ(decoded.Width, 96);
  EXPECT_EQ(decoded.Height, 64);
  // Multiplied out instead of divided, so 30/1 and 60/2 both count as 30 frames a second.
  EXPECT_EQ(decoded.FrameRate.num, c.Fps * decoded.FrameRate.den);
  // The tolerance is half a frame: at 30 frames a second 12 frames last 0.4 s, give or take 0.017
  // s, so one frame too many or too few is noticed.
  EXPECT_NEAR(decoded.DurationSeconds, static_cast<double>(kFrames) / c.Fps, 0.5 / c.Fps);
  ASSERT_EQ(decoded.Frames.size(), reference.Frames.size());
  for (std::size_t i = 0; i < decoded.Frames.size(); ++i) {
    EXPECT_GT(LumaPsnr(decoded.Frames[i], reference.Frames[i]), c.MinPsnr) << "frame " << i;
  }
}

// The two rates differ, so a rate that ignored --fps would fail at least one row.
INSTANTIATE_TEST_SUITE_P(Codecs, LossyVideo,
                         ::testing::Values(TLossyCase{"Mp4H264", ".mp4", "h264", 30, 28},
                                           TLossyCase{"WebmVp9", ".webm", "vp9", 24, 26}),
                         [](const auto& info) { return info.param.Name; });

TEST(RenderVideo, Mp4KeepsItsIndexAtTheFront) {
  const TTemporaryDirectory dir;
  const fs::path video = dir.Path() / "flight.mp4";
  ASSERT_EQ(RenderWith({"-q", Zoom(), video.string()}).Code, kExitOk);
  const std::string bytes = ContentOf(video);
  ASSERT_GT(bytes.size(), 16U);
  EXPECT_EQ(bytes.substr(4, 4), "ftyp");
  // A player can start before it has the whole file only if the index (moov) comes before the
  // pictures (mdat). A missing moov fails too, since npos is less than nothing.
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

struct TBadCase {
  std::string Name;
  std::vector<std::string> Args;  // the file name last, relative to the test's directory
  int Code;
  std::string Message;  // a part of the message
};
void PrintTo(const TBadCase& c, std::ostream* os) { *os << c.Name; }

class BadVideo : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadVideo, FailsWithAMessageAndLeavesNothing) {
  const TBadCase& c = GetParam();
  const TTemporaryDirectory dir;
  std::vector<std::string> args = c.Args;
  // The table cannot know the temporary directory, so the last argument of each row must be the
  // bare file name that is completed here.
  args.back() = (dir.Path() / args.back()).string();
  const TRun run = RenderWith(args);
  EXPECT_EQ(run.Code, c.Code) << run.Err;
  EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  EXPECT_TRUE(EntriesOf(dir.Path()).empty());
}

// Odd sides are tried twice because the size comes from --size in one row and from the location in
// the other. Where a location ends the zoom argument, the number after its last colon is the frame
// count.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BadVideo,
    ::testing::Values(
        TBadCase{"OddSidesForYuv420p",
                 {"--animate=zoom:home:home:2", "--size=95x64", "a.mp4"}, kExitUsage, "even width and height"},
        TBadCase{"OddSidesOfTheLocations",
                 {"--animate=zoom:home:corvana:m=2;rows=100:200;size=95x64:2", "a.webm"}, kExitUsage, "even width"},
        TBadCase{"ZeroFrames", {"--animate=zoom:home:home:0", "a.mp4"}, kExitUsage, "frame count '0'"},
        TBadCase{"AnUnknownFormat", {"--animate=zoom:home:home:2", "a.avi"}, kExitUsage, "cannot tell the format"},
        TBadCase{"AVideoOfOnePicture", {"-r", "100", "a.mp4"}, kExitUsage, "needs --animate"},
        TBadCase{"DeeperThanTheRuleReaches",
                 {"--animate=zoom:home:corvana:m=7;K=3;L=5;M=1;rows=1000000000000:1000000000100;size=96x64:5", "a.mkv"},
                 kExitUsage, "row"},
        TBadCase{"EndsOfTwoRules",
                 {"--animate=zoom:corvana:m=2;rows=0:100;size=96x64:corvana:m=3;rows=0:50;size=96x64:5", "a.mkv"},
                 kExitUsage, "different rules"},
        TBadCase{"QualityOfALosslessVideo", {"--animate=zoom:home:home:2", "--quality=50", "a.mkv"}, kExitUsage,
                 "lossless"},
        TBadCase{"DelayOfAVideo", {"--animate=zoom:home:home:2", "--delay=50", "a.mp4"}, kExitUsage, "--fps"},
        TBadCase{"FpsOfAGif", {"--animate=zoom:home:home:2", "--fps=50", "a.gif"}, kExitUsage, "--delay"},
        TBadCase{"ZoomWithALocation",
                 {"--animate=zoom:home:home:2", "--location=corvana:m=2;rows=0:10;size=96x64", "a.mp4"}, kExitUsage,
                 "does not go with --location"}),
    [](const auto& info) { return info.param.Name; });

TEST(RenderVideo, AFullDiskLeavesNoPartOfTheVideo) {
  const TTemporaryDirectory dir;
  const fs::path video = dir.Path() / "flight.mkv";
  // Declared outside the block so that the result outlives the limit, which is meant for the
  // render alone and not for the checks after it.
  TRun run;
  {
    const TFileSizeLimit limit(20000);
    run = RenderWith({"-q", Zoom(40), video.string()});
  }
  // The arguments are valid and only the writing fails, hence kExitFailure and not kExitUsage.
  EXPECT_EQ(run.Code, kExitFailure) << run.Err;
  EXPECT_NE(run.Err.find("flight.mkv"), std::string::npos) << run.Err;
  EXPECT_TRUE(EntriesOf(dir.Path()).empty());
}

}  // namespace
