#include "render/ShadeColumns.h"

#include <algorithm>
#include <bit>

// The per-row loops are built twice, for x86-64-v3 (AVX2, POPCNT) and for any
// x86-64, and the loader picks the one the processor runs.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define CORVANA_SHADE_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define CORVANA_SHADE_CLONES
#endif

TShadeGeometry::TShadeGeometry(int range, int width, int height)
    : d_(std::int64_t{range} + 1),
      width_(width),
      height_(height),
      cell_(2 * (static_cast<std::size_t>(width) + 1)),
      offset_(cell_.size()) {
  const std::int64_t w = width;
  const std::int64_t cellWidth = 2 * w;
  for (int parity = 0; parity < 2; ++parity) {
    for (int x = 0; x <= width; ++x) {
      // Boundary x in row `parity`: 2D*x - W*(D - parity - 1) units from the row's left end.
      const std::int64_t at = 2 * d_ * x - w * (d_ - parity - 1);
      const std::int64_t j = at >= 0 ? at / cellWidth : -((-at + cellWidth - 1) / cellWidth);
      const std::size_t i = static_cast<std::size_t>(parity) * (static_cast<std::size_t>(width) + 1) +
                            static_cast<std::size_t>(x);
      cell_[i] = j;
      offset_[i] = at - j * cellWidth;
    }
  }
}

int TShadeGeometry::FirstColumn(int n) const {
  // The row starts W*(D-n-1) units from the left edge; columns are 2D units wide.
  return static_cast<int>(std::int64_t{width_} * (d_ - n - 1) / (2 * d_));
}

TPackedDark PackedDarkOf(std::int32_t color) {
  const auto dark = [color](int shift) { return static_cast<std::uint64_t>(255 - (color >> shift & 0xFF)); };
  return dark(0) | dark(8) << 21 | dark(16) << 42;
}

