/*
 * Prepares the constants of a step and supplies the portable kernels, plain loops that apply the
 * one-entry functions along a run. BestKernels chooses between these and the AVX2 set.
 */
#include "triangle/RowKernels.h"

#include "triangle/RowKernelEntries.h"

TStep TStep::Of(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus) {
  TStep s;
  s.K = K;
  s.L = L;
  s.M = M;
  s.Modulus = modulus;
  // Modulus 1 would need 65536, which does not fit in 16 bits; outside this range Magic16 stays 0.
  // Modulus 10 gives 65545 / 10 = 6554.
  if (modulus >= 2 && modulus <= 32768) {
    s.Magic16 = static_cast<std::uint16_t>((65536 + modulus - 1) / modulus);
  }
  // 1/m has a relative error of at most 2^-53, each product and the rounding
  // to float add at most 2^-53 and 2^-24: the factors stay within the bounds
  // the entry rules rely on.
  s.InverseFloat = static_cast<float>((1.0 / modulus) * (1.0 + 0x1.8p-22));
  s.InverseDouble = (1.0 / modulus) * (1.0 + 0x1p-51);
  return s;
}

namespace {

// Reads a[count] for the last entry, so `above` must be one element longer than `below`.
template <class T, T (*Entry)(const TStep&, T, T)>
void EntryLoop(std::span<const T> above, std::span<T> below, const TStep& step) {
  const T* a = above.data();
  T* out = below.data();
  const std::size_t count = below.size();
  for (std::size_t i = 0; i < count; ++i) out[i] = Entry(step, a[i], a[i + 1]);
}

void Parity(std::span<const std::uint64_t> above, std::span<std::uint64_t> below, const TStep& step) {
  const std::uint64_t* x = above.data();
  std::uint64_t* out = below.data();
  const std::size_t words = below.size();
  // x[w] only supplies its top bit, the upper-left neighbour of the word's first entry.
  for (std::size_t w = 0; w < words; ++w) out[w] = row_entries::ParityWord(step, x[w + 1], x[w]);
}

constexpr TRowKernels kPortable{
    "portable",
    Parity,
    EntryLoop<std::int16_t, row_entries::AddReduce16>,
    EntryLoop<std::int16_t, row_entries::General16>,
    EntryLoop<std::int16_t, row_entries::Wide16>,
    EntryLoop<std::int32_t, row_entries::General32>,
};

}  // namespace

const TRowKernels& PortableKernels() { return kPortable; }

const TRowKernels& BestKernels() {
  // Chosen once, on the first call, and reused afterwards.
  static const TRowKernels* const best = Avx2Kernels() != nullptr ? Avx2Kernels() : &PortableKernels();
  return *best;
}
