// The kernels of RowKernels.h for processors with AVX2. Only these functions
// are compiled for AVX2 (by their target attribute), so nothing else in the
// program needs it; Avx2Kernels() hands them out only when the processor has it.
// Each computes the very formula of its counterpart in RowKernelEntries.h, 16
// or 8 entries at a time, and leaves the last few entries of a row to it.

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "triangle/RowKernelEntries.h"
#include "triangle/RowKernels.h"

#define CORVANA_AVX2 [[gnu::target("avx2")]]

namespace {

CORVANA_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
CORVANA_AVX2 inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// Entries to leave to the plain code at the start of a row so that the
// vector stores from there on land on 32-byte boundaries (a store across a
// cache line costs about twice as much); at most `count`.
template <class T>
int EntriesBeforeAlignment(const T* out, int count) {
  const auto misalignment = reinterpret_cast<std::uintptr_t>(out) % 32;
  const auto entries = static_cast<int>((32 - misalignment) % 32 / sizeof(T));
  return std::min(entries, count);
}

// 16-bit sum K*x + L*y + M, lane by lane, wrapping.
struct TSum16 {
  __m256i k, l, m;
  CORVANA_AVX2 explicit TSum16(const TStep& s)
      : k(_mm256_set1_epi16(static_cast<short>(s.K))),
        l(_mm256_set1_epi16(static_cast<short>(s.L))),
        m(_mm256_set1_epi16(static_cast<short>(s.M))) {}
  CORVANA_AVX2 __m256i operator()(__m256i x, __m256i y) const {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(l, y), _mm256_mullo_epi16(k, x)), m);
  }
};

CORVANA_AVX2 void AddReduce16(std::span<const std::int16_t> above, std::span<std::int16_t> below, const TStep& step) {
  const std::int16_t* a = above.data();
  std::int16_t* out = below.data();
  const int count = static_cast<int>(below.size());
  const __m256i modulus = _mm256_set1_epi16(static_cast<short>(step.Modulus));
  int i = 0;
  for (const int peel = EntriesBeforeAlignment(out, count); i < peel; ++i) out[i] = row_entries::AddReduce16(step, a[i], a[i + 1]);
  if (step.K == 1 && step.L == 1 && step.M == 0) {
    for (; i + 32 <= count; i += 32) {
      const __m256i s0 = _mm256_add_epi16(Load(a + i), Load(a + i + 1));
      const __m256i s1 = _mm256_add_epi16(Load(a + i + 16), Load(a + i + 17));
      Store(out + i, _mm256_min_epu16(s0, _mm256_sub_epi16(s0, modulus)));
      Store(out + i + 16, _mm256_min_epu16(s1, _mm256_sub_epi16(s1, modulus)));
    }
  } else {
    const TSum16 sum(step);
    for (; i + 16 <= count; i += 16) {
      const __m256i s = sum(Load(a + i), Load(a + i + 1));
      Store(out + i, _mm256_min_epu16(s, _mm256_sub_epi16(s, modulus)));
    }
  }
  for (; i < count; ++i) out[i] = row_entries::AddReduce16(step, a[i], a[i + 1]);
}

CORVANA_AVX2 void General16(std::span<const std::int16_t> above, std::span<std::int16_t> below, const TStep& step) {
  const std::int16_t* a = above.data();
  std::int16_t* out = below.data();
  const int count = static_cast<int>(below.size());
  const TSum16 sum(step);
  const __m256i modulus = _mm256_set1_epi16(static_cast<short>(step.Modulus));
  const __m256i magic = _mm256_set1_epi16(static_cast<short>(step.Magic16));
  int i = 0;
  for (const int peel = EntriesBeforeAlignment(out, count); i < peel; ++i) out[i] = row_entries::General16(step, a[i], a[i + 1]);
  for (; i + 16 <= count; i += 16) {
    const __m256i s = sum(Load(a + i), Load(a + i + 1));
    const __m256i magnitude = _mm256_abs_epi16(s);
    const __m256i q = _mm256_mulhi_epu16(magnitude, magic);
    const __m256i r = _mm256_sub_epi16(magnitude, _mm256_mullo_epi16(q, modulus));
    const __m256i rem = _mm256_min_epu16(r, _mm256_add_epi16(r, modulus));
    Store(out + i, _mm256_sign_epi16(rem, s));
  }
  for (; i < count; ++i) out[i] = row_entries::General16(step, a[i], a[i + 1]);
}

// Remainder of eight 32-bit sums s from their exact truncated quotients q.
CORVANA_AVX2 inline __m256i RemainderFrom(__m256i s, __m256i q, __m256i modulus) {
  return _mm256_sub_epi32(s, _mm256_mullo_epi32(q, modulus));
}

// Remainder of eight sums of magnitude at most 2^20 by the float quotient.
CORVANA_AVX2 inline __m256i FloatRemainder(__m256i s, __m256 inverse, __m256i modulus) {
  return RemainderFrom(s, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s), inverse)), modulus);
}

