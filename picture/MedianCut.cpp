/*
 * Reduces a list of colours with pixel counts to a palette by cutting one array of entries into
 * ever smaller ranges. Each box is a range of that array, and the boxes together cover it without
 * overlap. Sorting a box reorders only its own range, so the other boxes stay valid. The caller's
 * positions travel with the entries, so the result can be given in the caller's order.
 */
#include "picture/MedianCut.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

struct TEntry {
  std::uint32_t Color;  // 0x00BBGGRR
  std::uint32_t Count;
  std::uint32_t Index;  // position in the caller's list
};

int Channel(std::uint32_t color, int channel) { return static_cast<int>((color >> (8 * channel)) & 0xFFU); }

struct TBox {
  // The box holds entries[Begin, End), never empty.
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::uint64_t Pixels = 0;
  int Widest = 0;  // channel of the widest spread
  int Spread = 0;  // max - min in that channel
};

TBox MakeBox(const std::vector<TEntry>& entries, std::size_t begin, std::size_t end) {
  TBox box{begin, end, 0, 0, 0};
  std::array<int, 3> lo{255, 255, 255};
  std::array<int, 3> hi{0, 0, 0};
  for (std::size_t i = begin; i < end; ++i) {
    box.Pixels += entries[i].Count;
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], Channel(entries[i].Color, c));
      hi[c] = std::max(hi[c], Channel(entries[i].Color, c));
    }
  }
  // Strict comparison: on equal spreads the lowest channel wins, and a box of one colour keeps
  // spread 0.
  for (int c = 0; c < 3; ++c) {
    if (hi[c] - lo[c] > box.Spread) {
      box.Spread = hi[c] - lo[c];
      box.Widest = c;
    }
  }
  return box;
}

}  // namespace

TMedianCut MedianCut(std::span<const TColorCount> colors, int maxColors) {
  if (maxColors < 1 || maxColors > 256) throw std::invalid_argument("Median cut: palette size out of range");
  if (colors.empty()) throw std::invalid_argument("Median cut: no colours");
  std::vector<TEntry> entries;
  entries.reserve(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // With every count positive, no box has 0 pixels to divide by below.
    if (colors[i].Count == 0) throw std::invalid_argument("Median cut: a colour without pixels");
    entries.push_back({static_cast<std::uint32_t>(colors[i].Color) & 0xFFFFFFU, colors[i].Count,
                       static_cast<std::uint32_t>(i)});
  }

  std::vector<TBox> boxes{MakeBox(entries, 0, entries.size())};
  while (boxes.size() < static_cast<std::size_t>(maxColors)) {
    // The box to split: widest spread, then most pixels, then the earliest.
    std::size_t pick = boxes.size();
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      // A box of one colour cannot be cut; pick == boxes.size() means none found yet.
      if (boxes[b].End - boxes[b].Begin < 2) continue;
      if (pick == boxes.size() || boxes[b].Spread > boxes[pick].Spread ||
          (boxes[b].Spread == boxes[pick].Spread && boxes[b].Pixels > boxes[pick].Pixels)) {
        pick = b;
      }
    }
    if (pick == boxes.size()) break;  // every box holds one colour
    // A copy, because boxes[pick] is overwritten and push_back may move the vector.
    const TBox box = boxes[pick];
    const int c = box.Widest;
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(box.Begin),
              entries.begin() + static_cast<std::ptrdiff_t>(box.End), [c](const TEntry& a, const TEntry& b) {
                const int ca = Channel(a.Color, c);
                const int cb = Channel(b.Color, c);
                // The tie-break gives distinct colours one fixed order, so the result does not
                // hang on how std::sort treats equals.
                return ca != cb ? ca < cb : a.Color < b.Color;
              });
    // First split point at which the lower part holds at least half the pixels.
    std::size_t split = box.Begin;
    std::uint64_t below = 0;
    while (split < box.End && 2 * below < box.Pixels) below += entries[split++].Count;
    // Keeps an entry on both sides. Counts 1, 1, 5 reach half of 7 only after the third entry, so
    // split equals End and is pulled back to give {1, 1} and {5}.
    split = std::clamp(split, box.Begin + 1, box.End - 1);
    boxes[pick] = MakeBox(entries, box.Begin, split);
    boxes.push_back(MakeBox(entries, split, box.End));
  }

  TMedianCut result;
  result.EntryOf.resize(colors.size());
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    std::array<std::uint64_t, 3> sum{0, 0, 0};
    for (std::size_t i = boxes[b].Begin; i < boxes[b].End; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<std::uint64_t>(Channel(entries[i].Color, c)) * entries[i].Count;
      // b is at most 255, as maxColors is at most 256.
      result.EntryOf[entries[i].Index] = static_cast<std::uint8_t>(b);
    }
    const std::uint64_t n = boxes[b].Pixels;
    TColor mean = 0;
    // Adding n / 2 rounds to nearest: sum 5 over 2 pixels gives (5 + 1) / 2 = 3. A box of one
    // colour gets that colour back exactly.
    for (int c = 0; c < 3; ++c) mean |= static_cast<TColor>(((sum[c] + n / 2) / n) << (8 * c));
    result.Palette.push_back(mean);
  }
  return result;
}
