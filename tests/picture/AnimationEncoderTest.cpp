// The animation encoders, read back with the libraries' own decoders (giflib's
// DGifSlurp, libwebp's WebPAnimDecoder): every pixel of every frame, the delays
// and the loop, against the bitmaps that went in.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "picture/AnimationEncoder.h"
#include "picture/Bitmap.h"
#include "picture/GifEncoder.h"
#include "picture/MedianCut.h"
#include "picture/WebpEncoder.h"

namespace {

using TPixels = std::vector<TColor>;  // row after row

// Calls color once per pixel, row by row and left to right. That order matters when color has
// state: the memory bound test draws from a random generator inside it, so another order would
// give another picture from the same seed.
TBitmap Picture(int width, int height, const std::function<TColor(int x, int y)>& color) {
  TBitmap b(width, height);
  const TPixelView v = b.View();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) *v.At(x, y) = PixelOf(color(x, y));
  }
  return b;
}

// Lists the pixels in the same row-after-row order as the canvases of both decoders, so the
// vectors compare directly. The sides are not part of the list: a 2 x 3 and a 3 x 2 picture could
// compare equal, which is why a test that cares checks Width and Height as well.
TPixels PixelsOf(const TBitmap& b) {
  TPixels p;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) p.push_back(b.Pixel(x, y));
  }
  return p;
}

// Red sits in the low byte, so Rgb(0x88, 0x9E, 0x5A) is 0x5A9E88. Nothing is masked here: a part
// above 255 would spill into the next channel, so callers keep each part within 0 to 255.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

// What a viewer shows: each picture and how long, in the file's own unit (GIF:
// 1/100 s, WebP: ms). Pictures shown back to back are one entry, as an encoder
// may store a repeated frame as a longer delay of the one before.
struct TShown {
  TPixels Pixels;
  int Duration = 0;
  // Compares both the pixels and the duration, which lets whole timelines be checked with one
  // EXPECT_EQ.
  friend bool operator==(const TShown&, const TShown&) = default;
};

// Both decoders and Expected build their timelines through this function, so the two sides of a
// comparison merge repeats by the same rule. Frames a 30, a 50, b 20, a 10, a 10 become a 80, b
// 20, a 20: only neighbours merge, so the later a stays apart from the first.
void Show(std::vector<TShown>& timeline, TPixels pixels, int duration) {
  if (!timeline.empty() && timeline.back().Pixels == pixels) {
    timeline.back().Duration += duration;
  } else {
    timeline.push_back({std::move(pixels), duration});
  }
}

// The common result of both decoders. Timeline answers what a viewer sees, while Frames and
// StoredFrames keep repeats apart and so show how the encoder stored them.
struct TDecoded {
  int Width = 0;
  int Height = 0;
  // The -1 survives only for a GIF without a loop block; the WebP decoder overwrites it with the
  // count from the file.
  int Loops = -1;  // 0: forever; -1: no loop stated
  int StoredFrames = 0;
  std::vector<TShown> Timeline;
  std::vector<TShown> Frames;             // every frame as decoded, repeats apart
  // Stays empty for WebP, which has no colour tables here.
  std::vector<bool> LocalTable;           // GIF: per stored frame
  // For a GIF these are the colours inside the frame's own rectangle; for WebP they are those of
  // the whole canvas.
  std::vector<std::set<TColor>> Colors;   // per stored frame, as decoded
};

// ---- GIF, through giflib's decoder ----

struct TReader {
  // Borrowed, not owned: the vector has to outlive the reader and the giflib handle that reads
  // through it.
  const std::vector<std::uint8_t>* Bytes;
  // Index of the next byte to hand out. It stops at the vector's size, so the subtraction in
  // ReadFromVector cannot wrap.
  std::size_t At = 0;
};

// The input callback for DGifOpen, which keeps the TReader pointer in UserData. It returns the
// number of bytes copied, and giflib takes a count below the one it asked for as a failed read, so
// a truncated file ends in an error from DGifOpen or DGifSlurp.
int ReadFromVector(GifFileType* gif, GifByteType* out, int length) {
  auto* r = static_cast<TReader*>(gif->UserData);
  // Clamps the request to what is left: 10 bytes asked with 4 remaining copies 4.
  const std::size_t n = std::min(static_cast<std::size_t>(length), r->Bytes->size() - r->At);
  std::memcpy(out, r->Bytes->data() + r->At, n);
  r->At += n;
  return static_cast<int>(n);
}