CORVANA_AVX2 void Wide16(std::span<const std::int16_t> above, std::span<std::int16_t> below, const TStep& step) {
  const std::int16_t* a = above.data();
  std::int16_t* out = below.data();
  const int count = static_cast<int>(below.size());
  // madd pairs (x, y) with (K, L): K*x + L*y exactly, in 32 bits.
  const __m256i kl = _mm256_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(step.L) << 16) |
                                                        (static_cast<std::uint32_t>(step.K) & 0xFFFFU)));
  const __m256i m = _mm256_set1_epi32(step.M);
  const __m256i modulus = _mm256_set1_epi32(step.Modulus);
  const __m256 inverse = _mm256_set1_ps(step.InverseFloat);
  int i = 0;
  for (const int peel = EntriesBeforeAlignment(out, count); i < peel; ++i) out[i] = row_entries::Wide16(step, a[i], a[i + 1]);
  for (; i + 16 <= count; i += 16) {
    const __m256i x = Load(a + i);
    const __m256i y = Load(a + i + 1);
    // Unpacking and packing both work within 128-bit halves, so the pack
    // puts the entries back in their order.
    const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), kl), m);
    const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), kl), m);
    Store(out + i, _mm256_packs_epi32(FloatRemainder(lo, inverse, modulus), FloatRemainder(hi, inverse, modulus)));
  }
  for (; i < count; ++i) out[i] = row_entries::Wide16(step, a[i], a[i + 1]);
}

CORVANA_AVX2 void General32(std::span<const std::int32_t> above, std::span<std::int32_t> below, const TStep& step) {
  const std::int32_t* a = above.data();
  std::int32_t* out = below.data();
  const int count = static_cast<int>(below.size());
  const __m256i k = _mm256_set1_epi32(step.K);
  const __m256i l = _mm256_set1_epi32(step.L);
  const __m256i m = _mm256_set1_epi32(step.M);
  const __m256i modulus = _mm256_set1_epi32(step.Modulus);
  const __m256d inverse = _mm256_set1_pd(step.InverseDouble);
  int i = 0;
  for (const int peel = EntriesBeforeAlignment(out, count); i < peel; ++i) out[i] = row_entries::General32(step, a[i], a[i + 1]);
  for (; i + 8 <= count; i += 8) {
    const __m256i s =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(l, Load(a + i + 1)), _mm256_mullo_epi32(k, Load(a + i))), m);
    const __m128i qLo = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), inverse));
    const __m128i qHi = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), inverse));
    Store(out + i, RemainderFrom(s, _mm256_set_m128i(qHi, qLo), modulus));
  }
  for (; i < count; ++i) out[i] = row_entries::General32(step, a[i], a[i + 1]);
}

CORVANA_AVX2 void Parity(std::span<const std::uint64_t> above, std::span<std::uint64_t> below, const TStep& step) {
  // Word w of the result from `cur`, the same word of the row above, and the
  // word before that, cur[w-1].
  const int words = static_cast<int>(below.size());
  const std::uint64_t* prev = above.data();
  const std::uint64_t* cur = above.data() + 1;
  std::uint64_t* out = below.data();
  const __m256i k = _mm256_set1_epi64x(static_cast<long long>(row_entries::OddMask(step.K)));
  const __m256i l = _mm256_set1_epi64x(static_cast<long long>(row_entries::OddMask(step.L)));
  const __m256i m = _mm256_set1_epi64x(static_cast<long long>(row_entries::OddMask(step.M)));
  int w = 0;
  for (const int peel = EntriesBeforeAlignment(out, words); w < peel; ++w) {
    out[w] = row_entries::ParityWord(step, cur[w], prev[w]);
  }
  if (row_entries::OddMask(step.K) != 0 && row_entries::OddMask(step.L) != 0 && row_entries::OddMask(step.M) == 0) {
    // The binomial parity, upper-left ^ above, eight words at a time.
    for (; w + 8 <= words; w += 8) {
      const __m256i cur0 = Load(cur + w);
      const __m256i cur1 = Load(cur + w + 4);
      const __m256i left0 = _mm256_or_si256(_mm256_slli_epi64(cur0, 1), _mm256_srli_epi64(Load(prev + w), 63));
      const __m256i left1 = _mm256_or_si256(_mm256_slli_epi64(cur1, 1), _mm256_srli_epi64(Load(prev + w + 4), 63));
      Store(out + w, _mm256_xor_si256(left0, cur0));
      Store(out + w + 4, _mm256_xor_si256(left1, cur1));
    }
  }
  for (; w + 4 <= words; w += 4) {
    const __m256i x = Load(cur + w);
    const __m256i upperLeft = _mm256_or_si256(_mm256_slli_epi64(x, 1), _mm256_srli_epi64(Load(prev + w), 63));
    Store(out + w, _mm256_xor_si256(_mm256_xor_si256(_mm256_and_si256(upperLeft, k), _mm256_and_si256(x, l)), m));
  }
  for (; w < words; ++w) out[w] = row_entries::ParityWord(step, cur[w], prev[w]);
}

constexpr TRowKernels kAvx2{"avx2", Parity, AddReduce16, General16, Wide16, General32};

}  // namespace

const TRowKernels* Avx2Kernels() {
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return supported ? &kAvx2 : nullptr;
}
