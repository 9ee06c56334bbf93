#include "picture/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/MedianCut.h"

namespace {

constexpr std::size_t kImageDescriptorBytes = 10;  // separator, left, top, width, height, packed fields
constexpr std::uint8_t kLocalTableFlags = 0x87;    // local table present, and its size
constexpr int kDisposeDoNot = 1;

// giflib's failure as an exception: std::bad_alloc when its memory ran out,
// or the vector it writes to could not grow (a failed write: it writes
// nowhere else).
[[noreturn]] void ThrowGifError(const char* what, int code) {
  if (code == E_GIF_ERR_NOT_ENOUGH_MEM || code == E_GIF_ERR_WRITE_FAILED) throw std::bad_alloc();
  const char* text = GifErrorString(code);
  throw std::runtime_error(std::string("GIF encoder: ") + what + ": " + (text != nullptr ? text : "unknown error"));
}

// giflib writes through this into the vector its handle's user data names.
int AppendToVector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  try {
    out->insert(out->end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    return 0;  // giflib reports a failed write
  }
  return length;
}

// A giflib writing handle that appends to a vector; closed when it goes.
class TGifWriter {
 public:
  explicit TGifWriter(std::vector<std::uint8_t>* out) {
    int error = 0;
    gif_ = EGifOpen(out, AppendToVector, &error);
    if (gif_ == nullptr) ThrowGifError("cannot start", error);
  }
  ~TGifWriter() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;

  GifFileType* Get() const { return gif_; }
  void Check(int result, const char* what) const {
    if (result == GIF_ERROR) ThrowGifError(what, gif_->Error);
  }
  // Writes the trailer and lets the handle go.
  void Close() {
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ThrowGifError("cannot finish", error);
  }
  // Points the handle's output at another vector.
  void RedirectTo(std::vector<std::uint8_t>* out) { gif_->UserData = out; }

 private:
  GifFileType* gif_ = nullptr;
};

// A colour map of giflib for these colours, padded with black to the power of
// two (at least 2) GIF tables come in.
struct TColorMap {
  explicit TColorMap(std::span<const TColor> colors) {
    int count = 2;
    while (count < static_cast<int>(colors.size())) count *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(count), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colors.size(); ++i) {
      entries[i] = GifColorType{static_cast<GifByteType>(colors[i]), static_cast<GifByteType>(colors[i] >> 8),
                                static_cast<GifByteType>(colors[i] >> 16)};
    }
    map = GifMakeMapObject(count, entries.data());
    if (map == nullptr) throw std::bad_alloc();
  }
  ~TColorMap() { GifFreeMapObject(map); }
  TColorMap(const TColorMap&) = delete;
  TColorMap& operator=(const TColorMap&) = delete;

  ColorMapObject* map = nullptr;
};

// The distinct colours of one frame in order of first appearance, up to 256;
// open addressing on the pixel value, which is never 0 (its top byte is 0xFF).
class TFrameColors {
 public:
  static constexpr int kFull = -1;

  void Clear() {
    keys_.fill(0);
    colors_.clear();
  }
  // Index of the pixel's colour, added when new; kFull for a 257th colour.
  int Add(std::uint32_t pixel) {
    std::size_t slot = Slot(pixel);
    while (keys_[slot] != 0) {
      if (keys_[slot] == pixel) return values_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (colors_.size() == static_cast<std::size_t>(TGifEncoder::kMaxColors)) return kFull;
    keys_[slot] = pixel;
    values_[slot] = static_cast<std::int16_t>(colors_.size());
    colors_.push_back(ColorOfPixel(pixel));
    return values_[slot];
  }
  bool Contains(std::uint32_t pixel) const {
    std::size_t slot = Slot(pixel);
    while (keys_[slot] != 0) {
      if (keys_[slot] == pixel) return true;
      slot = (slot + 1) & (kSlots - 1);
    }
    return false;
  }
  // Index of a colour known to be in the set.
  int Find(std::uint32_t pixel) const {
    std::size_t slot = Slot(pixel);
    while (keys_[slot] != pixel) slot = (slot + 1) & (kSlots - 1);
    return values_[slot];
  }
  const std::vector<TColor>& Colors() const { return colors_; }

 private:
  static constexpr std::size_t kSlots = 1024;  // at most a quarter full
  static std::size_t Slot(std::uint32_t pixel) { return (pixel * 0x9E3779B1U) >> 22; }

  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::int16_t, kSlots> values_{};
  std::vector<TColor> colors_;
};

// One stored frame: giflib's image block (descriptor, the table it was coded
// with, LZW data) and how it is shown.
struct TStoredFrame {
  std::vector<std::uint8_t> Block;
  int TableEntries = 0;  // entries of the table in Block
  bool UsesGlobal = false;
  int DelayCs = 0;
};

}  // namespace