// The loop count takes two neighbouring blocks: the application block with its 11-byte name, then
// a 3-byte block holding the id 1 and the count. Stopping at i + 1 < count keeps the look at the
// second block inside the array, and with no blocks at all the answer is -1.
int LoopsOf(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    // The byte counts are tested before the bytes themselves, so neither memcmp nor the index
    // reads beyond a shorter block.
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3 &&
        blocks[i + 1].Bytes[0] == 1) {
      // The count is stored low byte first: bytes 0x2C, 0x01 give 44 + 256 = 300. Zero means
      // forever.
      return blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
    }
  }
  return -1;
}

// Lays each stored frame over one canvas, as a viewer would, and records the canvas after each.
// Beyond decoding, it insists on the plain form this compositing relies on: no transparency, no
// disposal that erases, no interlacing. Anything else throws rather than giving a picture that was
// put together wrongly.
TDecoded DecodeGif(const std::vector<std::uint8_t>& bytes) {
  TReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromVector, &error);
  if (gif == nullptr) throw std::runtime_error(std::string("DGifOpen: ") + GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    // The error code lives inside gif, which DGifCloseFile frees, so the text is made before the
    // close.
    const std::string text = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    throw std::runtime_error("DGifSlurp: " + text);
  }
  TDecoded d;
  d.Width = gif->SWidth;
  d.Height = gif->SHeight;
  d.StoredFrames = gif->ImageCount;
  // giflib attaches the extension blocks that precede an image to that image, so a loop block at
  // the head of the file turns up with the first one. A file without images has no SavedImages[0]
  // to look at.
  if (gif->ImageCount > 0) {
    d.Loops = LoopsOf(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  }
  // Kept across the frames: a frame smaller than the screen changes only its rectangle, and the
  // rest must still show what came before.
  TPixels canvas(static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height), clWhite);
  // Faults are noted here and thrown after the loop, so that a single DGifCloseFile releases the
  // handle on the good and the bad path alike.
  std::string fault;
  for (int i = 0; i < gif->ImageCount && fault.empty(); ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    // A frame's own table takes precedence over the global one. Both may be missing, in which case
    // map is null and the fault set below keeps the pixel loop from being reached.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    d.LocalTable.push_back(desc.ColorMap != nullptr);
    GraphicsControlBlock control{};
    if (map == nullptr) fault = "a frame without a colour table";
    if (DGifSavedExtensionToGCB(gif, i, &control) != GIF_OK) fault = "a frame without a delay";
    // Disposal modes up to DISPOSE_DO_NOT leave the frame in place for the next one. The higher
    // modes clear or restore the area, which this canvas does not imitate.
    if (control.DisposalMode > DISPOSE_DO_NOT || control.TransparentColor != NO_TRANSPARENT_COLOR) {
      fault = "a frame that is not simply laid over the one before";
    }
    // Has to come before the pixels are written: the canvas index is worked out from Left, Top and
    // the sides with no further check.
    if (desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > d.Width || desc.Top + desc.Height > d.Height ||
        desc.Interlace) {
      fault = "a frame outside the screen, or interlaced";
    }
    // Leaves before the pixel loop, where a null map would be dereferenced and a frame beyond the
    // screen would write outside the canvas.
    if (!fault.empty()) break;
    std::set<TColor> colors;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        // The break leaves only the current row; later rows still pass this same check before they
        // read the table. The loop over the frames then stops on the noted fault, and what was
        // recorded for this frame is dropped by the throw.
        if (index >= map->ColorCount) {
          fault = "a pixel beyond its colour table";
          break;
        }
        const GifColorType c = map->Colors[index];
        const TColor color = Rgb(c.Red, c.Green, c.Blue);
        colors.insert(color);
        canvas[static_cast<std::size_t>(desc.Top + y) * static_cast<std::size_t>(d.Width) +
               static_cast<std::size_t>(desc.Left + x)] = color;
      }
    }
    d.Colors.push_back(colors);
    // Passes a copy, since the canvas itself is still needed as the ground for the next frame.
    // DelayTime is in hundredths of a second.
    Show(d.Timeline, canvas, control.DelayTime);
    d.Frames.push_back({canvas, control.DelayTime});
  }
  DGifCloseFile(gif, &error);
  if (!fault.empty()) throw std::runtime_error("The GIF has " + fault);
  return d;
}

// ---- WebP, through libwebp's animation decoder ----