namespace {

template <bool kRest>
[[gnu::always_inline]] inline void MaskColumns(const TShadeGeometry& g, int n, const std::uint64_t* mask, int x0,
                                               int x1, std::int64_t* acc, std::int64_t* rest,
                                               std::vector<std::uint32_t>& prefix) {
  const int last = g.LastColumn(n);
  const std::int64_t cw = g.CellWidth();
  const TShadeGeometry::TBoundary left = g.Boundary(n, x0);
  const std::int64_t end = g.Boundary(n, x1 + 1).Cell;
  const std::int64_t base = left.Cell >> 6;
  const std::size_t words = static_cast<std::size_t>((end >> 6) - base + 1);
  if (prefix.size() < words) prefix.resize(words);
  const std::uint64_t* w = mask + base;
  std::uint32_t* pre = prefix.data();
  std::uint32_t ones = 0;
  for (std::size_t k = 0; k < words; ++k) {
    pre[k] = ones;
    ones += static_cast<std::uint32_t>(std::popcount(w[k]));
  }
  // cw * (set cells before j) + r * (cell j set), with j counted from word `base`.
  const auto measure = [&](std::int64_t j, std::int64_t r) {
    const std::size_t k = static_cast<std::size_t>((j >> 6) - base);
    const std::uint64_t word = w[k];
    const unsigned s = static_cast<unsigned>(j & 63);
    const std::int64_t before = pre[k] + std::popcount(word & ((std::uint64_t{1} << s) - 1));
    return cw * before + r * static_cast<std::int64_t>(word >> s & 1);
  };
  std::int64_t prevSet = measure(left.Cell, left.Offset);
  std::int64_t prevAll = cw * left.Cell + left.Offset;
  const auto column = [&](int x, std::int64_t j, std::int64_t r) {
    const std::int64_t set = measure(j, r);
    acc[x] += set - prevSet;
    if constexpr (kRest) {
      const std::int64_t all = cw * j + r;
      rest[x] += (all - prevAll) - (set - prevSet);
      prevAll = all;
    }
    prevSet = set;
  };
  const std::int64_t half = n >> 1;
  const std::int64_t* cells = g.Cells(n & 1);
  const std::int64_t* offsets = g.Offsets(n & 1);
  const int interiorEnd = std::min(x1, last - 1);
  for (int x = x0; x <= interiorEnd; ++x) column(x, cells[x + 1] + half, offsets[x + 1]);
  if (x1 == last) column(last, n + 1, 0);
}

template <bool kDivisible, class T>
[[gnu::always_inline]] inline TPackedDark DarkOf(T v, std::span<const TPackedDark> dark) {
  const std::uint32_t index = kDivisible && v > 0 ? 1U : static_cast<std::uint32_t>(v);
  return index < dark.size() ? dark[index] : 0;
}

template <bool kDivisible, class T>
[[gnu::always_inline]] inline void ValueColumns(const TShadeGeometry& g, int n, const T* values,
                                                std::span<const TPackedDark> dark, int x0, int x1,
                                                std::int64_t* acc) {
  const int last = g.LastColumn(n);
  const std::int64_t cw = g.CellWidth();
  const TShadeGeometry::TBoundary left = g.Boundary(n, x0);
  std::int64_t j0 = left.Cell;
  std::int64_t r0 = left.Offset;
  std::array<std::int64_t, 3> d0 = Unpack(DarkOf<kDivisible>(values[j0], dark));
  const std::int64_t half = n >> 1;
  const std::int64_t* cells = g.Cells(n & 1);
  const std::int64_t* offsets = g.Offsets(n & 1);
  for (int x = x0; x <= x1; ++x) {
    const bool end = x == last;
    const std::int64_t j1 = end ? n + 1 : cells[x + 1] + half;
    const std::int64_t r1 = end ? 0 : offsets[x + 1];
    std::array<std::int64_t, 3> whole{};
    for (std::int64_t i = j0; i < j1;) {
      const std::int64_t stop = std::min(j1, i + kPackedTerms);
      TPackedDark sum = 0;
      for (; i < stop; ++i) sum += DarkOf<kDivisible>(values[i], dark);
      const std::array<std::int64_t, 3> u = Unpack(sum);
      for (int c = 0; c < 3; ++c) whole[static_cast<std::size_t>(c)] += u[static_cast<std::size_t>(c)];
    }
    const std::array<std::int64_t, 3> d1 = Unpack(DarkOf<kDivisible>(values[j1], dark));
    std::int64_t* out = acc + 3 * static_cast<std::ptrdiff_t>(x);
    for (std::size_t c = 0; c < 3; ++c) out[c] += cw * whole[c] + r1 * d1[c] - r0 * d0[c];
    j0 = j1;
    r0 = r1;
    d0 = d1;
  }
}

template <class T>
[[gnu::always_inline]] inline bool MaskEntries(std::span<const T> entries, std::span<std::uint64_t> zero,
                                               std::span<std::uint64_t> positive) {
  const std::size_t count = entries.size();
  const T* v = entries.data();
  bool negative = false;
  std::size_t k = 0;
  for (; (k + 1) * 64 <= count; ++k) {
    std::uint64_t z = 0;
    std::uint64_t p = 0;
    std::uint64_t s = 0;
    for (unsigned i = 0; i < 64; ++i) {
      const T e = v[k * 64 + i];
      z |= std::uint64_t{e == 0} << i;
      p |= std::uint64_t{e > 0} << i;
      s |= std::uint64_t{e < 0};
    }
    zero[k] = z;
    positive[k] = p;
    negative |= s != 0;
  }
  for (; k < zero.size(); ++k) {
    std::uint64_t z = 0;
    std::uint64_t p = 0;
    for (std::size_t i = k * 64; i < count && i < (k + 1) * 64; ++i) {
      z |= std::uint64_t{v[i] == 0} << (i % 64);
      p |= std::uint64_t{v[i] > 0} << (i % 64);
      negative |= v[i] < 0;
    }
    zero[k] = z;
    positive[k] = p;
  }
  return negative;
}

}  // namespace

CORVANA_SHADE_CLONES
void AddMaskColumns(const TShadeGeometry& g, int n, std::span<const std::uint64_t> mask, int x0, int x1,
                    std::int64_t* acc, std::int64_t* rest, std::vector<std::uint32_t>& prefix) {
  if (rest != nullptr) {
    MaskColumns<true>(g, n, mask.data(), x0, x1, acc, rest, prefix);
  } else {
    MaskColumns<false>(g, n, mask.data(), x0, x1, acc, rest, prefix);
  }
}

CORVANA_SHADE_CLONES
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int16_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc) {
  if (divisible) {
    ValueColumns<true>(g, n, values.data(), dark, x0, x1, acc);
  } else {
    ValueColumns<false>(g, n, values.data(), dark, x0, x1, acc);
  }
}

CORVANA_SHADE_CLONES
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int32_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc) {
  if (divisible) {
    ValueColumns<true>(g, n, values.data(), dark, x0, x1, acc);
  } else {
    ValueColumns<false>(g, n, values.data(), dark, x0, x1, acc);
  }
}

CORVANA_SHADE_CLONES
bool MaskRow(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskEntries(entries, zero, positive);
}

CORVANA_SHADE_CLONES
bool MaskRow(std::span<const std::int32_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskEntries(entries, zero, positive);
}
