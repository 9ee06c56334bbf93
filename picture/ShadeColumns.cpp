#include "picture/ShadeColumns.h"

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
      cell_[i] = static_cast<std::int32_t>(j);  // |j| <= D
      offset_[i] = static_cast<std::int32_t>(at - j * cellWidth);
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
[[gnu::always_inline]] inline void MaskColumns(const TShadeGeometry& g, int n, std::span<const std::uint64_t> mask, int x0,
                                               int x1, std::int64_t* acc, std::int64_t* rest,
                                               std::vector<std::uint32_t>& prefix, std::int64_t origin) {
  const int last = g.LastColumn(n);
  const std::int64_t cw = g.CellWidth();
  const TShadeGeometry::TBoundary left = g.Boundary(n, x0);
  const std::int64_t end = g.Boundary(n, x1 + 1).Cell;
  const std::int64_t base = left.Cell >> 6;
  const std::size_t words = static_cast<std::size_t>((end >> 6) - base + 1);
  if (prefix.size() < words) prefix.resize(words);
  // Words past the mask's end (the one past a row that ends a word) count as 0.
  const std::uint64_t* w = mask.data() + (base - origin);
  const std::size_t held = std::min(words, static_cast<std::size_t>(static_cast<std::int64_t>(mask.size()) - (base - origin)));
  std::uint32_t* pre = prefix.data();
  std::uint32_t ones = 0;
  for (std::size_t k = 0; k < held; ++k) {
    pre[k] = ones;
    ones += static_cast<std::uint32_t>(std::popcount(w[k]));
  }
  for (std::size_t k = held; k < words; ++k) pre[k] = ones;
  // cw * (set cells before j) + r * (cell j set), with j counted from word `base`.
  const auto measure = [&](std::int64_t j, std::int64_t r) {
    const std::size_t k = static_cast<std::size_t>((j >> 6) - base);
    const std::uint64_t word = k < held ? w[k] : 0;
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
  const std::int32_t* cells = g.Cells(n & 1);
  const std::int32_t* offsets = g.Offsets(n & 1);
  const int interiorEnd = std::min(x1, last - 1);
  for (int x = x0; x <= interiorEnd; ++x) column(x, cells[x + 1] + half, offsets[x + 1]);
  if (x1 == last) column(last, n + 1, 0);
}

template <bool kDivisible, class T>
[[gnu::always_inline]] inline TPackedDark DarkOf(T v, std::span<const TPackedDark> dark) {
  const std::uint32_t index = kDivisible && v > 0 ? 1U : static_cast<std::uint32_t>(v);
  return index < dark.size() ? dark[index] : 0;
}

// The packed darkness of count <= kPackedTerms entries, in four sums
// whose loads and adds overlap.
template <bool kDivisible, class T>
[[gnu::always_inline]] inline TPackedDark PackedSum(const T* v, std::int64_t count, std::span<const TPackedDark> dark) {
  TPackedDark s0 = 0;
  TPackedDark s1 = 0;
  TPackedDark s2 = 0;
  TPackedDark s3 = 0;
  std::int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    s0 += DarkOf<kDivisible>(v[i], dark);
    s1 += DarkOf<kDivisible>(v[i + 1], dark);
    s2 += DarkOf<kDivisible>(v[i + 2], dark);
    s3 += DarkOf<kDivisible>(v[i + 3], dark);
  }
  for (; i < count; ++i) s0 += DarkOf<kDivisible>(v[i], dark);
  return (s0 + s1) + (s2 + s3);
}

template <bool kDivisible, class T>
[[gnu::always_inline]] inline void ValueColumns(const TShadeGeometry& g, int n, std::span<const T> held,
                                                std::int64_t origin, std::span<const TPackedDark> dark, int x0,
                                                int x1, std::int64_t* acc) {
  const int last = g.LastColumn(n);
  const std::int64_t cw = g.CellWidth();
  const TShadeGeometry::TBoundary left = g.Boundary(n, x0);
  std::int64_t j0 = left.Cell;
  std::int64_t r0 = left.Offset;
  // Entry j at values[j - origin]; a cell a boundary does not cut is not read for its share.
  const T* values = held.data();
  const auto shareOf = [&](std::int64_t j, std::int64_t r) {
    return r == 0 ? std::array<std::int64_t, 3>{} : Unpack(DarkOf<kDivisible>(values[j - origin], dark));
  };
  std::array<std::int64_t, 3> d0 = shareOf(j0, r0);
  const std::int64_t half = n >> 1;
  const std::int32_t* cells = g.Cells(n & 1);
  const std::int32_t* offsets = g.Offsets(n & 1);
  for (int x = x0; x <= x1; ++x) {
    const bool end = x == last;
    const std::int64_t j1 = end ? n + 1 : cells[x + 1] + half;
    const std::int64_t r1 = end ? 0 : offsets[x + 1];
    std::array<std::int64_t, 3> whole{};
    for (std::int64_t i = j0; i < j1;) {
      const std::int64_t stop = std::min(j1, i + kPackedTerms);
      const std::array<std::int64_t, 3> u = Unpack(PackedSum<kDivisible>(values + (i - origin), stop - i, dark));
      i = stop;
      for (int c = 0; c < 3; ++c) whole[static_cast<std::size_t>(c)] += u[static_cast<std::size_t>(c)];
    }
    const std::array<std::int64_t, 3> d1 = shareOf(j1, r1);
    std::int64_t* out = acc + 3 * static_cast<std::ptrdiff_t>(x);
    for (std::size_t c = 0; c < 3; ++c) out[c] += cw * whole[c] + r1 * d1[c] - r0 * d0[c];
    j0 = j1;
    r0 = r1;
    d0 = d1;
  }
}

