#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/PlainRows.h"
#include "palette/Color.h"
#include "picture/RegionRender.h"
#include "picture/TriangleView.h"

// Rows 0 ... lastRow of a rule computed the plain way, each row whole.
inline std::vector<std::vector<std::int32_t>> PlainRowsTo(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow) {
  std::vector<std::vector<std::int32_t>> rows;
  TPlainRows plain;
  plain.Start(static_cast<int>(lastRow) + 1);
  rows.emplace_back(plain.Row().begin(), plain.Row().end());
  for (int n = 1; n <= static_cast<int>(lastRow); ++n) {
    plain.Advance(n, rule.K, rule.L, rule.M, rule.Modulus, lockOnes);
    rows.emplace_back(plain.Row().begin(), plain.Row().end());
  }
  return rows;
}

// The colour a shaded painter gives pixel (x, y) of view with samples points
// a pixel, worked out point by point: each channel the rounded mean of the
// points' colours on the view refined to SampleGrid(samples), colorOf(n, k)
// the colour of entry k of row n, white off the triangle.
template <class ColorOf>
TColor SampledMean(const TTriangleView& view, int x, int y, int samples, ColorOf colorOf) {
  const auto [sx, sy] = SampleGrid(samples);
  const TTriangleView fine = view.Refined(sx, sy);
  std::array<std::uint32_t, 3> sum{};
  for (int j = 0; j < sy; ++j) {
    for (int i = 0; i < sx; ++i) {
      TColor color = clWhite;
      std::uint64_t n = 0, k = 0;
      if (fine.RowAt(y * sy + j, n) && fine.EntryAt(x * sx + i, n, k)) color = colorOf(n, k);
      for (int ch = 0; ch < 3; ++ch) sum[static_cast<std::size_t>(ch)] += (color >> (8 * ch)) & 0xFFU;
    }
  }
  const auto s = static_cast<std::uint32_t>(samples);
  TColor mean = 0;
  for (int ch = 0; ch < 3; ++ch) mean |= ((2 * sum[static_cast<std::size_t>(ch)] + s) / (2 * s)) << (8 * ch);
  return mean;
}
