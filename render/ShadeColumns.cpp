/*
 * Adds up, for each pixel column, how much of a triangle row's cells it covers, counted by set
 * bits or weighted by darkness, in exact integers. TShadeGeometry works out once where the column
 * boundaries fall in even and odd rows. MaskRow turns entries into bit masks of the kind
 * AddMaskColumns measures by counting bits, while AddValueColumns sums packed colours from the
 * entries themselves. The accumulators belong to the caller and are added to, not cleared, so rows
 * can pile up in them.
 */
#include "render/ShadeColumns.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The per-row loops are built twice, for x86-64-v3 (AVX2, POPCNT) and for any
// x86-64, and the loader picks the one the processor runs.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define CORVANA_SHADE_CLONES [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define CORVANA_SHADE_CLONES
#endif

// A cell is 2W units wide and a pixel column 2D, with D = range + 1, so that every boundary falls
// on a whole unit. The tables hold W + 1 boundaries for row 0 and as many for row 1. The members
// must be declared with cell_ before offset_, which takes its size.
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
      // Rounds down below 0 too, where plain division would round towards 0: with cells 10 wide,
      // -3 lies in cell -1 at offset 7. Offsets therefore stay in 0 ... cellWidth-1.
      const std::int64_t j = at >= 0 ? at / cellWidth : -((-at + cellWidth - 1) / cellWidth);
      const std::size_t i = static_cast<std::size_t>(parity) * (static_cast<std::size_t>(width) + 1) +
                            static_cast<std::size_t>(x);
      cell_[i] = static_cast<std::int32_t>(j);  // |j| <= D
      offset_[i] = static_cast<std::int32_t>(at - j * cellWidth);
    }
  }
}

// With width 10 and range 4, row 0 starts 40 units in; columns are 10 units wide, so it starts in
// column 4.
int TShadeGeometry::FirstColumn(int n) const {
  // The row starts W*(D-n-1) units from the left edge; columns are 2D units wide.
  return static_cast<int>(std::int64_t{width_} * (d_ - n - 1) / (2 * d_));
}

// Packs 255 minus each colour byte into fields 21 bits apart, so that one addition sums all three.
// White packs to 0. A field of 21 bits has room for 8224 terms of 255 before it runs into the
// next.
TPackedDark PackedDarkOf(std::int32_t color) {
  const auto dark = [color](int shift) { return static_cast<std::uint64_t>(255 - (color >> shift & 0xFF)); };
  return dark(0) | dark(8) << 21 | dark(16) << 42;
}

namespace {

template <bool kRest>
[[gnu::always_inline]] inline void MaskColumns(const TShadeGeometry& g, int n, const std::uint64_t* mask, int x0,
                                               int x1, std::int64_t* acc, std::int64_t* rest,
                                               std::vector<std::uint32_t>& prefix) {
  // Each column is the difference of the running totals at its two boundaries, so neighbours share
  // a measurement and the parts add up to the row without rounding.
  const int last = g.LastColumn(n);
  const std::int64_t cw = g.CellWidth();
  const TShadeGeometry::TBoundary left = g.Boundary(n, x0);
  const std::int64_t end = g.Boundary(n, x1 + 1).Cell;
  // Counting starts at the word of the left boundary; set cells before it would cancel in the
  // differences.
  const std::int64_t base = left.Cell >> 6;
  // Includes the word of the right boundary. At the row's end that is the word of bit n + 1, so
  // the mask must reach that far.
  const std::size_t words = static_cast<std::size_t>((end >> 6) - base + 1);
  // Scratch space of the caller, only ever grown here, so that later rows can do without an
  // allocation.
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
    // For the word 1011 (binary), j = 3 and r = 5 there are two set cells before j and cell j is
    // set, which gives 2 * cw + 5.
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
      // What the column covers of the row less what is set in it.
      rest[x] += (all - prevAll) - (set - prevSet);
      prevAll = all;
    }
    prevSet = set;
  };
  // Two rows further down move every boundary by one cell: row 7 uses the table of row 1 with 3
  // added.
  const std::int64_t half = n >> 1;
  const std::int32_t* cells = g.Cells(n & 1);
  const std::int32_t* offsets = g.Offsets(n & 1);
  const int interiorEnd = std::min(x1, last - 1);
  for (int x = x0; x <= interiorEnd; ++x) column(x, cells[x + 1] + half, offsets[x + 1]);
  // The last column stops at the row's end, cell n + 1 at offset 0, and not at its own right
  // boundary, which may lie beyond the row.
  if (x1 == last) column(last, n + 1, 0);
}