// From entry `from` on, a multiple of 64; without kZero the zero mask is
// left alone.
template <bool kZero, class T>
[[gnu::always_inline]] inline bool MaskEntries(std::span<const T> entries, std::span<std::uint64_t> zero,
                                               std::span<std::uint64_t> positive, std::size_t from = 0) {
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
    if constexpr (kZero) zero[k] = z;
    positive[k] = p;
    negative |= s != 0;
  }
  for (; k < positive.size(); ++k) {
    std::uint64_t z = 0;
    std::uint64_t p = 0;
    for (std::size_t i = k * 64; i < count && i < (k + 1) * 64; ++i) {
      z |= std::uint64_t{v[i] == 0} << (i % 64);
      p |= std::uint64_t{v[i] > 0} << (i % 64);
      negative |= v[i] < 0;
    }
    if constexpr (kZero) zero[k] = z;
    positive[k] = p;
  }
  return negative;
}

#if defined(__x86_64__)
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

CORVANA_AVX2 inline std::uint64_t Lanes8(__m256i t) {
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(t)));
}

// 32 entries as 32 bytes in order: packing with signed saturation keeps
// whether each is 0, positive or negative.
CORVANA_AVX2 inline __m256i Packed32(const std::int16_t* p) {
  // packs interleaves the 128-bit halves as a0 b0 a1 b1; put them back in order.
  return _mm256_permute4x64_epi64(_mm256_packs_epi16(Load(p), Load(p + 16)), 0xD8);
}

CORVANA_AVX2 inline std::uint64_t Bytes32(__m256i t) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(t));
}

template <bool kZero>
CORVANA_AVX2 bool MaskEntriesAvx2(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero,
                                  std::span<std::uint64_t> positive, std::size_t& done) {
  const std::int16_t* v = entries.data();
  const __m256i none = _mm256_setzero_si256();
  __m256i sign = none;
  std::size_t k = 0;
  for (; (k + 1) * 64 <= entries.size(); ++k) {
    const std::int16_t* p = v + k * 64;
    const __m256i lo = Packed32(p);
    const __m256i hi = Packed32(p + 32);
    if constexpr (kZero) zero[k] = Bytes32(_mm256_cmpeq_epi8(lo, none)) | Bytes32(_mm256_cmpeq_epi8(hi, none)) << 32;
    positive[k] = Bytes32(_mm256_cmpgt_epi8(lo, none)) | Bytes32(_mm256_cmpgt_epi8(hi, none)) << 32;
    sign = _mm256_or_si256(sign, _mm256_or_si256(lo, hi));
  }
  done = k * 64;
  return _mm256_movemask_epi8(sign) != 0;
}

template <bool kZero>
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
      if constexpr (kZero) z |= Lanes8(_mm256_cmpeq_epi32(a, none)) << (8 * i);
      p |= Lanes8(_mm256_cmpgt_epi32(a, none)) << (8 * i);
    }
    if constexpr (kZero) zero[k] = z;
    positive[k] = p;
  }
  done = k * 64;
  return Lanes8(sign) != 0;
}
#endif

}  // namespace

CORVANA_SHADE_CLONES
void AddMaskColumns(const TShadeGeometry& g, int n, std::span<const std::uint64_t> mask, int x0, int x1,
                    std::int64_t* acc, std::int64_t* rest, std::vector<std::uint32_t>& prefix,
                    std::int64_t origin) {
  if (rest != nullptr) {
    MaskColumns<true>(g, n, mask, x0, x1, acc, rest, prefix, origin);
  } else {
    MaskColumns<false>(g, n, mask, x0, x1, acc, rest, prefix, origin);
  }
}

CORVANA_SHADE_CLONES
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int16_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc,
                     std::int64_t origin) {
  if (divisible) {
    ValueColumns<true>(g, n, values, origin, dark, x0, x1, acc);
  } else {
    ValueColumns<false>(g, n, values, origin, dark, x0, x1, acc);
  }
}