TDecoded DecodeWebp(const std::vector<std::uint8_t>& bytes) {
  // The init call fails when the libwebp header and library do not match, so its result is checked
  // before the options are filled in. The decoder itself hands back full canvases, so unlike the
  // GIF path no compositing is needed here.
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) throw std::runtime_error("WebPAnimDecoderOptionsInit");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  // Only points at the caller's bytes, which therefore have to stay alive until the decoder is
  // deleted.
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) throw std::runtime_error("WebPAnimDecoderNew refused the file");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder, &info)) {
    WebPAnimDecoderDelete(decoder);
    throw std::runtime_error("WebPAnimDecoderGetInfo");
  }
  TDecoded d;
  d.Width = static_cast<int>(info.canvas_width);
  d.Height = static_cast<int>(info.canvas_height);
  d.Loops = static_cast<int>(info.loop_count);
  d.StoredFrames = static_cast<int>(info.frame_count);
  // libwebp reports when each frame ends, counted from the start, so a duration is the difference
  // of two ends: delays of 100 and 40 ms give timestamps 100 and 140, and 140 - 100 = 40.
  int before = 0;
  std::string fault;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    // The buffer belongs to the decoder and is reused by the next call, so the pixels are copied
    // out within this round of the loop.
    std::uint8_t* rgba = nullptr;
    int timestamp = 0;  // the end of the frame
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
      fault = "a frame that does not decode";
      break;
    }
    TPixels pixels;
    std::set<TColor> colors;
    for (std::size_t i = 0; i < static_cast<std::size_t>(d.Width) * static_cast<std::size_t>(d.Height); ++i) {
      const std::uint8_t* p = rgba + 4 * i;
      // The pictures that go in have no transparency, so any other alpha is a fault. Reading
      // simply goes on, and the throw waits until the decoder has been deleted.
      if (p[3] != 0xFF) fault = "a pixel that is not opaque";
      pixels.push_back(Rgb(p[0], p[1], p[2]));
      colors.insert(pixels.back());
    }
    d.Colors.push_back(colors);
    // Copies the pixels, and so must stay ahead of the Show call below, which moves them away.
    d.Frames.push_back({pixels, timestamp - before});
    Show(d.Timeline, std::move(pixels), timestamp - before);
    before = timestamp;
  }
  WebPAnimDecoderDelete(decoder);
  if (!fault.empty()) throw std::runtime_error("The WebP has " + fault);
  return d;
}

TDecoded Decode(TAnimationFormat format, const std::vector<std::uint8_t>& bytes) {
  return format == TAnimationFormat::Gif ? DecodeGif(bytes) : DecodeWebp(bytes);
}

// A frame and its delay in ms.
struct TInput {
  TBitmap Frame;
  int DelayMs;
};

// Takes a fresh encoder for each call because Finish ends one: after it, AddFrame and Finish both
// throw.
TEncodedAnimation Encode(TAnimationFormat format, const std::vector<TInput>& frames) {
  const auto encoder = MakeAnimationEncoder(format);
  for (const TInput& f : frames) encoder->AddFrame(f.Frame, f.DelayMs);
  return encoder->Finish();
}

// What a viewer should show for these frames; GIF delays in hundredths given
// by hand in `gifDelays` (one per frame), WebP's are the delays themselves.
std::vector<TShown> Expected(TAnimationFormat format, const std::vector<TInput>& frames,
                             const std::vector<int>& gifDelays) {
  // Exact pixels are expected, so this suits only frames that no encoder reduces. For a GIF,
  // gifDelays must have an entry for each frame; for WebP it is not read.
  std::vector<TShown> timeline;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Show(timeline, PixelsOf(frames[i].Frame), format == TAnimationFormat::Gif ? gifDelays[i] : frames[i].DelayMs);
  }
  return timeline;
}

// A few colours of a picture of the triangle: white and the cells' colours.
constexpr TColor kWhite = clWhite;
// This and the next are the first two colours a run of TRandomSource draws, as the RandomSource
// tests state them.
constexpr TColor kTeal = 0x5A9E88;
constexpr TColor kBlue = 0x1C96D6;
constexpr TColor kBlack = clBlack;

// Stripes of `colors` that move with the frame number, in a picture of odd sides.
TBitmap Stripes(int frame, const std::vector<TColor>& colors, int width = 37, int height = 23) {
  // Bands three pixels wide and two high; one more in frame moves the pattern three pixels to the
  // left. With three colours, x = 7, y = 5, frame = 1 gives 2 + 2 + 1 = 5, and 5 % 3 picks colour
  // 2. The pattern repeats after as many frames as there are colours, so tests that need different
  // pictures use neighbouring numbers. The list must not be empty.
  return Picture(width, height, [&](int x, int y) {
    return colors[static_cast<std::size_t>((x / 3 + y / 2 + frame) % static_cast<int>(colors.size()))];
  });
}

// 64 x 64 pixels of 4096 colours: red 4x, green 4y, blue fixed.
TBitmap Gradient() {
  // The largest part is 4 * 63 = 252, still within a byte, so no two pixels share a colour.
  return Picture(64, 64, [](int x, int y) { return Rgb(4 * x, 4 * y, 0x80); });
}