template <bool kDivisible, class T>
[[gnu::always_inline]] inline TPackedDark DarkOf(T v, std::span<const TPackedDark> dark) {
  // With kDivisible all positive entries share colour 1. An index past the table adds no darkness,
  // and a negative entry turns into a huge unsigned index that ends up there too.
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
  const std::int32_t* cells = g.Cells(n & 1);
  const std::int32_t* offsets = g.Offsets(n & 1);
  for (int x = x0; x <= x1; ++x) {
    const bool end = x == last;
    const std::int64_t j1 = end ? n + 1 : cells[x + 1] + half;
    const std::int64_t r1 = end ? 0 : offsets[x + 1];
    std::array<std::int64_t, 3> whole{};
    // Packed sums are taken in runs of at most kPackedTerms entries and unpacked after each, which
    // keeps the fields from spilling over.
    for (std::int64_t i = j0; i < j1;) {
      const std::int64_t stop = std::min(j1, i + kPackedTerms);
      TPackedDark sum = 0;
      for (; i < stop; ++i) sum += DarkOf<kDivisible>(values[i], dark);
      const std::array<std::int64_t, 3> u = Unpack(sum);
      for (int c = 0; c < 3; ++c) whole[static_cast<std::size_t>(c)] += u[static_cast<std::size_t>(c)];
    }
    // At the row's end this reads values[n + 1], so there must be an entry to read there; its
    // weight r1 is 0.
    const std::array<std::int64_t, 3> d1 = Unpack(DarkOf<kDivisible>(values[j1], dark));
    std::int64_t* out = acc + 3 * static_cast<std::ptrdiff_t>(x);
    // Whole cells from j0 to before j1, plus the part of j1 inside the column, less the part of j0
    // before it. With cw = 10, j0 = 2, r0 = 4, j1 = 3 and r1 = 7, cell 2 counts 6 units and cell 3
    // counts 7.
    for (std::size_t c = 0; c < 3; ++c) out[c] += cw * whole[c] + r1 * d1[c] - r0 * d0[c];
    j0 = j1;
    r0 = r1;
    d0 = d1;
  }
}

// From entry `from` on, a multiple of 64.
template <class T>
[[gnu::always_inline]] inline bool MaskEntries(std::span<const T> entries, std::span<std::uint64_t> zero,
                                               std::span<std::uint64_t> positive, std::size_t from = 0) {
  // Entry i goes to bit i % 64 of word i / 64. The result tells whether an entry from `from` on is
  // negative; such an entry sets neither bit.
  const std::size_t count = entries.size();
  const T* v = entries.data();
  bool negative = false;
  std::size_t k = from / 64;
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
  // Finishes a partly filled word and writes 0 to the words after the entries, up to zero.size();
  // positive must be at least as long.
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

#if defined(__x86_64__)
// Lets single functions use AVX2 in a build for any x86-64; call them only when HasAvx2 returns
// true.
#define CORVANA_AVX2 [[gnu::target("avx2")]]

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// 64 entries at a time: compare 16 or 8 lanes at once and gather the lanes'
// answers into bits; the plain loop finishes the last word.
CORVANA_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// Bits 0-31: whether entries p[0] ... p[31] are 0 (or positive).
template <bool kZero>
CORVANA_AVX2 inline std::uint64_t Bits32(const std::int16_t* p) {
  const __m256i none = _mm256_setzero_si256();
  const __m256i a = Load(p);
  const __m256i b = Load(p + 16);
  const __m256i ta = kZero ? _mm256_cmpeq_epi16(a, none) : _mm256_cmpgt_epi16(a, none);
  const __m256i tb = kZero ? _mm256_cmpeq_epi16(b, none) : _mm256_cmpgt_epi16(b, none);
  // packs interleaves the 128-bit halves as a0 b0 a1 b1; put them back in order.
  const __m256i t = _mm256_permute4x64_epi64(_mm256_packs_epi16(ta, tb), 0xD8);
  // Packing leaves one byte per entry, so each gives one bit. The cast to 32 bits keeps a set bit
  // 31 from spreading into the upper half when widened.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(t));
}

CORVANA_AVX2 inline std::uint64_t Lanes8(__m256i t) {
  // Takes the top bit of each 32-bit lane: the answer of a comparison, or the sign of a plain
  // entry.
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(t)));
}