CORVANA_SHADE_CLONES
void AddValueColumns(const TShadeGeometry& g, int n, std::span<const std::int32_t> values,
                     std::span<const TPackedDark> dark, bool divisible, int x0, int x1, std::int64_t* acc,
                     std::int64_t origin) {
  if (divisible) {
    ValueColumns<true>(g, n, values, origin, dark, x0, x1, acc);
  } else {
    ValueColumns<false>(g, n, values, origin, dark, x0, x1, acc);
  }
}

namespace {

struct TMaskPixels {
  std::int64_t Area, H;
  std::array<std::int64_t, 3> ZeroDark, PositiveDark;
  std::int64_t* ZeroRows;
  std::int64_t* ZeroWeighted;
  std::int64_t* PositiveRows;
  std::int64_t* PositiveWeighted;
};

// Pixels from..count-1, one at a time.
void MaskPixelsPlain(const TMaskPixels& m, int from, int count, std::uint32_t* pixels) {
  const std::int64_t den = 2 * m.Area;
  const double reciprocal = 1.0 / static_cast<double>(den);
  for (int i = from; i < count; ++i) {
    const auto x = static_cast<std::size_t>(i);
    const std::int64_t zero = m.H * m.ZeroRows[x] + m.ZeroWeighted[x];
    const std::int64_t positive = m.H * m.PositiveRows[x] + m.PositiveWeighted[x];
    std::uint32_t color = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const std::int64_t dark = m.ZeroDark[c] * zero + m.PositiveDark[c] * positive;
      const std::int64_t v = ShadedChannel(dark, m.Area, reciprocal);
      color |= static_cast<std::uint32_t>(v) << (8 * c);
    }
    m.ZeroRows[x] = 0;
    m.ZeroWeighted[x] = 0;
    m.PositiveRows[x] = 0;
    m.PositiveWeighted[x] = 0;
    pixels[x] = 0xFF000000U | color;
  }
}

#if defined(__x86_64__)
// Whole numbers 0 ... 2^52 as doubles: their bits under those of 2^52, less 2^52.
CORVANA_AVX2 inline __m256d AsDouble(__m256i v) {
  const __m256d magic = _mm256_set1_pd(4503599627370496.0);  // 2^52
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, _mm256_castpd_si256(magic))), magic);
}

// Four pixels at a time, in double precision, every value a whole number
// below 2^53 and so exact: the darkness, the quotient estimate times the
// divisor and the remainder; returns the first pixel not done.
CORVANA_AVX2 int MaskPixelsAvx2(const TMaskPixels& m, int count, std::uint32_t* pixels) {
  const double den = 2.0 * static_cast<double>(m.Area);
  const __m256d vden = _mm256_set1_pd(den);
  const __m256d reciprocal = _mm256_set1_pd(1.0 / den);
  const __m256d top = _mm256_set1_pd(511.0 * static_cast<double>(m.Area));
  const __m256d h = _mm256_set1_pd(static_cast<double>(m.H));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d none = _mm256_setzero_pd();
  const __m256d most = _mm256_set1_pd(255.0);
  const __m256i zeroInt = _mm256_setzero_si256();
  __m256d zeroDark[3];
  __m256d positiveDark[3];
  for (std::size_t c = 0; c < 3; ++c) {
    zeroDark[c] = _mm256_set1_pd(static_cast<double>(m.ZeroDark[c]));
    positiveDark[c] = _mm256_set1_pd(static_cast<double>(m.PositiveDark[c]));
  }
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const auto x = static_cast<std::size_t>(i);
    const __m256d zero = _mm256_add_pd(_mm256_mul_pd(h, AsDouble(Load(m.ZeroRows + x))), AsDouble(Load(m.ZeroWeighted + x)));
    const __m256d positive =
        _mm256_add_pd(_mm256_mul_pd(h, AsDouble(Load(m.PositiveRows + x))), AsDouble(Load(m.PositiveWeighted + x)));
    __m128i color = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    for (std::size_t c = 0; c < 3; ++c) {
      const __m256d dark = _mm256_add_pd(_mm256_mul_pd(zeroDark[c], zero), _mm256_mul_pd(positiveDark[c], positive));
      const __m256d num = _mm256_sub_pd(top, _mm256_add_pd(dark, dark));
      __m256d q = _mm256_floor_pd(_mm256_mul_pd(num, reciprocal));
      const __m256d r = _mm256_sub_pd(num, _mm256_mul_pd(q, vden));
      q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, none, _CMP_LT_OQ), one));
      q = _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, vden, _CMP_GE_OQ), one));
      q = _mm256_min_pd(_mm256_max_pd(q, none), most);
      color = _mm_or_si128(color, _mm_slli_epi32(_mm256_cvttpd_epi32(q), static_cast<int>(8 * c)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), color);
    for (std::int64_t* p : {m.ZeroRows, m.ZeroWeighted, m.PositiveRows, m.PositiveWeighted}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), zeroInt);
    }
  }
  return i;
}
#endif

}  // namespace