class AnimationFormats : public ::testing::TestWithParam<TAnimationFormat> {};

// googletest needs parameter names that are unique and made of letters, digits or underscores, as
// they become part of the test's name.
std::string FormatName(const ::testing::TestParamInfo<TAnimationFormat>& info) {
  return info.param == TAnimationFormat::Gif ? "Gif" : "Webp";
}

INSTANTIATE_TEST_SUITE_P(Both, AnimationFormats, ::testing::Values(TAnimationFormat::Gif, TAnimationFormat::Webp),
                         FormatName);

// The hundredths expected of the GIF are written out by hand, 100 ms as 10 and 250 ms as 25, so
// they do not lean on the encoder's own conversion. Neighbouring frames differ, hence five stored
// frames and five timeline entries.
TEST_P(AnimationFormats, EveryPixelOfEveryFrameComesBackWithItsDelayAndTheAnimationLoopsForever) {
  // Frames that bring new colours one after another, as a modulus animation does.
  std::vector<TInput> frames;
  frames.push_back({Stripes(0, {kWhite, kTeal}), 100});
  frames.push_back({Stripes(1, {kWhite, kTeal, kBlue}), 40});
  frames.push_back({Stripes(2, {kBlue, kBlack, kWhite, Rgb(1, 2, 3)}), 250});
  frames.push_back({Stripes(3, {kWhite, kTeal}), 20});
  frames.push_back({Stripes(4, {kTeal, Rgb(255, 0, 0), Rgb(0, 255, 0), kWhite, kBlack}), 70});
  const TEncodedAnimation out = Encode(GetParam(), frames);
  EXPECT_EQ(out.Frames, 5);
  EXPECT_EQ(out.ReducedFrames, 0);
  EXPECT_EQ(out.FirstReducedFrame, -1);

  const TDecoded d = Decode(GetParam(), out.Bytes);
  EXPECT_EQ(d.Width, 37);
  EXPECT_EQ(d.Height, 23);
  EXPECT_EQ(d.Loops, 0);
  EXPECT_EQ(d.StoredFrames, 5);
  EXPECT_EQ(d.Timeline, Expected(GetParam(), frames, {10, 4, 25, 2, 7}));
  if (GetParam() == TAnimationFormat::Gif) {
    // Seven colours in all: one global table serves every frame.
    EXPECT_EQ(d.LocalTable, std::vector<bool>(5, false));
  }
}

TEST_P(AnimationFormats, OneFrameComesBack) {
  std::vector<TInput> frames;
  frames.push_back({Stripes(0, {kWhite, kTeal, kBlue}, 5, 3), 500});
  const TEncodedAnimation out = Encode(GetParam(), frames);
  const TDecoded d = Decode(GetParam(), out.Bytes);
  // Must stop the test on failure, because the lines below index the first entry.
  ASSERT_EQ(d.Timeline.size(), 1U);
  EXPECT_EQ(d.Timeline[0].Pixels, PixelsOf(frames[0].Frame));
  // A still WebP (which one frame may become) states no duration.
  if (GetParam() == TAnimationFormat::Gif) {
    EXPECT_EQ(d.Timeline[0].Duration, 50);
  }
}

// Merged, the five frames come to three entries: a for 80 ms, b for 20, a for 20, or 8, 2 and 2
// hundredths in a GIF. The test holds whether an encoder stores a repeat as a frame or as a longer
// delay; RepeatedFrames is the stricter one.
TEST_P(AnimationFormats, RepeatedFramesAreShownForTheSumOfTheirDelays) {
  const TBitmap a = Stripes(0, {kWhite, kTeal, kBlue});
  const TBitmap b = Stripes(1, {kWhite, kTeal, kBlue});
  std::vector<TInput> frames{{a, 30}, {a, 50}, {b, 20}, {a, 10}, {a, 10}};
  const TEncodedAnimation out = Encode(GetParam(), frames);
  EXPECT_EQ(out.Frames, 5);
  const TDecoded d = Decode(GetParam(), out.Bytes);
  EXPECT_EQ(d.Timeline, Expected(GetParam(), frames, {3, 5, 2, 1, 1}));
  EXPECT_EQ(d.Timeline.size(), 3U);
}

// One frame a frame added, each with its own delay, though some equal the
// frame before: what a caller counting frames (one a value) expects.
struct TRepeatCase {
  const char* Name;
  // Indexes the list of pictures in the test and runs parallel to DelaysMs, so the two must have
  // the same length.
  std::vector<int> Pictures;  // which of three pictures each frame shows
  std::vector<int> DelaysMs;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const TRepeatCase& c, std::ostream* os) { *os << c.Name; }

