/*
 * Keeps what is known of each output format in one constant table, and answers every question
 * about formats by scanning it in order. Callers get references or pointers into that table, which
 * stay valid while the program runs. Writing a picture goes through the function pointers of the
 * format's row, in pieces where the row offers that.
 */
#include "picture/OutputFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

#include "picture/BmpEncoder.h"
#include "picture/PngEncoder.h"

namespace {

// The table's spans point into these arrays, so they need static storage.
constexpr std::array<std::string_view, 1> kBmpSuffixes = {".bmp"};
constexpr std::array<std::string_view, 1> kPngSuffixes = {".png"};
constexpr std::array<std::string_view, 1> kGifSuffixes = {".gif"};
constexpr std::array<std::string_view, 1> kWebpSuffixes = {".webp"};
constexpr std::array<std::string_view, 1> kMp4Suffixes = {".mp4"};
constexpr std::array<std::string_view, 1> kWebmSuffixes = {".webm"};
constexpr std::array<std::string_view, 1> kMkvSuffixes = {".mkv"};

// The format is a template argument because Encode is a plain function pointer and cannot carry it
// as state.
template <TAnimationFormat kFormat>
std::vector<std::uint8_t> EncodeOneFrame(const TBitmap& bitmap, TWorkers* /*workers*/) {
  const auto encoder = MakeAnimationEncoder(kFormat);
  encoder->AddFrame(bitmap, TAnimationEncoder::kMaxDelayMs);
  return encoder->Finish().Bytes;
}

// Rows are filled by position: format, name, description, suffixes, Encode, Animation,
// WritePieces, Video. Row order is also the order of OutputFormats and OutputSuffixList, and the
// array's size must grow with a new row.
const std::array<TOutputFormatInfo, 7> kFormats = {{
    {TOutputFormat::Bmp, "BMP", "a 24-bit BMP picture", kBmpSuffixes,
     [](const TBitmap& b, TWorkers* w) { return EncodeBmp(b, w); }, std::nullopt, WriteBmp, std::nullopt},
    {TOutputFormat::Png, "PNG", "a PNG picture", kPngSuffixes,
     [](const TBitmap& b, TWorkers* w) { return EncodePng(b, w); }, std::nullopt, nullptr, std::nullopt},
    {TOutputFormat::Gif, "GIF", "a looping GIF animation", kGifSuffixes, EncodeOneFrame<TAnimationFormat::Gif>,
     TAnimationFormat::Gif, nullptr, std::nullopt},
    {TOutputFormat::Webp, "WebP", "a looping lossless WebP animation", kWebpSuffixes,
     EncodeOneFrame<TAnimationFormat::Webp>, TAnimationFormat::Webp, nullptr, std::nullopt},
    {TOutputFormat::Mp4, "MP4", "an H.264 video (for --animate)", kMp4Suffixes, nullptr, std::nullopt, nullptr,
     TVideoCodec::H264},
    {TOutputFormat::Webm, "WebM", "a VP9 video (for --animate)", kWebmSuffixes, nullptr, std::nullopt, nullptr,
     TVideoCodec::Vp9},
    {TOutputFormat::Mkv, "Matroska", "a lossless FFV1 video (for --animate)", kMkvSuffixes, nullptr, std::nullopt,
     nullptr, TVideoCodec::Ffv1},
}};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const auto same = [](char a, char b) {
    // std::tolower is undefined for negative values, which a plain char may hold, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), same);
}

}  // namespace

void TOutputFormatInfo::Write(const TBitmap& bitmap, TWorkers* workers, const TPieceSink& sink) const {
  // Thrown before the sink is called, so nothing has been written for a video format.
  if (Encode == nullptr) throw std::invalid_argument(std::string(Name) + " holds videos, not one picture");
  if (WritePieces != nullptr) {
    WritePieces(bitmap, workers, sink);
  } else {
    // The encoded bytes are a temporary that lives until the sink returns; a sink that needs them
    // longer must copy them.
    sink(Encode(bitmap, workers));
  }
}

std::span<const TOutputFormatInfo> OutputFormats() { return kFormats; }

const TOutputFormatInfo& OutputFormatInfo(TOutputFormat format) {
  for (const TOutputFormatInfo& info : kFormats) {
    if (info.Format == format) return info;
  }
  // Reached when a value of the enum has no row in kFormats.
  throw std::invalid_argument("OutputFormatInfo: a format without a row in the table");
}

const TOutputFormatInfo* OutputFormatOfName(std::string_view fileName) {
  for (const TOutputFormatInfo& info : kFormats) {
    for (const std::string_view suffix : info.Suffixes) {
      // The suffix includes its dot, so "A.PNG" matches ".png" but "Apng" does not.
      if (EndsWithNoCase(fileName, suffix)) return &info;
    }
  }
  return nullptr;
}

std::string OutputSuffixList() {
  std::string list;
  for (std::size_t i = 0; i < kFormats.size(); ++i) {
    // No separator before the first, " or " before the last, ", " between the others: ".bmp, .png"
    // and so on to ".webm or .mkv".
    if (i > 0) list += i + 1 == kFormats.size() ? " or " : ", ";
    // Needs at least one suffix in every row.
    list += kFormats[i].Suffixes.front();
  }
  return list;
}
