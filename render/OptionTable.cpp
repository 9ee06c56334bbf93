/*
 * Keeps the command line's options in one table, where an entry joins the names and help text with
 * the function that reads the value into a TCommandLine. The functions before the table turn text
 * into numbers, spans and requests, and report wrong text by throwing TUsageError. They judge an
 * option by itself; what depends on several options, such as the meaning of the rows in --animate,
 * is left to a later look at the whole command line. The table is built at the first call of
 * OptionTable and shared from then on.
 */
#include "render/OptionTable.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "palette/ColorTable.h"
#include "palette/NamedPalettes.h"
#include "palette/PaletteFile.h"
#include "picture/AnimationEncoder.h"
#include "picture/ArithmeticColoring.h"
#include "picture/PictureLimits.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "picture/VideoEncoder.h"
#include "picture/RegionCounts.h"
#include "render/FramePattern.h"
#include "render/UsageError.h"
#include "triangle/Limits.h"

namespace {

using std::string_view;

// Reads a signed decimal number that must fill the whole text; an empty result stands for any
// failure, overflow of 64 bits included. The caller words the message and checks the range.
std::optional<std::int64_t> ParseWhole(string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand. Without this
    // test "+-5" would then be read as -5.
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: "12x" parses as 12 without an error but stops before the end, while a
  // number too large for 64 bits reaches the end with an error. Blanks fail too, since from_chars
  // skips none.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Both bounds are allowed values. Text that is no number and a number out of range share one
// message, which names the bounds. Callers rely on the range check when they cast the result to a
// narrower type.
std::int64_t WholeIn(string_view what, string_view text, std::int64_t lo, std::int64_t hi) {
  const std::optional<std::int64_t> value = ParseWhole(text);
  if (!value || *value < lo || *value > hi) {
    throw TUsageError("invalid " + std::string(what) + " '" + std::string(text) + "': must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  }
  return *value;
}

// The bounds are those of the target type, so the cast cannot change the value: 2147483647 is
// accepted and 2147483648 is refused, not wrapped.
std::int32_t Coefficient(string_view what, string_view text) {
  return static_cast<std::int32_t>(WholeIn(what, text, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

// Both sides are checked before either is stored, so a wrong size leaves the options as they were.
void ParseSize(string_view text, TRenderOptions& options) {
  const auto invalid = [&] {
    return TUsageError("invalid size '" + std::string(text) + "': must be WIDTHxHEIGHT, each from 1 to " +
                       std::to_string(kMaxPosterSide));
  };
  // The split is at the first x of either case. "592X506" gives 592 and 506; in "592x506x2" the
  // second part is "506x2", which ParseWhole refuses.
  const std::size_t x = text.find_first_of("xX");
  if (x == string_view::npos) throw invalid();
  const std::optional<std::int64_t> width = ParseWhole(text.substr(0, x));
  const std::optional<std::int64_t> height = ParseWhole(text.substr(x + 1));
  // The test for a value comes first, because a side that did not parse must not be dereferenced.
  const auto fits = [](std::optional<std::int64_t> side) { return side && *side >= 1 && *side <= kMaxPosterSide; };
  if (!fits(width) || !fits(height)) throw invalid();
  options.Width = static_cast<int>(*width);
  options.Height = static_cast<int>(*height);
}

// Tiles are counted from 1, so "3/8" stores index 3 and not 2. Nothing here compares N with the
// picture's height, which a later --size may still change.
void ParseTile(string_view text, TRenderOptions& options) {
  const auto invalid = [&] {
    return TUsageError("invalid tile '" + std::string(text) + "': must be I/N, 1 <= I <= N <= " +
                       std::to_string(kMaxPosterSide));
  };
  const std::size_t slash = text.find('/');
  if (slash == string_view::npos) throw invalid();
  const std::optional<std::int64_t> index = ParseWhole(text.substr(0, slash));
  const std::optional<std::int64_t> count = ParseWhole(text.substr(slash + 1));
  // The order matters: the two presence tests guard the dereferences after them. "8/8" passes as
  // the last tile, while "0/8" and "9/8" fail. The limit on N also bounds I, so both fit the int
  // casts below.
  if (!index || !count || *count < 1 || *count > kMaxPosterSide || *index < 1 || *index > *count) throw invalid();
  options.TileIndex = static_cast<int>(*index);
  options.TileCount = static_cast<int>(*count);
}

// Knows two names, though its message lists seven: the handler of --mode tries the arithmetic
// colourings first and comes here only when none matches.
TColorMode ParseMode(string_view text) {
  if (text == "divisible") return TColorMode::DivisibleOnly;
  if (text == "remainder") return TColorMode::Remainder;
  throw TUsageError("invalid mode '" + std::string(text) +
                    "': must be 'divisible', 'remainder', 'log', 'order', 'character', 'digit' or 'unit'");
}

// A row or entry number, 0 ... kMaxDeepRow; the message says which limit a
// larger one passes.
std::uint64_t DeepNumber(string_view what, string_view text, string_view option) {
  // Builds the exception without throwing it, so that the throw stays visible at the place where
  // reading ends.
  const auto invalid = [&](const std::string& why) {
    return TUsageError("invalid " + std::string(what) + " '" + std::string(text) + "' in --" + std::string(option) +
                       ": " + why);
  };
  // The first character must be a digit. Unlike ParseWhole, this refuses "+5" as well as "-5",
  // blanks and an empty text.
  if (text.empty() || text.front() < '0' || text.front() > '9') throw invalid("must be a whole number from 0 to 10^18");
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // This test precedes the overflow test because from_chars moves past all the digits even when
  // the value does not fit. Twenty nines followed by "x" are therefore called no whole number,
  // while twenty nines alone are called too large for 64 bits.
  if (end != text.data() + text.size()) throw invalid("must be a whole number from 0 to 10^18");
  if (error == std::errc::result_out_of_range) throw invalid("does not fit in 64 bits (the deepest row is 10^18)");
  // Catches what fits in 64 bits but lies too deep, such as 5000000000000000000.
  if (value > kMaxDeepRow) throw invalid("past 10^18, the deepest row");
  return value;
}

// Splits at colons and keeps empty pieces: "a::b" gives "a", "" and "b". The result has at least
// one element, even for an empty text, so callers may read f[0] without a test. The pieces are
// views into the caller's text and must not outlive it.
std::vector<string_view> Fields(string_view text) {
  std::vector<string_view> fields;
  for (;;) {
    const std::size_t colon = text.find(':');
    // Without a colon the count is npos, and substr then takes all that is left.
    fields.push_back(text.substr(0, colon));
    if (colon == string_view::npos) return fields;
    // Drops the piece and its colon. After a trailing colon the text is empty, and the next round
    // adds one empty last field: "5:" has two fields.
    text.remove_prefix(colon + 1);
  }
}

// Fills a fresh request and returns it only after all checks, so the handler's assignment does not
// happen when the text is wrong.
TPrintRequest ParsePrint(string_view text) {
  const std::vector<string_view> f = Fields(text);
  if (f.size() != 3) {
    throw TUsageError("invalid --print '" + std::string(text) + "': must be ROW:FIRST:LAST, as in --print=1000:0:10");
  }
  TPrintRequest print;
  print.Active = true;
  print.Row = DeepNumber("row", f[0], "print");
  print.First = DeepNumber("entry", f[1], "print");
  print.Last = DeepNumber("entry", f[2], "print");
  if (print.First > print.Last) {
    throw TUsageError("invalid --print '" + std::string(text) + "': the first entry is after the last");
  }
  // Row n has n+1 entries, so with row 5 the request "5:0:5" is accepted and "5:0:6" refused.
  // First needs no test of its own here, since it is already known not to exceed Last.
  if (print.Last > print.Row) {
    throw TUsageError("invalid --print '" + std::string(text) + "': row " + std::to_string(print.Row) +
                      " has entries 0 to " + std::to_string(print.Row) + " only");
  }
  return print;
}

// An empty text chooses the table, because the format is an optional value of --stats.
TStatsFormat ParseStats(string_view text) {
  if (text.empty() || text == "table") return TStatsFormat::Table;
  if (text == "csv") return TStatsFormat::Csv;
  if (text == "valuation") return TStatsFormat::Valuation;
  throw TUsageError("invalid --stats '" + std::string(text) + "': must be 'table', 'csv' or 'valuation'");
}

// zoom:FROM:TO:FRAMES, whose two ends are "home" or location strings, which
// hold colons of their own: TO starts at the last ":corvana:" or is "home".
void ParseZoom(string_view text, TAnimateRequest& animate) {
  const auto invalid = [&](const std::string& why) {
    return TUsageError("invalid --animate '" + std::string(text) + "': " + why);
  };
  // The caller has already matched these five characters, so the substr cannot start past the end.
  string_view rest = text.substr(5);  // after "zoom:"
  // The frame count is taken from the right, since colons inside the locations make counting
  // fields from the left useless.
  const std::size_t last = rest.rfind(':');
  if (last == string_view::npos) throw invalid("must be zoom:FROM:TO:FRAMES");
  const std::optional<std::int64_t> frames = ParseWhole(rest.substr(last + 1));
  if (!frames || *frames < 1 || *frames > TAnimationEncoder::kMaxFrames) {
    throw invalid("the frame count '" + std::string(rest.substr(last + 1)) + "' must be a whole number from 1 to " +
                  std::to_string(TAnimationEncoder::kMaxFrames));
  }
  rest = rest.substr(0, last);
  std::size_t split = string_view::npos;
  // The split index is that of the colon before TO. In "home:corvana:m=2;rows=1000:1100" it is 4,
  // which gives "home" and "corvana:m=2;rows=1000:1100". The size test here, like at > 0 below,
  // keeps FROM from being empty: ":home" alone is refused.
  if (rest.size() > 5 && rest.substr(rest.size() - 5) == ":home") {
    split = rest.size() - 5;
  } else if (const std::size_t at = rest.rfind(":corvana:"); at != string_view::npos && at > 0) {
    split = at;
  }
  if (split == string_view::npos) {
    throw invalid("FROM and TO must each be 'home' or a location string (corvana:...), as in "
                  "--animate=zoom:home:corvana:m=2;rows=1000:1100;size=592x506:120");
  }
  animate.Kind = TAnimateKind::Zoom;
  animate.ZoomFrom = std::string(rest.substr(0, split));
  animate.ZoomTo = std::string(rest.substr(split + 1));
  animate.Frames = static_cast<int>(*frames);
  // The loop goes over pointers, so that the catch below can tell the ends apart by address even
  // when both hold the same text.
  for (const std::string* end : {&animate.ZoomFrom, &animate.ZoomTo}) {
    if (*end == "home") continue;
    // The parsed location is dropped; parsing here serves to report a wrong end while its option
    // is being read. The request keeps the text, which must be parsed again for use.
    try {
      (void)ParseLocation(*end);
    } catch (const TViewError& e) {
      throw invalid(std::string(end == &animate.ZoomFrom ? "FROM" : "TO") + ": " + e.what());
    }
  }
}

// Chooses the kind by the first field together with the number of fields, so "modulus:2" gets the
// general message about the forms and not one about a missing number.
void ParseAnimate(string_view text, TAnimateRequest& animate) {
  // This must come before Fields, which would cut location strings at their own colons. A text
  // shorter than five characters is harmless here, as substr then returns what there is.
  if (text.substr(0, 5) == "zoom:") return ParseZoom(text, animate);
  const std::vector<string_view> f = Fields(text);
  // Does the work of WholeIn, with a message that also names --animate, since the wrong field is
  // just a part of the option's value.
  const auto number = [&](string_view what, string_view field, std::int64_t lo, std::int64_t hi) {
    const std::optional<std::int64_t> value = ParseWhole(field);
    if (!value || *value < lo || *value > hi) {
      throw TUsageError("invalid " + std::string(what) + " '" + std::string(field) + "' in --animate: must be a " +
                        "whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return *value;
  };
  if (f[0] == "modulus" && f.size() == 3) {
    animate.Kind = TAnimateKind::Modulus;
    animate.From = number("modulus", f[1], kMinModulus, kMaxModulus);
    animate.To = number("modulus", f[2], kMinModulus, kMaxModulus);
    // Both ends count and either may be the larger: 2:30 and 30:2 give 29 frames, and 5:5 gives
    // one.
    animate.Frames = static_cast<int>((animate.To > animate.From ? animate.To - animate.From : animate.From - animate.To) + 1);
  } else if (f[0] == "rows" && f.size() == 4) {
    // A range, or a region's top row: which, and its bounds, the command line
    // as a whole decides (CheckRegionOptions).
    animate.Kind = TAnimateKind::Rows;
    animate.FromText = std::string(f[1]);
    animate.ToText = std::string(f[2]);
    // -1 marks a text that is not a whole number, and a typed "-1" gives the same. No error is
    // raised here; the texts are kept beside the numbers for the later decision.
    animate.From = ParseWhole(f[1]).value_or(-1);
    animate.To = ParseWhole(f[2]).value_or(-1);
    animate.Frames = static_cast<int>(number("frame count", f[3], 1, TAnimationEncoder::kMaxFrames));
  } else if (f[0] == "palette" && f.size() == 2) {
    animate.Kind = TAnimateKind::Palette;
    animate.Frames = static_cast<int>(number("frame count", f[1], 1, TAnimationEncoder::kMaxFrames));
  } else {
    throw TUsageError("invalid --animate '" + std::string(text) +
                      "': must be modulus:FROM:TO, rows:FROM:TO:FRAMES, palette:FRAMES or zoom:FROM:TO:FRAMES, as in "
                      "--animate=modulus:2:30");
  }
  // Of the kinds that get this far, modulus is the one this can stop, because its frame count
  // follows from its ends. Rows and palette have had their counts bounded by number, and zoom has
  // returned after its own check.
  if (animate.Frames > TAnimationEncoder::kMaxFrames) {
    throw TUsageError("invalid --animate '" + std::string(text) + "': " + std::to_string(animate.Frames) +
                      " frames, more than the " + std::to_string(TAnimationEncoder::kMaxFrames) +
                      " an animation may have");
  }
}

std::string Num(std::int64_t value) { return std::to_string(value); }

// The suffix decides first: a palette file's name is stored without opening the file, and other
// text must be a known palette. Both ways clear the other field, so of several --palette options
// the last one holds alone.
void ParsePalette(string_view text, TRenderOptions& options) {
  if (IsPaletteFileName(text)) {
    options.PaletteFile = std::string(text);
    options.Palette.clear();
    return;
  }
  if (FindNamedPalette(text) == nullptr) {
    throw TUsageError("invalid palette '" + std::string(text) + "': must be one of " + NamedPaletteList() +
                      ", or a palette file ending in .gpl or .map");
  }
  // 'random' is stored as an empty name. Giving it after another --palette therefore takes back
  // both an earlier name and an earlier file.
  options.Palette = text == kRandomPalette ? std::string() : std::string(text);
  options.PaletteFile.clear();
}

// Lets ParseRowSpan do the reading and passes its message on unchanged as a TUsageError, the type
// this parser promises for wrong values.
std::pair<std::uint64_t, std::uint64_t> Span(string_view what, string_view text) {
  try {
    return ParseRowSpan(what, text);
  } catch (const TViewError& e) {
    throw TUsageError(e.what());
  }
}

// An entry gives a heading, the short letter or 0, the long name, the argument's name, the help
// and the handler. An empty argument name marks a flag, whose handler ignores its text, and one in
// brackets marks an optional value. The handlers capture nothing and write only to the
// TCommandLine they are given.
std::vector<TOptionSpec> MakeTable() {
  using C = TCommandLine;
  // The help lists the options in this order, and a heading holds until the next one. Moving the
  // first entry of a group therefore moves its heading too, and a new entry belongs to the heading
  // above it.
  return {
      {"", 'm', "modulus", "NUM",
       "the modulus, " + Num(kMinModulus) + " to " + Num(kMaxModulus) + " (default " + Num(kDefaultModulus) + ")",
       [](string_view v, C& c) {
         // Case and length matter among these names: -m sets the modulus, while -M and the long
         // --m set coefficient M.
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
       "'remainder' (value i takes colour i); by the arithmetic of the entries, for a prime modulus: 'log' "
       "(value g^i colour i+1, g the least primitive root), 'order' (colour 1 + the place of the order among "
       "the divisors of m-1), 'character' (squares colour 1, non-squares 2); for m = p^e: 'digit' (the last "
       "non-zero base-p digit), 'unit' (binomials only: the unit C(n,k)/p^v mod p^e); value 0 takes colour 0",
       [](string_view v, C& c) {
         // Both fields are written each time, so a later --mode replaces an earlier one
         // completely: 'log' and then 'remainder' leaves no arithmetic colouring behind. With an
         // arithmetic colouring, Mode is set to DivisibleOnly.
         c.Options.Arithmetic = ArithmeticColoringNamed(v);
         c.Options.Mode = c.Options.Arithmetic ? TColorMode::DivisibleOnly : ParseMode(v);
       }},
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
           Num(kMaxRegionSamples) + " (default 16); exact instead for the binomials under a power of 2, 3, 5 or 7 "
           "(see EXACT DENSITY in the manual)",
       [](string_view v, C& c) {
         c.Options.Samples = static_cast<int>(WholeIn("sample count", v, 1, kMaxRegionSamples));
         // Records that the option was given, which the number cannot show when it equals the
         // default.
         c.Options.SamplesGiven = true;
       }},
      {"", 0, "location", "TEXT",
       "take the rule, the colours and the view from a location such as "
       "corvana:m=3;mode=remainder;rows=0:728;size=729x506 (see the manual)",
       [](string_view v, C& c) {
         // The location is parsed for its errors alone, and the options keep the text. Its rule,
         // colours and view are not copied into the other options here, so this handler overwrites
         // none of them.
         TViewLocation l;
         try {
           l = ParseLocation(v);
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
         // "--colors=" would give an empty name, which is refused here as a usage error. A name
         // that is not empty is stored without looking for the file.
         if (v.empty()) throw TUsageError("invalid colour file '': the name is empty");
         c.Options.ColorFile = std::string(v);
       }},

      {"", 0, "palette", "NAME|FILE",
       "colour the picture with a named palette, spread over the colours the mode uses (0 and 1, or 0 to m-1): " +
           NamedPaletteList() +
           " ('random', the default, is the palette of --drawing); or take the colours from a GIMP palette "
           "FILE.gpl (or a Fractint FILE.map), colour i from its colour i; colour 0 is black all the same unless "
           "--no-black-zero",
       [](string_view v, C& c) { ParsePalette(v, c.Options); }},

      {"Picture", 's', "size", "WxH",
       "the picture's width and height, each 1 to " + Num(kMaxPosterSide) + " (default " +
           Num(kDefaultPictureWidth) + "x" + Num(kDefaultPictureHeight) + ", the window's drawing area); beyond " +
           Num(kMaxPictureSide) + " a side, a BMP or PNG of rows 0 to RANGE-1, not shaded, painted and written in "
           "bands",
       [](string_view v, C& c) { ParseSize(v, c.Options); }},
      {"", 0, "tile", "I/N",
       "write only tile I of N (1 <= I <= N) of the picture: its lines from (I-1)*HEIGHT/N to I*HEIGHT/N-1, "
       "rounded down, as a picture of their own, to be joined top to bottom (BMP or PNG, rows 0 to RANGE-1, not "
       "shaded); e.g. --size=18316x27046 --tile=3/8 tile-3.png",
       [](string_view v, C& c) { ParseTile(v, c.Options); }},
      {"", 0, "shade", "",
       "shade every pixel by the share of its area that each colour covers, white where no cell lies, instead of "
       "painting the window's cells and one-pixel columns; shows the structure of triangles with many more rows "
       "than pixels",
       [](string_view, C& c) { c.Options.Shade = true; }},
      {"", 0, "threads", "NUM",
       "compute the rows, shade the pixels and encode the file on NUM threads, 1 to " +
           std::to_string(TRenderOptions::kMaxThreads) + " (default: one per processor); the file is the same",
       [](string_view v, C& c) {
         c.Options.Threads = static_cast<int>(WholeIn("thread count", v, 1, TRenderOptions::kMaxThreads));
       }},
      {"Text and counts", 0, "print", "ROW:FIRST:LAST",
       "write entries FIRST to LAST of row ROW to standard output, one line each, \"k value\", and draw no "
       "picture (give no FILE); ROW up to 10^18, exact at every depth for the rules with a closed form "
       "(K=L=1 and M=0 with any modulus, and the others the manual names), row by row up to row " +
           Num(static_cast<std::int64_t>(kMaxRowByRowRow)) + " for the rest (as regions); not with --rows, "
           "--entries or --location; e.g. --print=1000000000000000000:0:9 -m 10",
       [](string_view v, C& c) { c.Options.Print = ParsePrint(v); }},
      {"", 0, "stats", "[FORMAT]",
       "after the picture, or alone with no FILE, write to standard output how many cells of rows 0 to RANGE-1, "
       "or of a region (every cell of its rows any part of which lies within the picture), hold each value and "
       "the share that is not zero, as a table or (FORMAT 'csv') as CSV; every cell is counted for binomials "
       "(K=L=1, M=0) under a prime modulus at any depth, for closed forms up to " + Num(static_cast<std::int64_t>(TRegionCountLimits{}.DirectCells)) + " cells of a region, and "
       "for other rules up to " +
           Num(kMaxStatsCells) + " cells of the rows 0 to the last (rows 0 to 199999); beyond, the counts are over "
           "the cells the pixels show, and the output says so; under a prime power p^e zero and not zero are "
           "counted over every cell at any depth (Kummer's theorem), the values where Granville's theorem can "
           "count them (whole rows at any depth for small prime powers such as 4, 8, 9, 25, 27, 49; part rows row by row); FORMAT 'valuation' counts instead, for each prime p of the modulus, the cells "
           "whose C(n, k) has exponent 0, 1, 2, ... of p, exact at any depth (binomials only); "
           "e.g. --stats=csv -m 6 -r 1000",
       [](string_view v, C& c) { c.Options.Stats = ParseStats(v); }},

      {"Animations", 0, "animate", "WHAT",
       "write FILE (.gif, .webp, or a video: .mp4, .webm, .mkv) as an animation, one frame a value: "
       "'modulus:FROM:TO' one frame per "
       "modulus from FROM to TO, 'rows:FROM:TO:FRAMES' the triangle growing from FROM to TO rows in FRAMES "
       "frames, or over --rows, --entries or --location the view moving straight down (or up), its top row "
       "going from FROM to TO, 0 to 10^18, each frame as tall and wide; 'palette:FRAMES' the colours turning "
       "through the values in FRAMES frames (value i of frame f takes the colour of value i + f*n/FRAMES, "
       "rounded down, of the n values 0 to m-1 counted round, or 1 to m-1 while colour 0 is black), a loop "
       "whose frame FRAMES would be frame 0; 'zoom:FROM:TO:FRAMES' a flight from "
       "view FROM to view TO, each 'home' (rows 0 to 127 in square cells) or a location string, the scale "
       "changing by one factor a frame, out and in again when neither view holds the other; at most " +
           Num(TAnimationEncoder::kMaxFrames) +
           " frames; each frame is the picture corvana-render draws with that modulus, range or view; "
           "e.g. --animate=modulus:2:30 moduli.webp",
       [](string_view v, C& c) { ParseAnimate(v, c.Options.Animate); }},
      {"", 0, "frames", "PATTERN",
       "write the frames as numbered pictures instead of FILE: PATTERN holds one %d (or %04d and the like) for "
       "the frame number, from 0, and ends in .png or .bmp; e.g. --frames=frame-%03d.png",
       [](string_view v, C& c) { c.Options.Animate.FramePattern = CheckFramePattern(v); }},
      {"", 0, "delay", "MS",
       "show each frame for MS milliseconds, " + Num(TAnimationEncoder::kMinDelayMs) + " to " +
           Num(TAnimationEncoder::kMaxDelayMs) + " (default " + Num(TAnimateRequest::kDefaultDelayMs) +
           "; GIF keeps hundredths of a second)",
       [](string_view v, C& c) {
         c.Options.Animate.DelayMs = static_cast<int>(
             WholeIn("delay", v, TAnimationEncoder::kMinDelayMs, TAnimationEncoder::kMaxDelayMs));
         // As with --samples, a typed delay equal to the default can still be told from no delay
         // at all.
         c.Options.Animate.DelayGiven = true;
       }},
      {"", 0, "fps", "N",
       "frames a second of a video (.mp4, .webm, .mkv), " + Num(TVideoSettings::kMinFps) + " to " +
           Num(TVideoSettings::kMaxFps) + " (default " + Num(TVideoSettings::kDefaultFps) + ")",
       [](string_view v, C& c) {
         // The rate is stored whatever the output is; that it concerns videos is not checked at
         // this point, where FILE may not have been read yet.
         c.Options.Animate.Fps =
             static_cast<int>(WholeIn("fps", v, TVideoSettings::kMinFps, TVideoSettings::kMaxFps));
         c.Options.Animate.FpsGiven = true;
       }},
      {"", 0, "quality", "Q",
       "the picture quality of a .mp4 or .webm video, 0 (smallest file) to 100 (best picture; default " +
           Num(TVideoSettings::kDefaultQuality) + "); a .mkv video is lossless",
       [](string_view v, C& c) {
         // Both ends of the scale are valid, and 0 is a real quality, not a sign for "unset";
         // QualityGiven carries that.
         c.Options.Animate.Quality = static_cast<int>(WholeIn("quality", v, 0, 100));
         c.Options.Animate.QualityGiven = true;
       }},
      {"Files and messages", 'f', "force", "", "replace FILE if it exists", [](string_view, C& c) { c.Options.Force = true; }},
      {"", 'q', "quiet", "", "show no progress bar", [](string_view, C& c) { c.Options.Quiet = true; }},
      {"", 0, "help", "", "display this help and exit",
       [](string_view, C& c) { c.Action = TCommandAction::Help; }},
      {"", 0, "version", "", "output version information and exit",
       [](string_view, C& c) { c.Action = TCommandAction::Version; }},
  };
}

}  // namespace

std::span<const TOptionSpec> OptionTable() {
  // A local static is built once, even when several threads make the first call together. The
  // vector is not changed afterwards, so the returned span stays valid until the program's statics
  // are destroyed.
  static const std::vector<TOptionSpec> table = MakeTable();
  return table;
}