CORVANA_AVX2 bool MaskEntriesAvx2(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero,
                                  std::span<std::uint64_t> positive, std::size_t& done) {
  const std::int16_t* v = entries.data();
  __m256i sign = _mm256_setzero_si256();
  std::size_t k = 0;
  for (; (k + 1) * 64 <= entries.size(); ++k) {
    const std::int16_t* p = v + k * 64;
    zero[k] = Bits32<true>(p) | Bits32<true>(p + 32) << 32;
    positive[k] = Bits32<false>(p) | Bits32<false>(p + 32) << 32;
    sign = _mm256_or_si256(sign, _mm256_or_si256(_mm256_or_si256(Load(p), Load(p + 16)),
                                                 _mm256_or_si256(Load(p + 32), Load(p + 48))));
  }
  // Only full words are handled here; the caller goes on from this entry, a multiple of 64.
  done = k * 64;
  // There is one bit per byte, and the odd ones belong to the high bytes of the 16-bit entries,
  // where the signs are.
  return (static_cast<unsigned>(_mm256_movemask_epi8(sign)) & 0xAAAAAAAAU) != 0;
}

CORVANA_AVX2 bool MaskEntriesAvx2(std::span<const std::int32_t> entries, std::span<std::uint64_t> zero,
                                  std::span<std::uint64_t> positive, std::size_t& done) {
  const std::int32_t* v = entries.data();
  const __m256i none = _mm256_setzero_si256();
  __m256i sign = none;
  std::size_t k = 0;
  for (; (k + 1) * 64 <= entries.size(); ++k) {
    std::uint64_t z = 0;
    std::uint64_t p = 0;
    for (int i = 0; i < 8; ++i) {
      const __m256i a = Load(v + k * 64 + 8 * static_cast<std::size_t>(i));
      sign = _mm256_or_si256(sign, a);
      // Eight lanes fill one byte of the word: i = 3 gives bits 24 ... 31.
      z |= Lanes8(_mm256_cmpeq_epi32(a, none)) << (8 * i);
      p |= Lanes8(_mm256_cmpgt_epi32(a, none)) << (8 * i);
    }
    zero[k] = z;
    positive[k] = p;
  }
  done = k * 64;
  return Lanes8(sign) != 0;
}
#endif

}  // namespace

CORVANA_SHADE_CLONES
void AddMaskColumns(const TShadeGeometry& g, int n, std::span<const std::uint64_t> mask, int x0, int x1,
                    std::int64_t* acc, std::int64_t* rest, std::vector<std::uint32_t>& prefix) {
  // The choice is made once a row, so the loop over the columns has no test for rest.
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

namespace {

template <class T>
bool MaskAnyRow(std::span<const T> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
#if defined(__x86_64__)
  if (HasAvx2()) {
    std::size_t done = 0;
    const bool negative = MaskEntriesAvx2(entries, zero, positive, done);
    // MaskEntries has to stand on the left: after a true `negative ||` it would be skipped and the
    // last words left unwritten.
    return MaskEntries(entries, zero, positive, done) || negative;
  }
#endif
  return MaskEntries(entries, zero, positive);
}

}  // namespace

bool MaskRow(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskAnyRow(entries, zero, positive);
}

bool MaskRow(std::span<const std::int32_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskAnyRow(entries, zero, positive);
}
