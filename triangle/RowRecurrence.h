#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "triangle/AlignedBuffer.h"
#include "triangle/BinomialSamples.h"
#include "triangle/Limits.h"
#include "triangle/RowKernels.h"

class TWorkers;

// Every entry of a row lies in Lo ... Hi.
struct TRowRecurrenceBounds {
  std::int64_t Lo = 0;
  std::int64_t Hi = 0;
};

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
//
// Given workers, long rows are split between threads. AdvanceRows goes
// further: each thread takes a stretch of entries and computes many rows of
// it in a row from the stretch and as many entries to its left as rows (an
// entry depends only on the one above it and the one to its upper left), so
// the threads meet once per block of rows instead of once per row.
class TRowRecurrence {
 public:
  static constexpr int kMinRange = 1;
  static constexpr int kMaxRange = ::kMaxComputedRange;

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
  // The same, with row n (0 <= n < range) current and equal to `row` (n + 1
  // entries), for a caller that knows a row from elsewhere and goes on from it.
  void Resume(int range, std::span<const int> samples, int n, std::span<const std::int32_t> row);

  // Computes row n from row n-1 (n = 1, 2, ... in order). modulus >= 1.
  // With lockOnes the left edge is 1 instead of being computed.
  void Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
               bool lockOnes);
  // Computes rows firstRow ... firstRow + lockOnes.size() - 1 with the same
  // coefficients, row firstRow + r with Lock Ones when lockOnes[r] is not 0;
  // the last of them is then the current row, exactly as after the same
  // Advance calls one by one. firstRow is the row after the current one.
  // With sampleRows (after a Start with samples; lockOnes.size() times the
  // number of samples): the SampleValues of row firstRow + r go to
  // sampleRows[r * samples ...], as far as the samples lie within that row.
  void AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K, std::int32_t L,
                   std::int32_t M, std::int32_t modulus, std::span<std::int32_t> sampleRows = {});
  // One thread's share of a row computed by the AdvanceRows below: elements
  // From ... To-1 of row Row, entries or (in the Bits form) words of 64
  // entries laid out as Bits() lays them out; Elements points at element From.
  struct TStretch {
    int Row = 0;
    TForm Form = TForm::Int32;  // Bits, Int16 or Int32
    int From = 0;
    int To = 0;
    const void* Elements = nullptr;
    int Tile = 0;  // which of the block's stretches (TStretchLayout)
    const std::uint64_t* Words() const { return static_cast<const std::uint64_t*>(Elements); }
    const std::int16_t* Entries16() const { return static_cast<const std::int16_t*>(Elements); }
    const std::int32_t* Entries32() const { return static_cast<const std::int32_t*>(Elements); }
  };
  using TStretchVisit = std::function<void(const TStretch&)>;
  // The same rows as AdvanceRows above, for a caller that reads every row
  // while it is computed: right after a thread computes its stretch of a
  // row, it calls visit with it. The stretches of a row are disjoint and
  // cover the row; in the entry forms every stretch but the first starts at
  // a multiple of 64 entries, so that each word of bits made from a row's
  // entries comes from one stretch. Calls for one row may run at once on
  // different threads; one thread's calls come in row order. Needs a modulus
  // of at least 2 and a Start without samples.
  void AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K, std::int32_t L,
                   std::int32_t M, std::int32_t modulus, const TStretchVisit& visit);
  // For a caller that reads each thread's rows around its own stretch.
  // Before each block of rows firstRow ... lastRow held in `form` is split,
  // Split gets the split of lastRow's elements (bounds[k] ... bounds[k+1]
  // for stretch k; bounds[0] = 0, the last the row's elements) and may move
  // the inner bounds (keeping them ascending). When it returns true, every
  // thread also computes Margin entries more to the left of what its rows
  // need, and visits every row of which it computed anything: From is then
  // the first element it holds (the stretch's entries from
  // bounds[k] - Margin - (lastRow - Row) on are exact), To as before, Tile
  // is k. Otherwise the visits are those above.
  struct TStretchLayout {
    std::function<bool(TForm form, int firstRow, int lastRow, std::span<int> bounds)> Split;
    int Margin = 0;
  };
  void AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K, std::int32_t L,
                   std::int32_t M, std::int32_t modulus, const TStretchVisit& visit, const TStretchLayout& layout);
  // How rows are split between threads; 0 takes the measured default.
  struct TSplit {
    std::int64_t MinTileElements = 0;  // entries, or words of bits, per thread at least
    std::int64_t MinTileWork = 0;      // elements times rows per thread and block at least
    int Tiles = 0;                     // stretches per block (as far as the least allow)
  };
  // The threads to share long rows with, for as long as they are used here;
  // nullptr (the default) computes every row in the calling thread.
  void UseWorkers(TWorkers* workers) { UseWorkers(workers, TSplit{}); }
  void UseWorkers(TWorkers* workers, TSplit split) {
    workers_ = workers;
    split_ = split;
  }

  // The most stretches a block of rows is split into (TStretch::Tile is below it).
  int MaxStretches() const;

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
  using TBounds = TRowRecurrenceBounds;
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

  // The most rows computed in one go between two meetings of the threads.
  static constexpr int kMaxBlock = 1024;
  // The rows a block takes at least (when the row allows as many), and on one thread always.
  static constexpr int kMinBlock = 128;
  struct TPlannedStep {
    TKernel Kernel = TKernel::General32;
    bool LockOnes = false;
  };
  // One thread's rows between meetings: stretches of two rows, one beside
  // the other's entries, a few block lengths longer than its share of a row.
  template <class T>
  struct TTile {
    std::array<TAlignedBuffer<T>, 2> Buffers;
  };

  void StartRows(int range);
  static TKernel ChooseKernel(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                              const TBounds& bounds, const TBounds& sums);
  static TForm FormOf(TKernel kernel);
  bool ReadsDirectly(int n, std::int32_t modulus, bool binomial);
  // Rows firstRow ... by the kernels planned, all of one form; leaves the
  // last of them current (bounds excepted, which the caller sets).
  void RunSteps(int firstRow, std::span<const TPlannedStep> steps, std::span<std::int32_t> sampleRows,
                const TStretchVisit* visit = nullptr, const TStretchLayout* layout = nullptr);
  template <class T>
  void RunForm(TRows<T>& rows, std::vector<TTile<T>>& tiles, int firstRow, std::span<const TPlannedStep> steps,
               std::span<std::int32_t> sampleRows, const TStretchVisit* visit, const TStretchLayout* layout);
  void AdvanceRowsVisited(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K, std::int32_t L,
                          std::int32_t M, std::int32_t modulus, std::span<std::int32_t> sampleRows,
                          const TStretchVisit* visit, const TStretchLayout* layout = nullptr);
  // How many stretches to split rows firstRow ... firstRow+rows-1 into.
  int TilesFor(TForm form, int firstRow, int rows) const;
  // How many rows from row n on to compute between two meetings of the threads.
  int BlockRowsFor(TForm form, int n) const;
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
  TWorkers* workers_ = nullptr;
  TSplit split_;
  std::vector<TTile<std::uint64_t>> bitTiles_;
  std::vector<TTile<std::int16_t>> tiles16_;
  std::vector<TTile<std::int32_t>> tiles32_;
  std::array<TPlannedStep, kMaxBlock> plan_{};
  std::vector<int> stretchBounds_;  // of the stretches of a block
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