void ShadeMaskPixels(std::int64_t area, std::int64_t h, const std::array<std::int64_t, 3>& zeroDark,
                     const std::array<std::int64_t, 3>& positiveDark, std::int64_t* zeroRows, std::int64_t* zeroWeighted,
                     std::int64_t* positiveRows, std::int64_t* positiveWeighted, int count, std::uint32_t* pixels,
                     bool plain) {
  const TMaskPixels m{area, h, zeroDark, positiveDark, zeroRows, zeroWeighted, positiveRows, positiveWeighted};
  int done = 0;
#if defined(__x86_64__)
  if (!plain && HasAvx2()) done = MaskPixelsAvx2(m, count, pixels);
#else
  (void)plain;
#endif
  MaskPixelsPlain(m, done, count, pixels);
}

namespace {

template <bool kZero, class T>
bool MaskAnyRow(std::span<const T> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
#if defined(__x86_64__)
  if (HasAvx2()) {
    std::size_t done = 0;
    const bool negative = MaskEntriesAvx2<kZero>(entries, zero, positive, done);
    return MaskEntries<kZero>(entries, zero, positive, done) || negative;
  }
#endif
  return MaskEntries<kZero>(entries, zero, positive);
}

}  // namespace

bool MaskRow(std::span<const std::int16_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskAnyRow<true>(entries, zero, positive);
}

bool MaskRow(std::span<const std::int32_t> entries, std::span<std::uint64_t> zero, std::span<std::uint64_t> positive) {
  return MaskAnyRow<true>(entries, zero, positive);
}

namespace {

template <bool kZero, class T>
bool MaskAnyStretch(std::span<const T> entries, std::int64_t from, std::span<std::uint64_t> zero,
                    std::span<std::uint64_t> positive) {
  const auto head = static_cast<std::size_t>(from & 63);
  if (head == 0) return MaskAnyRow<kZero>(entries, zero, positive);
  // The first word by hand, up to the next multiple of 64; the rest as a row from there.
  const std::size_t first = std::min(entries.size(), 64 - head);
  std::uint64_t z = 0;
  std::uint64_t p = 0;
  bool negative = false;
  for (std::size_t i = 0; i < first; ++i) {
    const T e = entries[i];
    z |= std::uint64_t{e == 0} << (head + i);
    p |= std::uint64_t{e > 0} << (head + i);
    negative = negative || e < 0;
  }
  positive[0] = p;
  if constexpr (kZero) {
    zero[0] = z;
    return MaskAnyRow<true>(entries.subspan(first), zero.subspan(1), positive.subspan(1)) || negative;
  }
  return MaskAnyRow<false>(entries.subspan(first), zero, positive.subspan(1)) || negative;
}

template <class T>
bool MaskStretchOf(std::span<const T> entries, std::int64_t from, std::span<std::uint64_t> zero,
                   std::span<std::uint64_t> positive) {
  return zero.empty() ? MaskAnyStretch<false>(entries, from, zero, positive)
                      : MaskAnyStretch<true>(entries, from, zero, positive);
}

}  // namespace

bool MaskStretch(std::span<const std::int16_t> entries, std::int64_t from, std::span<std::uint64_t> zero,
                 std::span<std::uint64_t> positive) {
  return MaskStretchOf(entries, from, zero, positive);
}

bool MaskStretch(std::span<const std::int32_t> entries, std::int64_t from, std::span<std::uint64_t> zero,
                 std::span<std::uint64_t> positive) {
  return MaskStretchOf(entries, from, zero, positive);
}

void TMaskCounters::Reset(const TShadeGeometry& g, int x0, int x1) {
  g_ = &g;
  x0_ = x0;
  x1_ = x1;
  // A Flush leaves every plane and whole_ 0, so that they need clearing
  // only when rows were counted since; the laid-out planes are then 0
  // whatever the new layout, and only the store may grow.
  const bool counted = rows_[0] != 0 || rows_[1] != 0;
  std::size_t total = 0;
  for (int p = 0; p < 2; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::int64_t first = g.Cells(p)[x0];
    const std::int64_t last = g.Cells(p)[x1 + 1];
    base_[i] = (first >> 6) * 64;  // rounded down, also below 0
    words_[i] = static_cast<std::size_t>((last - base_[i]) >> 6) + 2;
    rows_[i] = 0;
    total += words_[i];
  }
  const std::size_t columns = static_cast<std::size_t>(x1 - x0) + 2;
  if (counted) {
    std::fill(planes_.begin(), planes_.end(), 0);
    std::fill(keptWords_.begin(), keptWords_.end(), 0);
    std::fill(whole_.begin(), whole_.end(), 0);
  }
  if (planes_.size() < kPlanes * total) planes_.resize(kPlanes * total, 0);
  if (keptWords_.size() < 3 * total) keptWords_.resize(3 * total);
  kept_ = {0, 0};
  if (whole_.size() < columns) whole_.resize(columns, 0);
}

