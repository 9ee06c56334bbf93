#include "render/OptionTable.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "palette/ColorTable.h"
#include "picture/PictureLimits.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "render/UsageError.h"
#include "triangle/Limits.h"

namespace {

using std::string_view;

std::optional<std::int64_t> ParseWhole(string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t WholeIn(string_view what, string_view text, std::int64_t lo, std::int64_t hi) {
  const std::optional<std::int64_t> value = ParseWhole(text);
  if (!value || *value < lo || *value > hi) {
    throw TUsageError("invalid " + std::string(what) + " '" + std::string(text) + "': must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  }
  return *value;
}

std::int32_t Coefficient(string_view what, string_view text) {
  return static_cast<std::int32_t>(WholeIn(what, text, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

void ParseSize(string_view text, TRenderOptions& options) {
  const auto invalid = [&] {
    return TUsageError("invalid size '" + std::string(text) + "': must be WIDTHxHEIGHT, each from 1 to " +
                       std::to_string(kMaxPictureSide));
  };
  const std::size_t x = text.find_first_of("xX");
  if (x == string_view::npos) throw invalid();
  const std::optional<std::int64_t> width = ParseWhole(text.substr(0, x));
  const std::optional<std::int64_t> height = ParseWhole(text.substr(x + 1));
  const auto fits = [](std::optional<std::int64_t> side) { return side && *side >= 1 && *side <= kMaxPictureSide; };
  if (!fits(width) || !fits(height)) throw invalid();
  options.Width = static_cast<int>(*width);
  options.Height = static_cast<int>(*height);
}

TColorMode ParseMode(string_view text) {
  if (text == "divisible") return TColorMode::DivisibleOnly;
  if (text == "remainder") return TColorMode::Remainder;
  throw TUsageError("invalid mode '" + std::string(text) + "': must be 'divisible' or 'remainder'");
}

std::string Num(std::int64_t value) { return std::to_string(value); }

std::pair<std::uint64_t, std::uint64_t> Span(string_view what, string_view text) {
  try {
    return ParseRowSpan(what, text);
  } catch (const TViewError& e) {
    throw TUsageError(e.what());
  }
}

std::vector<TOptionSpec> MakeTable() {
  using C = TCommandLine;
  return {
      {"", 'm', "modulus", "NUM",
       "the modulus, " + Num(kMinModulus) + " to " + Num(kMaxModulus) + " (default " + Num(kDefaultModulus) + ")",
       [](string_view v, C& c) {
         c.Options.Settings.Modulus = static_cast<std::int32_t>(WholeIn("modulus", v, kMinModulus, kMaxModulus));
       }},
      {"", 'r', "range", "NUM",
       "the number of rows, " + Num(kMinRange) + " to " + Num(kMaxRange) + " (default " + Num(kDefaultRange) + ")",
       [](string_view v, C& c) {
         c.Options.Settings.Range = static_cast<int>(WholeIn("range", v, kMinRange, kMaxRange));
       }},
      {"", 'K', "k", "NUM", "coefficient K, a 32-bit whole number (default " + Num(kDefaultK) + ")",
       [](string_view v, C& c) { c.Options.Settings.K = Coefficient("K", v); }},
      {"", 'L', "l", "NUM", "coefficient L (default " + Num(kDefaultL) + ")",
       [](string_view v, C& c) { c.Options.Settings.L = Coefficient("L", v); }},
      {"", 'M', "m", "NUM", "coefficient M (default " + Num(kDefaultM) + ")",
       [](string_view v, C& c) { c.Options.Settings.M = Coefficient("M", v); }},
      {"", 0, "mode", "MODE",
       "colour mode: 'divisible' (value 0 takes colour 0 and positive values colour 1; the default) or "
       "'remainder' (value i takes colour i)",
       [](string_view v, C& c) { c.Options.Mode = ParseMode(v); }},
      {"", 0, "lock-ones", "", "keep the left edge of every row at 1",
       [](string_view, C& c) { c.Options.LockOnes = true; }},
      {"", 0, "black-zero", "", "make colour 0 black (the default)",
       [](string_view, C& c) { c.Options.BlackZero = true; }},
      {"", 0, "no-black-zero", "", "leave colour 0 as the palette gives it",
       [](string_view, C& c) { c.Options.BlackZero = false; }},

      {"Region", 0, "rows", "FIRST:LAST",
       "draw rows FIRST to LAST, 0 <= FIRST <= LAST <= 10^18, instead of rows 0 to NUM-1 of --range: the rows "
       "stacked from the top, each centred, the last spanning the width; each pixel shows the entry its centre "
       "falls on (e.g. --rows=1000000000000000:1000000000000505); --rows=0:R-1 is the picture of -r R",
       [](string_view v, C& c) { c.Options.Rows = Span("rows", v); }},
      {"", 0, "entries", "FIRST:LAST",
       "show only entries FIRST to LAST of the last row across the width, the rows above centred as they fall: "
       "a zoom into part of the rows (e.g. --rows=999:1999 --entries=500:1499)",
       [](string_view v, C& c) { c.Options.Entries = Span("entries", v); }},
      {"", 0, "samples", "S",
       "with --shade over a region: each pixel is the mean of S entries sampled on a grid inside it, 1 to " +
           Num(kMaxRegionSamples) + " (default 16)",
       [](string_view v, C& c) {
         c.Options.Samples = static_cast<int>(WholeIn("sample count", v, 1, kMaxRegionSamples));
         c.Options.SamplesGiven = true;
       }},
      {"", 0, "location", "TEXT",
       "take the rule, the colours and the view from a location such as "
       "corvana:m=3;mode=remainder;rows=0:728;size=729x506 (see the manual)",
       [](string_view v, C& c) {
         try {
           ParseLocation(v);
         } catch (const TViewError& e) {
           throw TUsageError(e.what());
         }
         c.Options.Location = std::string(v);
       }},

      {"Colours", 'd', "drawing", "N",
       "the palette of the window's Nth \"Draw It\" in a run that kept \"Shuffle on Draw\" on and this modulus: "
       "with modulus m, colour i for i below m is colour (N-1)*m+i, counting from 0, of the window's fixed random "
       "sequence, which begins #889E5A, #D6961C; colours m to " +
           Num(kSwatchCount - 1) + " are black; N is 1 to " + Num(TRenderOptions::kMaxDrawing) +
           " (default 1: the first drawing of a run)",
       [](string_view v, C& c) { c.Options.Drawing = WholeIn("drawing", v, 1, TRenderOptions::kMaxDrawing); }},
      {"", 'c', "colors", "FILE",
       "take colour i from line i of FILE, counting from 0: \"#RRGGBB\" in hexadecimal, or \"-\" to keep the "
       "colour of --drawing; no empty lines; colour 0 is black all the same unless --no-black-zero",
       [](string_view v, C& c) {
         if (v.empty()) throw TUsageError("invalid colour file '': the name is empty");
         c.Options.ColorFile = std::string(v);
       }},

      {"Picture", 's', "size", "WxH",
       "the picture's width and height, each 1 to " + Num(kMaxPictureSide) + " (default " +
           Num(kDefaultPictureWidth) + "x" + Num(kDefaultPictureHeight) + ", the window's drawing area)",
       [](string_view v, C& c) { ParseSize(v, c.Options); }},
      {"", 0, "shade", "",
       "shade every pixel by the share of its area that each colour covers, white where no cell lies, instead of "
       "painting the window's cells and one-pixel columns; shows the structure of triangles with many more rows "
       "than pixels",
       [](string_view, C& c) { c.Options.Shade = true; }},
      {"", 0, "threads", "NUM",
       "compute the rows on NUM threads, 1 to " + std::to_string(TRenderOptions::kMaxThreads) +
           " (default: one per processor); the picture is the same",
       [](string_view v, C& c) {
         c.Options.Threads = static_cast<int>(WholeIn("thread count", v, 1, TRenderOptions::kMaxThreads));
       }},
      {"", 'f', "force", "", "replace FILE if it exists", [](string_view, C& c) { c.Options.Force = true; }},
      {"", 'q', "quiet", "", "show no progress bar", [](string_view, C& c) { c.Options.Quiet = true; }},
      {"", 0, "help", "", "display this help and exit",
       [](string_view, C& c) { c.Action = TCommandAction::Help; }},
      {"", 0, "version", "", "output version information and exit",
       [](string_view, C& c) { c.Action = TCommandAction::Version; }},
  };
}

}  // namespace

std::span<const TOptionSpec> OptionTable() {
  static const std::vector<TOptionSpec> table = MakeTable();
  return table;
}
