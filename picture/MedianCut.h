#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "palette/Color.h"

// One colour of a picture and how many pixels have it.
struct TColorCount {
  TColor Color = 0;
  std::uint32_t Count = 0;
};

// A palette of at most maxColors colours for the given distinct colours, and
// which entry each of them takes.
struct TMedianCut {
  std::vector<TColor> Palette;
  std::vector<std::uint8_t> EntryOf;  // EntryOf[i]: the entry colors[i] takes
};

// Heckbert's median cut, weighted by pixel counts, made deterministic: all
// colours start in one box; while there are fewer than maxColors boxes, the box
// whose colours spread widest in one channel (red, green or blue; ties: the box
// with more pixels, then the earlier box) is sorted along that channel (ties:
// by the whole colour value) and split where half of its pixels lie on either
// side, keeping a colour in each half. Each box becomes the entry that is the
// pixel-weighted mean of its colours, rounded to nearest. With maxColors or
// fewer distinct colours every colour keeps its own entry, unchanged.
// Needs 1 <= maxColors <= 256 and distinct colours with positive counts;
// throws std::invalid_argument otherwise (also for no colours).
TMedianCut MedianCut(std::span<const TColorCount> colors, int maxColors);