namespace {

bool Avx2Loops(bool plain) {
#if defined(__x86_64__)
  return !plain && HasAvx2();
#else
  (void)plain;
  return false;
#endif
}

// How a row's places reach the counters: rippled through the planes; kept
// aside; added with one row kept aside (a full adder into plane 0, whose
// carry ripples on from plane 1); or added with three rows kept aside (full
// adders into planes 0 and 1, the carry rippling on from plane 2). Four rows
// then write the planes once, and their kept words once each.
enum class TCarry { Ripple, Keep, Pair, Quad };

// x + y + z as a sum bit and a carry bit.
struct TFullSum {
  std::uint64_t Sum, Carry;
};
[[gnu::always_inline]] inline TFullSum FullAdd(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  const std::uint64_t t = x ^ y;
  return {t ^ z, (x & y) | (t & z)};
}

// Row word c (the places of word k) into the counters, by `kCarry`; the
// kept rows are words planeWords apart from `kept`.
//
// Rows of the binomial triangle modulo 2 are mostly runs of 0 words, which
// change no count: such words are skipped. The kept rows are 0 wherever
// they were not written, and are cleared where they are read.
template <int kUsed, TCarry kCarry>
[[gnu::always_inline]] inline void CarryWord(std::size_t k, std::uint64_t c, std::uint64_t* planes,
                                             std::size_t planeWords, std::uint64_t* kept) {
  if constexpr (kCarry == TCarry::Keep) {
    if (c != 0) kept[k] = c;
    return;
  }
  int p = 0;
  if constexpr (kCarry == TCarry::Ripple) {
    if (c == 0) return;
  }
  if constexpr (kCarry == TCarry::Pair) {
    const std::uint64_t a = kept[k];
    if ((a | c) == 0) return;
    kept[k] = 0;
    const TFullSum s = FullAdd(a, c, planes[k]);
    planes[k] = s.Sum;
    c = s.Carry;
    p = 1;
  }
  if constexpr (kCarry == TCarry::Quad) {
    const std::uint64_t a = kept[k];
    const std::uint64_t b = kept[planeWords + k];
    const std::uint64_t d = kept[2 * planeWords + k];
    if ((a | b | c | d) == 0) return;
    kept[k] = 0;
    kept[planeWords + k] = 0;
    kept[2 * planeWords + k] = 0;
    const TFullSum three = FullAdd(a, b, d);
    const TFullSum ones = FullAdd(three.Sum, c, planes[k]);
    const TFullSum twos = FullAdd(three.Carry, ones.Carry, planes[planeWords + k]);
    planes[k] = ones.Sum;
    planes[planeWords + k] = twos.Sum;
    c = twos.Carry;
    p = 2;
  }
  for (; p < kUsed; ++p) {
    std::uint64_t* plane = planes + static_cast<std::size_t>(p) * planeWords;
    const std::uint64_t v = plane[k];
    plane[k] = v ^ c;
    c &= v;
  }
}

#if defined(__x86_64__)
struct TFullSum4 {
  __m256i Sum, Carry;
};
CORVANA_AVX2 inline TFullSum4 FullAdd4(__m256i x, __m256i y, __m256i z) {
  const __m256i t = _mm256_xor_si256(x, y);
  return {_mm256_xor_si256(t, z), _mm256_or_si256(_mm256_and_si256(x, y), _mm256_and_si256(t, z))};
}
#endif

#if defined(__x86_64__)
// Words kBegin ... of the middle run of CarryInto, four at a time: the
// shifted words are formed in one register (a left shift by 64 gives 0, so
// no shift needs a case of its own) and go to the counters together.
// Returns the first word not done.
template <int kUsed, TCarry kCarry>
CORVANA_AVX2 std::int64_t CarryAvx2(const std::uint64_t* m, unsigned shift, std::int64_t kBegin, std::int64_t kEnd,
                                    std::uint64_t* planes, std::size_t planeWords, std::uint64_t* kept) {
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(64 - shift));
  const auto at = [](std::uint64_t* p) { return reinterpret_cast<__m256i*>(p); };
  const __m256i none = _mm256_setzero_si256();
  std::int64_t k = kBegin;
  for (; k + 4 <= kEnd; k += 4) {
    __m256i c = _mm256_or_si256(_mm256_srl_epi64(Load(m + k), right), _mm256_sll_epi64(Load(m + k + 1), left));
    if constexpr (kCarry == TCarry::Keep) {
      if (_mm256_testz_si256(c, c) == 0) _mm256_storeu_si256(at(kept + k), c);
      continue;
    }
    int p = 0;
    if constexpr (kCarry == TCarry::Ripple) {
      if (_mm256_testz_si256(c, c) != 0) continue;
    }
    if constexpr (kCarry == TCarry::Pair) {
      const __m256i a = Load(kept + k);
      const __m256i any = _mm256_or_si256(a, c);
      if (_mm256_testz_si256(any, any) != 0) continue;
      _mm256_storeu_si256(at(kept + k), none);
      const TFullSum4 s = FullAdd4(a, c, Load(planes + k));
      _mm256_storeu_si256(at(planes + k), s.Sum);
      c = s.Carry;
      p = 1;
    }
    if constexpr (kCarry == TCarry::Quad) {
      const __m256i a = Load(kept + k);
      const __m256i b = Load(kept + planeWords + k);
      const __m256i d = Load(kept + 2 * planeWords + k);
      const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
      if (_mm256_testz_si256(any, any) != 0) continue;
      _mm256_storeu_si256(at(kept + k), none);
      _mm256_storeu_si256(at(kept + planeWords + k), none);
      _mm256_storeu_si256(at(kept + 2 * planeWords + k), none);
      const TFullSum4 three = FullAdd4(a, b, d);
      const TFullSum4 ones = FullAdd4(three.Sum, c, Load(planes + k));
      const TFullSum4 twos = FullAdd4(three.Carry, ones.Carry, Load(planes + planeWords + k));
      _mm256_storeu_si256(at(planes + k), ones.Sum);
      _mm256_storeu_si256(at(planes + planeWords + k), twos.Sum);
      c = twos.Carry;
      p = 2;
    }
    for (; p < kUsed; ++p) {
      std::uint64_t* plane = planes + static_cast<std::size_t>(p) * planeWords + k;
      const __m256i v = Load(plane);
      _mm256_storeu_si256(at(plane), _mm256_xor_si256(v, c));
      c = _mm256_and_si256(c, v);
    }
  }
  return k;
}
#endif