class RepeatedFrames : public ::testing::TestWithParam<std::tuple<TAnimationFormat, TRepeatCase>> {};

// Compares Frames rather than Timeline, since the timeline would merge the very repeats under
// test. The third picture is 37 x 23 = 851 pixels of 851 different colours, far more than a GIF
// frame's 256.
TEST_P(RepeatedFrames, StayOneFrameEachWithItsOwnDelay) {
  const auto& [format, c] = GetParam();
  // The third picture has more than 256 colours: reduced in a GIF, each time.
  const std::vector<TBitmap> pictures{Stripes(0, {kWhite, kTeal, kBlue}), Stripes(1, {kWhite, kTeal, kBlue}),
                                      Picture(37, 23, [](int x, int y) { return Rgb(7 * x, 11 * y, 3 * x + y); })};
  std::vector<TInput> frames;
  for (std::size_t i = 0; i < c.Pictures.size(); ++i) {
    frames.push_back({pictures[static_cast<std::size_t>(c.Pictures[i])], c.DelaysMs[i]});
  }
  const TEncodedAnimation out = Encode(format, frames);
  EXPECT_EQ(out.Frames, static_cast<int>(frames.size()));
  const TDecoded d = Decode(format, out.Bytes);
  EXPECT_EQ(d.Loops, 0);
  ASSERT_EQ(d.Frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Uses the encoder's own conversion, so this checks that each delay lands on its own frame;
    // the rounding is checked against numbers worked out by hand in GifDelays.
    const int delay = format == TAnimationFormat::Gif ? TGifEncoder::DelayCentiseconds(c.DelaysMs[i]) : c.DelaysMs[i];
    EXPECT_EQ(d.Frames[i].Duration, delay) << "frame " << i;
    if (format == TAnimationFormat::Webp || c.Pictures[i] != 2) {
      EXPECT_EQ(d.Frames[i].Pixels, PixelsOf(frames[i].Frame)) << "frame " << i;
    } else {
      // A reduced picture has no exact answer to compare with, so each repeat is held against the
      // first decoded frame of the same picture. That fails if the reduction gives different
      // results for equal input.
      EXPECT_EQ(d.Frames[i].Pixels, d.Frames[static_cast<std::size_t>(std::find(c.Pictures.begin(), c.Pictures.end(), 2) -
                                                                      c.Pictures.begin())].Pixels)
          << "frame " << i << " reduced as the first of its picture";
    }
  }
  // Repeats count as reduced each time: pictures 0, 2, 2, 2, 1 give 3, not 1.
  const auto reduced = static_cast<int>(std::count(c.Pictures.begin(), c.Pictures.end(), 2));
  EXPECT_EQ(out.ReducedFrames, format == TAnimationFormat::Gif ? reduced : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedFrames,
    ::testing::Combine(
        ::testing::Values(TAnimationFormat::Gif, TAnimationFormat::Webp),
        ::testing::Values(TRepeatCase{"RepeatInTheMiddle", {0, 1, 1, 0}, {30, 50, 20, 40}},
                          TRepeatCase{"RepeatsAtTheStartAndTheEnd", {0, 0, 0, 1, 1}, {10, 20, 30, 40, 50}},
                          TRepeatCase{"OnePictureThroughout", {1, 1, 1}, {100, 200, 300}},
                          TRepeatCase{"RepeatsOfAManyColouredFrame", {0, 2, 2, 2, 1}, {40, 40, 60, 40, 40}},
                          TRepeatCase{"LongRepeatsPastGifsLongestDelay", {0, 0, 0, 1}, {60000, 60000, 60000, 60000}})),
    [](const ::testing::TestParamInfo<std::tuple<TAnimationFormat, TRepeatCase>>& info) {
      return std::string(std::get<0>(info.param) == TAnimationFormat::Gif ? "Gif" : "Webp") + std::get<1>(info.param).Name;
    });

// The plain frames on either side show that reducing one frame leaves its neighbours exact.
TEST_P(AnimationFormats, FramesOfMoreThan256ColoursComeBackExactlyOnlyInWebp) {
  std::vector<TInput> frames;
  frames.push_back({Stripes(0, {kWhite, kTeal, kBlue}, 64, 64), 100});
  frames.push_back({Gradient(), 100});
  frames.push_back({Stripes(1, {kWhite, kTeal, kBlue}, 64, 64), 100});
  const TEncodedAnimation out = Encode(GetParam(), frames);
  const TDecoded d = Decode(GetParam(), out.Bytes);
  ASSERT_EQ(d.Timeline.size(), 3U);
  EXPECT_EQ(d.Timeline[0].Pixels, PixelsOf(frames[0].Frame));
  EXPECT_EQ(d.Timeline[2].Pixels, PixelsOf(frames[2].Frame));
  if (GetParam() == TAnimationFormat::Webp) {
    EXPECT_EQ(out.ReducedFrames, 0);
    EXPECT_EQ(d.Timeline[1].Pixels, PixelsOf(frames[1].Frame));
    // WebP is lossless here and done at this point; what follows concerns the GIF's tables and its
    // colour error.
    return;
  }
  EXPECT_EQ(out.ReducedFrames, 1);
  EXPECT_EQ(out.FirstReducedFrame, 1);
  EXPECT_EQ(d.LocalTable, (std::vector<bool>{false, true, false}));
  EXPECT_LE(d.Colors[1].size(), 256U);
  // 4096 colours evenly spread over red and green, 256 boxes: about 4 x 4
  // colours a box, 12 apart in red and green; blue is the same everywhere.
  const TPixels in = PixelsOf(frames[1].Frame);
  const TPixels& shown = d.Timeline[1].Pixels;
  int worst = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Keeps the largest distance over red and green for all pixels. Blue is checked exactly
    // instead, as the mean of equal values is that value.
    worst = std::max({worst, std::abs(Red(in[i]) - Red(shown[i])), std::abs(Green(in[i]) - Green(shown[i]))});
    ASSERT_EQ(Blue(shown[i]), 0x80) << "pixel " << i;
  }
  // A box of four steps of 4 spans 12, and the limit leaves one further step for boxes that do not
  // come out square.
  EXPECT_LE(worst, 16);
}

