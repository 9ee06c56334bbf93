#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/AnimationEncoder.h"
#include "picture/Bitmap.h"
#include "picture/VideoCodec.h"

class TWorkers;

// The file formats a picture can be written in. A new format is a value here
// and a row of the table in OutputFormats.cpp.
enum class TOutputFormat { Bmp, Png, Gif, Webp, Mp4, Webm, Mkv };

struct TOutputFormatInfo {
  TOutputFormat Format;
  std::string_view Name;                    // "PNG"
  std::string_view Description;             // "a PNG picture", as the help text says it
  std::span<const std::string_view> Suffixes;  // matched without regard to case, the first one named
  // One picture; the animated formats write it as an animation of one frame;
  // null for the videos, which hold animations only.
  // `workers` (may be null) may share the work; the bytes do not depend on it.
  std::vector<std::uint8_t> (*Encode)(const TBitmap& bitmap, TWorkers* workers);
  std::optional<TAnimationFormat> Animation;  // the formats that hold animations
  using TPieceSink = std::function<void(std::span<const std::uint8_t>)>;
  // Encode's bytes handed to `sink` in pieces, in order, for the formats that
  // can make them so (and a large file is then never whole in memory); null
  // for the others.
  void (*WritePieces)(const TBitmap& bitmap, TWorkers* workers, const TPieceSink& sink) = nullptr;
  std::optional<TVideoCodec> Video;  // the videos, written by TVideoEncoder

  // Encode's bytes to `sink`: in pieces where the format makes them so, else
  // at once.
  void Write(const TBitmap& bitmap, TWorkers* workers, const TPieceSink& sink) const;
};

// Every format, in the order the help text names them.
std::span<const TOutputFormatInfo> OutputFormats();

const TOutputFormatInfo& OutputFormatInfo(TOutputFormat format);

// The format whose suffix ends `fileName` (case aside); nullptr when none does.
const TOutputFormatInfo* OutputFormatOfName(std::string_view fileName);

// The first suffix of every format, as a sentence would list them: ".bmp or .png".
std::string OutputSuffixList();