// The rows' places move by a whole word every 128 rows and by 0 ... 63 bits
// in between: word k of the counted places is the mask's bits from `shift`
// on in words lo + k and lo + k + 1, 0 outside the mask. Each word goes to
// the counters (the `kUsed` planes) as soon as it is formed.
template <int kUsed, TCarry kCarry>
[[gnu::always_inline]] inline void CarryInto(const std::uint64_t* mask, std::int64_t maskWords, std::int64_t lo,
                                             unsigned shift, std::size_t words, std::uint64_t* planes,
                                             std::size_t planeWords, std::uint64_t* kept, bool avx2) {
  const auto at = [&](std::int64_t k) { return k >= 0 && k < maskWords ? mask[k] : 0; };
  const auto joined = [shift](std::uint64_t a, std::uint64_t b) {
    return shift == 0 ? a : (a >> shift) | (b << (64 - shift));
  };
  const auto carry = [&](std::int64_t k, std::uint64_t c) {
    CarryWord<kUsed, kCarry>(static_cast<std::size_t>(k), c, planes, planeWords, kept);
  };
  // Words k with both source words inside the mask: kBegin <= k < kEnd.
  const std::int64_t kBegin = std::clamp<std::int64_t>(-lo, 0, static_cast<std::int64_t>(words));
  const std::int64_t kEnd = std::clamp<std::int64_t>(maskWords - 1 - lo, kBegin, static_cast<std::int64_t>(words));
  for (std::int64_t k = 0; k < kBegin; ++k) carry(k, joined(at(lo + k), at(lo + k + 1)));
  const std::uint64_t* m = mask + lo;
  const unsigned back = 64 - shift;
  std::int64_t k = kBegin;
#if defined(__x86_64__)
  if (avx2) k = CarryAvx2<kUsed, kCarry>(m, shift, kBegin, kEnd, planes, planeWords, kept);
#else
  (void)avx2;
#endif
  if (shift == 0) {
    for (; k < kEnd; ++k) carry(k, m[k]);
  } else {
    for (; k < kEnd; ++k) carry(k, (m[k] >> shift) | (m[k + 1] << back));
  }
  for (k = kEnd; k < static_cast<std::int64_t>(words); ++k) carry(k, joined(at(lo + k), at(lo + k + 1)));
}

template <TCarry kCarry>
[[gnu::always_inline]] inline void CarryUsed(const std::uint64_t* mask, std::int64_t maskWords, std::int64_t lo,
                                             unsigned shift, std::size_t words, std::uint64_t* planes,
                                             std::size_t planeWords, std::uint64_t* kept, int used, bool avx2) {
  switch (used) {
    case 1: CarryInto<1, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 2: CarryInto<2, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 3: CarryInto<3, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 4: CarryInto<4, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 5: CarryInto<5, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 6: CarryInto<6, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case 7: CarryInto<7, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    default:
      CarryInto<TMaskCounters::kPlanes, kCarry>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2);
      break;
  }
}