// Refused frames must leave no trace: after four refusals around two accepted frames, Finish still
// reports 2. The longest delay itself is accepted, one more is not.
TEST_P(AnimationFormats, RefusesFramesOfAnotherSizeAndDelaysOutOfRange) {
  const auto encoder = MakeAnimationEncoder(GetParam());
  EXPECT_THROW(encoder->AddFrame(Stripes(0, {kWhite, kTeal}), 0), std::invalid_argument);
  EXPECT_THROW(encoder->AddFrame(Stripes(0, {kWhite, kTeal}), TAnimationEncoder::kMaxDelayMs + 1),
               std::invalid_argument);
  encoder->AddFrame(Stripes(0, {kWhite, kTeal}), 100);
  EXPECT_THROW(encoder->AddFrame(Stripes(1, {kWhite, kTeal}, 38, 23), 100), std::invalid_argument);
  EXPECT_THROW(encoder->AddFrame(Stripes(1, {kWhite, kTeal}, 37, 22), 100), std::invalid_argument);
  encoder->AddFrame(Stripes(1, {kWhite, kTeal}), TAnimationEncoder::kMaxDelayMs);
  const TEncodedAnimation out = encoder->Finish();
  EXPECT_EQ(out.Frames, 2);
  EXPECT_EQ(Decode(GetParam(), out.Bytes).Timeline.size(), 2U);
  EXPECT_THROW(encoder->AddFrame(Stripes(2, {kWhite, kTeal}), 100), std::logic_error);
  EXPECT_THROW(encoder->Finish(), std::logic_error);
}

TEST_P(AnimationFormats, RefusesToFinishWithoutFrames) {
  const auto encoder = MakeAnimationEncoder(GetParam());
  // Written with try and catch instead of EXPECT_THROW because the message is checked too. FAIL
  // returns from the test and throws nothing, so it cannot end up in the handler.
  try {
    encoder->Finish();
    FAIL() << "Finish without frames returned";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("at least one frame"), std::string::npos) << e.what();
  }
}