struct TGifEncoder::TState {
  std::vector<std::uint8_t> scratch;  // giflib's output for the frame being coded
  TGifWriter coder{&scratch};
  std::vector<TStoredFrame> frames;
  std::vector<TColor> global;  // in order of first appearance
  TFrameColors globalSet;      // the same, for look-ups
  bool globalOpen = true;      // false once a frame did not fit
  TFrameColors frameSet;
  std::vector<std::uint32_t> previous;  // the last frame's pixels, row after row
  bool previousReduced = false;         // whether the last frame had more than 256 colours
  std::vector<GifPixelType> line;
  int reduced = 0;
  int firstReduced = -1;
  int added = 0;
};

TGifEncoder::TGifEncoder() : state_(std::make_unique<TState>()) {}
TGifEncoder::~TGifEncoder() = default;

void TGifEncoder::EncodeFrame(const TBitmap& frame, int delayMs) {
  TState& s = *state_;
  const int width = frame.Width();
  const int height = frame.Height();
  const auto w = static_cast<std::size_t>(width);
  const int delayCs = DelayCentiseconds(delayMs);
  const int index = s.added++;

  // A repeat of the frame before: the same image block again, with its own
  // delay (one frame a frame added, as the caller counts them), coded once.
  if (!s.frames.empty()) {
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
      same = std::memcmp(frame.Row(y).data(), s.previous.data() + static_cast<std::size_t>(y) * w,
                         w * sizeof(std::uint32_t)) == 0;
    }
    if (same) {
      TStoredFrame repeat = s.frames.back();
      repeat.DelayCs = delayCs;
      s.frames.push_back(std::move(repeat));
      if (s.previousReduced) ++s.reduced;
      return;
    }
  }

  // The frame's colours, up to 256.
  s.frameSet.Clear();
  bool fits = true;
  for (int y = 0; y < height && fits; ++y) {
    std::uint32_t last = 0;
    for (const std::uint32_t p : frame.Row(y)) {
      if (p == last) continue;
      last = p;
      if (s.frameSet.Add(p) == TFrameColors::kFull) {
        fits = false;
        break;
      }
    }
  }

  TStoredFrame stored;
  stored.DelayCs = delayCs;
  std::vector<TColor> table;                // the table the frame is coded with
  std::vector<std::uint8_t> codeOfColor;    // frame colour index -> table index
  std::vector<TColorCount> counts;          // for a frame with more than 256 colours
  TMedianCut cut;
  if (fits) {
    const std::vector<TColor>& colors = s.frameSet.Colors();
    // The colours the global table lacks; added while the whole frame fits.
    std::vector<TColor> lacking;
    for (const TColor c : colors) {
      if (!s.globalSet.Contains(PixelOf(c))) lacking.push_back(c);
    }
    if (s.globalOpen && s.global.size() + lacking.size() <= static_cast<std::size_t>(kMaxColors)) {
      for (const TColor c : lacking) {
        s.globalSet.Add(PixelOf(c));
        s.global.push_back(c);
      }
      stored.UsesGlobal = true;
    } else {
      s.globalOpen = false;
      stored.UsesGlobal = lacking.empty();
    }
    if (stored.UsesGlobal) {
      table = s.global;
      for (const TColor c : colors) codeOfColor.push_back(static_cast<std::uint8_t>(s.globalSet.Find(PixelOf(c))));
    } else {
      table = colors;
      for (std::size_t i = 0; i < colors.size(); ++i) codeOfColor.push_back(static_cast<std::uint8_t>(i));
    }
  } else {
    s.globalOpen = false;
    {
      std::vector<std::uint32_t> sorted;
      sorted.reserve(w * static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y) {
        for (const std::uint32_t p : frame.Row(y)) sorted.push_back(p & 0xFFFFFFU);
      }
      std::sort(sorted.begin(), sorted.end());
      std::size_t distinct = 1;  // counted first, so that the counts take no spare capacity
      for (std::size_t i = 1; i < sorted.size(); ++i) distinct += sorted[i] != sorted[i - 1] ? 1 : 0;
      counts.reserve(distinct);
      for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        counts.push_back({static_cast<TColor>(sorted[i]), static_cast<std::uint32_t>(j - i)});
        i = j;
      }
    }
    cut = MedianCut(counts, kMaxColors);
    table = cut.Palette;
    ++s.reduced;
    if (s.firstReduced < 0) s.firstReduced = index;
  }

  // giflib codes the frame into the scratch buffer.
  const TColorMap map(table);
  stored.TableEntries = map.map->ColorCount;
  s.scratch.clear();
  s.coder.Check(EGifPutImageDesc(s.coder.Get(), 0, 0, width, height, false, map.map), "cannot start a frame");
  s.line.resize(w);
  for (int y = 0; y < height; ++y) {
    const std::span<const std::uint32_t> row = frame.Row(y);
    std::uint32_t last = 0;
    GifPixelType code = 0;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      if (p != last || x == 0) {
        last = p;
        if (fits) {
          code = codeOfColor[static_cast<std::size_t>(s.frameSet.Find(p))];
        } else {
          const auto at = std::lower_bound(counts.begin(), counts.end(), static_cast<TColor>(p & 0xFFFFFFU),
                                           [](const TColorCount& a, TColor c) { return a.Color < c; });
          code = cut.EntryOf[static_cast<std::size_t>(at - counts.begin())];
        }
      }
      s.line[x] = code;
    }
    s.coder.Check(EGifPutLine(s.coder.Get(), s.line.data(), width), "cannot compress a frame");
  }
  stored.Block.assign(s.scratch.begin(), s.scratch.end());
  s.frames.push_back(std::move(stored));
  s.previousReduced = !fits;

  s.previous.resize(w * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::copy(frame.Row(y).begin(), frame.Row(y).end(), s.previous.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
}

TEncodedAnimation TGifEncoder::Assemble() {
  TState& s = *state_;
  const bool anyGlobal =
      std::any_of(s.frames.begin(), s.frames.end(), [](const TStoredFrame& f) { return f.UsesGlobal; });
  std::unique_ptr<TColorMap> globalMap;
  if (anyGlobal) globalMap = std::make_unique<TColorMap>(s.global);

  // The file's exact size, so that it is written without spare capacity.
  std::size_t size = 6 + 7 + (anyGlobal ? 3 * static_cast<std::size_t>(globalMap->map->ColorCount) : 0) + 19 + 1;
  for (const TStoredFrame& f : s.frames) {
    size += 8 + f.Block.size() - (f.UsesGlobal ? 3 * static_cast<std::size_t>(f.TableEntries) : 0);
  }

  TEncodedAnimation result;
  std::vector<std::uint8_t>& out = result.Bytes;
  out.reserve(size);
  TGifWriter writer(&out);
  EGifSetGifVersion(writer.Get(), true);
  writer.Check(EGifPutScreenDesc(writer.Get(), Width(), Height(), 8, 0, anyGlobal ? globalMap->map : nullptr),
               "cannot write the screen descriptor");

  // Loop forever: NETSCAPE2.0, sub-block 1, loop count 0.
  static constexpr char kNetscape[] = "NETSCAPE2.0";
  static constexpr std::array<std::uint8_t, 3> kLoopForever = {1, 0, 0};
  writer.Check(EGifPutExtensionLeader(writer.Get(), APPLICATION_EXT_FUNC_CODE), "cannot write the loop");
  writer.Check(EGifPutExtensionBlock(writer.Get(), 11, kNetscape), "cannot write the loop");
  writer.Check(EGifPutExtensionBlock(writer.Get(), 3, kLoopForever.data()), "cannot write the loop");
  writer.Check(EGifPutExtensionTrailer(writer.Get()), "cannot write the loop");

  for (TStoredFrame& f : s.frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = kDisposeDoNot;
    control.UserInputFlag = false;
    control.DelayTime = f.DelayCs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    writer.Check(EGifPutExtension(writer.Get(), GRAPHICS_EXT_FUNC_CODE, 4, extension.data()),
                 "cannot write a frame's delay");
    if (f.UsesGlobal) {
      // The block was coded with a prefix of the global table as its local
      // table; the same indices hold in the global one, so the table goes.
      out.insert(out.end(), f.Block.begin(), f.Block.begin() + kImageDescriptorBytes);
      out.back() &= static_cast<std::uint8_t>(~kLocalTableFlags);
      out.insert(out.end(),
                 f.Block.begin() + static_cast<std::ptrdiff_t>(kImageDescriptorBytes + 3 * static_cast<std::size_t>(f.TableEntries)),
                 f.Block.end());
    } else {
      out.insert(out.end(), f.Block.begin(), f.Block.end());
    }
    std::vector<std::uint8_t>().swap(f.Block);  // the bytes are in the file now
  }
  writer.Close();
  result.ReducedFrames = s.reduced;
  result.FirstReducedFrame = s.firstReduced;
  return result;
}