CORVANA_SHADE_CLONES
void CarryIn(const std::uint64_t* mask, std::int64_t maskWords, std::int64_t lo, unsigned shift, std::size_t words,
             std::uint64_t* planes, std::size_t planeWords, std::uint64_t* kept, TCarry how, int used, bool avx2) {
  switch (how) {
    case TCarry::Ripple: CarryUsed<TCarry::Ripple>(mask, maskWords, lo, shift, words, planes, planeWords, kept, used, avx2); break;
    case TCarry::Keep: CarryInto<1, TCarry::Keep>(mask, maskWords, lo, shift, words, planes, planeWords, kept, avx2); break;
    case TCarry::Pair: CarryUsed<TCarry::Pair>(mask, maskWords, lo, shift, words, planes, planeWords, kept, used, avx2); break;
    case TCarry::Quad: CarryUsed<TCarry::Quad>(mask, maskWords, lo, shift, words, planes, planeWords, kept, used, avx2); break;
  }
}

}  // namespace

void TMaskCounters::Add(int n, std::span<const std::uint64_t> mask, std::int64_t origin) {
  const int parity = n & 1;
  const auto p = static_cast<std::size_t>(parity);
  const std::int64_t first = base_[p] + (n >> 1);  // the cell at bit 0 of word 0
  const int used = std::bit_width(static_cast<unsigned>(rows_[p] + 1));
  // Three rows in four are kept aside and added with the fourth.
  int& kept = kept_[p];
  const TCarry how = kept < 3 ? TCarry::Keep : TCarry::Quad;
  CarryIn(mask.data(), static_cast<std::int64_t>(mask.size()), (first >> 6) - origin, static_cast<unsigned>(first & 63),
          words_[p], Planes(parity), words_[p], Kept(parity, kept < 3 ? kept : 0), how, used, Avx2Loops(plain_));
  kept = kept < 3 ? kept + 1 : 0;
  ++rows_[p];
  // The row's cells, set or not: 2D in the columns it covers whole, its ends' shares at its ends.
  const int a = std::max(x0_, g_->FirstColumn(n));
  const int b = std::min(x1_, g_->LastColumn(n));
  if (a > b) return;
  const std::int64_t d = g_->Slots();
  const std::int64_t left = std::int64_t{g_->Width()} * (d - n - 1);
  const std::int64_t right = left + g_->CellWidth() * (std::int64_t{n} + 1);
  const auto add = [&](int x, std::int64_t v) {
    whole_[static_cast<std::size_t>(x - x0_)] += v;
    whole_[static_cast<std::size_t>(x - x0_ + 1)] -= v;
  };
  const auto overlap = [&](int x) { return std::min(right, 2 * d * (x + 1)) - std::max(left, 2 * d * x); };
  add(a, overlap(a));
  if (b > a) {
    add(b, overlap(b));
    if (b > a + 1) {
      whole_[static_cast<std::size_t>(a + 1 - x0_)] += 2 * d;
      whole_[static_cast<std::size_t>(b - x0_)] -= 2 * d;
    }
  }
}

