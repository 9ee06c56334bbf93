#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "triangle/AlignedBuffer.h"
#include "triangle/BinomialSamples.h"
#include "triangle/Limits.h"
#include "triangle/RowKernels.h"

// Rows of the generalised binomial triangle, one at a time:
// row 0 is [1]; entry i of row n is (K*a[i-1] + L*a[i] + M) rem modulus, where a
// is row n-1 and entries outside it count as 0. The coefficients come with each
// step; the engine keeps only the current row.
//
// Every step gives the values NextEntry (RowArithmetic.h) gives, whatever the
// coefficients. For speed the row is held in the narrowest form that a proof
// allows (bits, 16-bit or 32-bit entries) and computed by a vector kernel
// proved exact for the step's coefficients and the bounds of the row above.
// A caller that reads only some entries of each row names them at Start;
// binomial rows under a prime modulus are then not computed at all but read
// straight from n and k (Lucas' theorem), once the rows are long enough for
// that to pay.
class TRowRecurrence {
 public:
  static constexpr int kMinRange = 1;
  static constexpr int kMaxRange = ::kMaxRange;

  // How the current row is held.
  enum class TForm {
    Edge,      // entry 0 as stored, every other entry 0
    Bits,      // entries 0 or 1, one bit each
    Int16,     // 16-bit entries
    Int32,     // 32-bit entries
    Binomial,  // C(n, i) rem a prime, computed where read
  };

  // Prepares for rows 0 ... range-1 and makes row 0 current. The buffers are
  // sized here, once per drawing; Advance allocates nothing.
  void Start(int range);
  // The same, for a caller that reads only the entries `samples` (ascending,
  // each in 0 ... range-1) through SampleValues.
  void Start(int range, std::span<const int> samples);

  // Computes row n from row n-1 (n = 1, 2, ... in order). modulus >= 1.
  // With lockOnes the left edge is 1 instead of being computed.
  void Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
               bool lockOnes);

  // Entry i (0 ... RowIndex()) of the current row; entries past the row are 0.
  std::int32_t Value(int i) const;
  // The whole current row. Costs a pass over the row unless it is held as 32-bit entries.
  std::span<const std::int32_t> Row() const;
  int RowIndex() const { return row_; }
  // When Form() is TForm::Bits: the current row as RowIndex()/64 + 1 words;
  // entry i is bit i % 64 (bit 0 the lowest) of word i / 64, and the bits past
  // the row are 0. Valid until the next Advance or Start.
  std::span<const std::uint64_t> Bits() const;
  // When Form() is TForm::Int16: entries 0 ... RowIndex() of the current row.
  // Valid until the next Advance or Start.
  std::span<const std::int16_t> Row16() const;

  // After a Start with samples: the current row's values at samples[0], samples[1], ...
  // as far as the samples lie within the row (samples[j] <= RowIndex()).
  std::span<const std::int32_t> SampleValues() const {
    return {sampleValues_.data(), static_cast<std::size_t>(sampleCount_)};
  }

  TForm Form() const { return form_; }
  // The kernels to run; the fastest set this processor runs unless told otherwise.
  void UseKernels(const TRowKernels& kernels) { kernels_ = &kernels; }

 private:
  enum class TKernel { Parity, AddReduce16, General16, Wide16, General32 };
  struct TBounds {
    std::int64_t Lo = 0;
    std::int64_t Hi = 0;
  };
  template <class T>
  struct TRows {
    std::array<TAlignedBuffer<T>, 2> Buffers;
    int CurIndex = 0;
    T* Cur() { return Buffers[CurIndex].data(); }
    const T* Cur() const { return Buffers[CurIndex].data(); }
    T* Next() { return Buffers[1 - CurIndex].data(); }
    void Swap() { CurIndex = 1 - CurIndex; }
    void Assign(std::size_t size) {
      for (auto& b : Buffers) b.assign(size, T{});
      CurIndex = 0;
    }
  };

  void StartRows(int range);
  TKernel ChooseKernel(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                       const TBounds& sums) const;
  void HoldAs(TForm form);
  void ReadSamples();
  bool IsPrime(std::int32_t modulus);  // remembers the last answer

  const TRowKernels* kernels_ = &BestKernels();
  TStep step_ = TStep::Of(1, 1, 0, 2);  // of the last kernel step
  int range_ = 0;
  int row_ = 0;
  TForm form_ = TForm::Edge;
  std::int32_t edge_ = 1;              // entry 0 in the Edge form
  TBounds bounds_{0, 1};               // every entry of the current row lies in Lo ... Hi
  std::int32_t binomialModulus_ = 0;   // the row is C(n, i) rem this modulus; 0: not known
  TRows<std::uint64_t> bits_;
  TRows<std::int16_t> rows16_;
  TRows<std::int32_t> rows32_;
  mutable std::vector<std::int32_t> wholeRow_;  // Row() of the other forms
  mutable int wholeRowOf_ = -1;                 // the row wholeRow_ holds

  bool sampled_ = false;
  std::vector<int> samples_;
  std::vector<std::int32_t> sampleValues_;
  int sampleCount_ = 0;
  TBinomialSamples binomial_;
  std::int32_t primeTested_ = 0;
  bool primeTestedIsPrime_ = false;
};
