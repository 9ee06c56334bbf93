#pragma once

#include <cstdint>
#include <string>

#include "picture/TriangleView.h"

// What corvana-render writes besides (or instead of) one picture: entries as
// text (--print), counts of the cells (--stats), animations (--animate).

// The deepest row --print reads, and the largest row number the options take.
inline constexpr std::uint64_t kMaxDeepRow = 1'000'000'000'000'000'000ULL;

// --print=ROW:FIRST:LAST: entries FIRST ... LAST of row ROW, FIRST <= LAST <= ROW.
struct TPrintRequest {
  bool Active = false;
  std::uint64_t Row = 0;
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
};

enum class TStatsFormat { None, Table, Csv, Valuation };

enum class TAnimateKind {
  None,
  Modulus,  // --animate=modulus:FROM:TO, one frame per modulus
  Rows,     // --animate=rows:FROM:TO:FRAMES, the range from FROM to TO
  Palette,  // --animate=palette:FRAMES, the colours turning through the residues
  Zoom,     // --animate=zoom:FROM:TO:FRAMES, a flight between two locations (or home)
};

struct TAnimateRequest {
  static constexpr int kDefaultDelayMs = 100;

  TAnimateKind Kind = TAnimateKind::None;
  // Rows: the range of rows 0 ... range-1, or over a region (--rows,
  // --entries, --location) the top row of the view; checked once the command
  // line is read, the texts kept for the message.
  std::int64_t From = 0;
  std::int64_t To = 0;
  std::string FromText;
  std::string ToText;
  // Zoom: the two ends as given, a location string or "home".
  std::string ZoomFrom;
  std::string ZoomTo;
  // Zoom: the two views, at the picture's size, once the command line is read.
  TTriangleView ZoomFromView;
  TTriangleView ZoomToView;
  int Frames = 0;             // frames of the animation
  std::string FramePattern;   // --frames: numbered still pictures instead of one animated file
  int DelayMs = kDefaultDelayMs;
  bool DelayGiven = false;
  // Videos (.mp4, .webm, .mkv): frames a second and the lossy codecs' quality, 0 ... 100.
  int Fps = 30;
  bool FpsGiven = false;
  int Quality = 75;
  bool QualityGiven = false;

  // The value of frame i (0 ... Frames-1): the modulus, the range or the top
  // row, from From to To in equal steps, rounded to the nearest whole number
  // (halves away from From).
  std::int64_t ValueOf(int frame) const {
    if (Frames <= 1) return From;
    __extension__ typedef __int128 i128;
    const i128 span = static_cast<i128>(To) - From;
    const i128 steps = Frames - 1;
    const i128 twice = 2 * span * frame;
    const i128 q = (twice + (twice >= 0 ? steps : -steps)) / (2 * steps);  // rounded, halves away from 0
    return From + static_cast<std::int64_t>(q);
  }
};