namespace {

// One parity's counts, measured at boundaries x0 ... x1+1 (cells[x] - base
// ascending, each within the words): set[x] += the measure of columns x0 ...
// x1 and rest[x] -= it. The count at a place is plane i's bit times 2^i
// summed, plus the kept row's bit when kKept. A single pass over the words
// reads the planes, measures the boundaries in each word and clears it.
template <int kUsed, bool kKept>
[[gnu::always_inline]] inline void MeasurePlanes(std::uint64_t* planes, std::size_t words, std::uint64_t* kept,
                                                 const std::int32_t* cells, const std::int32_t* offsets,
                                                 std::int64_t base, std::int64_t cw, int x0, int x1, std::int64_t* set,
                                                 std::int64_t* rest) {
  std::int64_t before = 0;  // the count of the places in the words before k
  std::int64_t previous = 0;
  int x = x0;
  auto c = static_cast<std::uint64_t>(cells[x] - base);
  // The boundaries in words before `end` in which nothing is counted: all
  // have the count before them.
  const auto uncounted = [&](std::size_t end) {
    for (; x <= x1 + 1 && (c >> 6) < end; c = x <= x1 + 1 ? static_cast<std::uint64_t>(cells[x] - base) : 0) {
      const std::int64_t measure = cw * before;
      if (x > x0) {
        set[x - 1] += measure - previous;
        rest[x - 1] -= measure - previous;
      }
      previous = measure;
      ++x;
    }
  };
  constexpr std::size_t kGroup = 4;
  for (std::size_t k = 0; k < words; ++k) {
    // Four words at once where nothing is counted, as the rows of the
    // binomial triangle modulo 2 leave long runs of them.
    if (k % kGroup == 0) {
      while (k + kGroup <= words) {
        std::uint64_t any = 0;
        for (int i = 0; i < kUsed; ++i) {
          for (std::size_t j = 0; j < kGroup; ++j) any |= planes[static_cast<std::size_t>(i) * words + k + j];
        }
        if constexpr (kKept) {
          for (std::size_t j = 0; j < kGroup; ++j) any |= kept[k + j];
        }
        if (any != 0) break;
        k += kGroup;
        uncounted(k);
      }
      if (k >= words) break;
    }
    std::array<std::uint64_t, kUsed> w;
    std::uint64_t any = 0;
    for (int i = 0; i < kUsed; ++i) {
      w[static_cast<std::size_t>(i)] = planes[static_cast<std::size_t>(i) * words + k];
      any |= w[static_cast<std::size_t>(i)];
    }
    const std::uint64_t extra = kKept ? kept[k] : 0;
    if ((any | extra) == 0) {
      uncounted(k + 1);
      continue;
    }
    for (int i = 0; i < kUsed; ++i) planes[static_cast<std::size_t>(i) * words + k] = 0;
    if constexpr (kKept) kept[k] = 0;
    for (; x <= x1 + 1 && (c >> 6) == k; c = x <= x1 + 1 ? static_cast<std::uint64_t>(cells[x] - base) : 0) {
      const unsigned s = static_cast<unsigned>(c & 63);
      const std::uint64_t below = (std::uint64_t{1} << s) - 1;
      std::int64_t partial = std::popcount(extra & below);
      std::int64_t at = static_cast<std::int64_t>(extra >> s & 1);
      for (int i = 0; i < kUsed; ++i) {
        const std::uint64_t v = w[static_cast<std::size_t>(i)];
        partial += std::int64_t{std::popcount(v & below)} << i;
        at += static_cast<std::int64_t>(v >> s & 1) << i;
      }
      // cw * (counted set cells before the boundary) + r * (counted set cells at it).
      const std::int64_t measure = cw * (before + partial) + offsets[x] * at;
      if (x > x0) {
        set[x - 1] += measure - previous;
        rest[x - 1] -= measure - previous;
      }
      previous = measure;
      ++x;
    }
    std::int64_t count = std::popcount(extra);
    for (int i = 0; i < kUsed; ++i) count += std::int64_t{std::popcount(w[static_cast<std::size_t>(i)])} << i;
    before += count;
  }
}

template <bool kKept>
[[gnu::always_inline]] inline void MeasureUsed(int used, std::uint64_t* planes, std::size_t words, std::uint64_t* kept,
                 const std::int32_t* cells, const std::int32_t* offsets, std::int64_t base, std::int64_t cw, int x0,
                 int x1, std::int64_t* set, std::int64_t* rest) {
  switch (used) {
    case 0: MeasurePlanes<0, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 1: MeasurePlanes<1, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 2: MeasurePlanes<2, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 3: MeasurePlanes<3, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 4: MeasurePlanes<4, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 5: MeasurePlanes<5, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 6: MeasurePlanes<6, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    case 7: MeasurePlanes<7, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest); break;
    default:
      MeasurePlanes<TMaskCounters::kPlanes, kKept>(planes, words, kept, cells, offsets, base, cw, x0, x1, set, rest);
      break;
  }
}

}  // namespace

CORVANA_SHADE_CLONES
void TMaskCounters::Flush(std::int64_t* set, std::int64_t* rest) {
  if (rows_[0] == 0 && rows_[1] == 0) return;
  const std::int64_t cw = g_->CellWidth();
  for (int parity = 0; parity < 2; ++parity) {
    const auto p = static_cast<std::size_t>(parity);
    if (rows_[p] == 0) continue;
    // Of the rows kept aside, two are added to the planes together, and one
    // left over is measured as a plane of its own.
    const std::size_t words = words_[p];
    std::uint64_t* planes = Planes(parity);
    const int kept = kept_[p];
    if (kept >= 2) {
      CarryIn(Kept(parity, 1), static_cast<std::int64_t>(words), 0, 0, words, planes, words, Kept(parity, 0),
              TCarry::Pair, std::bit_width(static_cast<unsigned>(rows_[p] - kept + 2)), Avx2Loops(plain_));
      std::fill(Kept(parity, 1), Kept(parity, 1) + words, 0);  // the row added, read as a mask
    }
    const int used = std::bit_width(static_cast<unsigned>(rows_[p] - (kept & 1)));
    if ((kept & 1) != 0) {
      MeasureUsed<true>(used, planes, words, Kept(parity, kept - 1), g_->Cells(parity), g_->Offsets(parity), base_[p],
                        cw, x0_, x1_, set, rest);
    } else {
      MeasureUsed<false>(used, planes, words, nullptr, g_->Cells(parity), g_->Offsets(parity), base_[p], cw, x0_, x1_,
                         set, rest);
    }
    kept_[p] = 0;
    rows_[p] = 0;
  }
  std::int64_t whole = 0;
  for (int x = x0_; x <= x1_; ++x) {
    whole += whole_[static_cast<std::size_t>(x - x0_)];
    rest[x] += whole;
  }
  std::fill(whole_.begin(), whole_.begin() + (x1_ - x0_) + 2, 0);
}