// Pixels that do not compress: the bound on memory must hold the file twice.
TEST_P(AnimationFormats, TheMemoryBoundHoldsForFramesThatDoNotCompress) {
  // The standard fixes the output of mt19937 for a seed, so each run encodes the same pixels.
  std::mt19937 random(12345);
  std::vector<TInput> frames;
  for (int f = 0; f < 3; ++f) {
    // GIF: 256 random colours, so nothing is reduced and LZW finds no runs;
    // WebP: any colours.
    std::vector<TColor> palette;
    // Two equal draws would only lower the number of colours, so a frame's palette stays within
    // 256 either way.
    for (int i = 0; i < 256; ++i) palette.push_back(static_cast<TColor>(random() & 0xFFFFFF));
    frames.push_back({Picture(97, 61,
                              [&](int, int) {
                                return GetParam() == TAnimationFormat::Gif ? palette[random() & 0xFF]
                                                                           : static_cast<TColor>(random() & 0xFFFFFF);
                              }),
                      100});
  }
  const TEncodedAnimation out = Encode(GetParam(), frames);
  EXPECT_EQ(out.ReducedFrames, 0);
  // The factor 2 asks that the bound cover two copies of the finished file at once.
  EXPECT_LE(2 * out.Bytes.size(), AnimationMemoryBound(GetParam(), 97, 61, 3));
  const TDecoded d = Decode(GetParam(), out.Bytes);
  ASSERT_EQ(d.Timeline.size(), 3U);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(d.Timeline[static_cast<std::size_t>(f)].Pixels, PixelsOf(frames[static_cast<std::size_t>(f)].Frame));
  EXPECT_THROW(AnimationMemoryBound(GetParam(), 0, 10, 1), std::invalid_argument);
  EXPECT_THROW(AnimationMemoryBound(GetParam(), 10, 10, 0), std::invalid_argument);
  EXPECT_THROW(AnimationMemoryBound(GetParam(), 10, 10, TAnimationEncoder::kMaxFrames + 1), std::invalid_argument);
}

// GIF's global table takes colours while all of them fit; a frame with colours
// it lacks gets a table of its own, and later frames may use the global again.
TEST(GifEncoder, AFrameWhoseColoursTheGlobalTableLacksGetsItsOwnTable) {
  // 200 colours of the given green, each on 6 of 120 x 10 pixels.
  const auto frame = [](int green, int shift) {
    // Consecutive pixels step through 200 reds, and 1200 / 200 = 6 uses of each. Changing green
    // gives a set with no colour in common; changing shift moves the picture but keeps the set.
    return Picture(120, 10, [=](int x, int y) { return Rgb((y * 120 + x + shift) % 200, green, 9); });
  };
  std::vector<TInput> frames;
  frames.push_back({frame(7, 0), 100});
  frames.push_back({frame(8, 0), 100});  // 200 new colours: 400 in all
  frames.push_back({frame(7, 3), 100});  // the first frame's colours
  const TEncodedAnimation out = Encode(TAnimationFormat::Gif, frames);
  EXPECT_EQ(out.ReducedFrames, 0);
  const TDecoded d = DecodeGif(out.Bytes);
  // The first 200 colours fit the global table, 200 more would make 400 and pass 256, so the
  // second frame gets its own. The third finds all its colours in the global table again.
  EXPECT_EQ(d.LocalTable, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(d.Timeline, Expected(TAnimationFormat::Gif, frames, {10, 10, 10}));
}

struct TDelayCase {
  const char* Name;
  int Ms;
  int Hundredths;  // worked out by hand: nearest, halves up
};

class GifDelays : public ::testing::TestWithParam<TDelayCase> {};

TEST_P(GifDelays, AreStoredInTheNearestHundredthHalvesUp) {
  // The second frame shows another picture, so the timeline keeps the first delay apart instead of
  // adding 100 ms to it.
  std::vector<TInput> frames{{Stripes(0, {kWhite, kTeal}), GetParam().Ms}, {Stripes(1, {kWhite, kTeal}), 100}};
  const TDecoded d = DecodeGif(Encode(TAnimationFormat::Gif, frames).Bytes);
  ASSERT_EQ(d.Timeline.size(), 2U);
  EXPECT_EQ(d.Timeline[0].Duration, GetParam().Hundredths);
}

// The cases sit on both sides of each rounding step: 14 ms is 1 but 15 is 2, and 104 ms is 10 but
// 105 is 11.
INSTANTIATE_TEST_SUITE_P(Table, GifDelays,
                         ::testing::Values(TDelayCase{"OneMsIsZero", 1, 0}, TDelayCase{"FourMsIsZero", 4, 0},
                                           TDelayCase{"FiveMsIsOne", 5, 1}, TDelayCase{"FourteenMsIsOne", 14, 1},
                                           TDelayCase{"FifteenMsIsTwo", 15, 2}, TDelayCase{"TwentyMsIsTwo", 20, 2},
                                           TDelayCase{"HundredFourMsIsTen", 104, 10},
                                           TDelayCase{"HundredFiveMsIsEleven", 105, 11},
                                           TDelayCase{"OneMinuteIsSixThousand", 60000, 6000}),
                         [](const ::testing::TestParamInfo<TDelayCase>& info) { return info.param.Name; });

// A delay that would pass GIF's 16 bits when added to a repeated frame starts
// a frame of its own: 6000 * 11 hundredths > 65535.
TEST(GifEncoder, RepeatsOfAMinuteEachAreShownLongerThanOneFrameCanBe) {
  const auto encoder = MakeAnimationEncoder(TAnimationFormat::Gif);
  const TBitmap a = Stripes(0, {kWhite, kTeal});
  for (int i = 0; i < 11; ++i) encoder->AddFrame(a, 60000);
  const TDecoded d = DecodeGif(encoder->Finish().Bytes);
  EXPECT_EQ(d.StoredFrames, 11);  // one a frame added; 660 s would not fit one frame's 655.35 s
  // Equal neighbours merge in Timeline, so one entry carries the sum of 11 * 6000 = 66000, more
  // than a single stored delay could hold.
  ASSERT_EQ(d.Timeline.size(), 1U);
  EXPECT_EQ(d.Timeline[0].Duration, 66000);
}

// ---- The median cut the GIF encoder reduces colours with ----

TEST(MedianCut, KeepsEveryColourWhenThereAreFewEnough) {
  const std::vector<TColorCount> colors{{kWhite, 10}, {kTeal, 1}, {kBlue, 5}, {Rgb(1, 2, 3), 1}};
  const TMedianCut cut = MedianCut(colors, 4);
  ASSERT_EQ(cut.EntryOf.size(), 4U);
  // EntryOf runs parallel to the input colours and holds indices into Palette; at() turns an index
  // beyond the palette into a failure rather than a stray read.
  for (std::size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(cut.Palette.at(cut.EntryOf[i]), colors[i].Color);
  EXPECT_EQ(std::set<TColor>(cut.Palette.begin(), cut.Palette.end()).size(), 4U);
}

TEST(MedianCut, AnEntryIsThePixelWeightedMeanOfItsBox) {
  // One box: red (0 * 3 + 101 * 1) / 4 = 25.25 -> 25; green (0 * 3 + 2 * 1) / 4 = 0.5 -> 1.
  const TMedianCut one = MedianCut(std::vector<TColorCount>{{Rgb(0, 0, 0), 3}, {Rgb(101, 2, 0), 1}}, 1);
  EXPECT_EQ(one.Palette, (std::vector<TColor>{Rgb(25, 1, 0)}));
  EXPECT_EQ(one.EntryOf, (std::vector<std::uint8_t>{0, 0}));
  // Two boxes from three greys 0, 10, 200 of 1, 1, 2 pixels: half the pixels
  // (2 of 4) are reached after 0 and 10, so 200 stands alone.
  const TMedianCut two =
      MedianCut(std::vector<TColorCount>{{Rgb(200, 200, 200), 2}, {Rgb(0, 0, 0), 1}, {Rgb(10, 10, 10), 1}}, 2);
  // The order of the two entries is left open, so the checks go through EntryOf. The dark box is
  // the mean of 0 and 10, one pixel each: 5.
  ASSERT_EQ(two.Palette.size(), 2U);
  EXPECT_EQ(two.Palette[two.EntryOf[0]], Rgb(200, 200, 200));
  EXPECT_EQ(two.EntryOf[1], two.EntryOf[2]);
  EXPECT_EQ(two.Palette[two.EntryOf[1]], Rgb(5, 5, 5));
}

TEST(MedianCut, GivesTheSamePaletteForTheSameColoursInAnyOrder) {
  std::vector<TColorCount> colors;
  std::mt19937 random(7);
  // The largest product, 2999 * 5581 = 16737419, is below 0xFFFFFF, so the 3000 colours are all
  // different. The search by colour further down depends on that.
  for (int i = 0; i < 3000; ++i) colors.push_back({static_cast<TColor>(i * 5581 % 0xFFFFFF), static_cast<std::uint32_t>(1 + random() % 50)});
  const TMedianCut first = MedianCut(colors, 256);
  std::vector<TColorCount> shuffled = colors;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  const TMedianCut second = MedianCut(shuffled, 256);
  EXPECT_EQ(first.Palette.size(), 256U);
  EXPECT_EQ(first.Palette, second.Palette);
  // Positions differ between the two lists, so each shuffled colour is traced back to its place in
  // the first list before the palette colours are compared.
  for (std::size_t i = 0; i < shuffled.size(); ++i) {
    const auto at = std::find_if(colors.begin(), colors.end(),
                                 [&](const TColorCount& c) { return c.Color == shuffled[i].Color; });
    ASSERT_EQ(second.Palette[second.EntryOf[i]], first.Palette[first.EntryOf[static_cast<std::size_t>(at - colors.begin())]]);
  }
  EXPECT_THROW(MedianCut({}, 256), std::invalid_argument);
  // EntryOf holds bytes, which can name entries 0 to 255 and no more.
  EXPECT_THROW(MedianCut(colors, 257), std::invalid_argument);
  EXPECT_THROW(MedianCut(colors, 0), std::invalid_argument);
}

}  // namespace
