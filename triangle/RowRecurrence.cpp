#include "triangle/RowRecurrence.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "triangle/RowKernelEntries.h"
#include "triangle/Workers.h"

namespace {

// Row 0, [1], is C(0, 0) rem m for every modulus m >= 2.
constexpr std::int32_t kAnyModulus = -1;

// Sampled binomial rows are read straight from n and k once a row has this
// many entries per sampled entry. bench/corvana_bench puts a value by Lucas'
// theorem at 1.5 ns (modulus 9973) to 4 ns (modulus 3), 0.12 ns for modulus 2,
// against 0.05 to 0.08 ns an entry for the 16-bit recurrence and 0.004 ns for
// the parity rows: past these lengths the direct values are the cheaper.
constexpr std::int64_t kDirectCostInEntries = 64;
constexpr std::int64_t kDirectCostInParityEntries = 128;

constexpr std::int64_t kInt16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kWideLimit = std::int64_t{1} << 20;

bool FitsInt16(std::int64_t v) { return v >= -kInt16Max - 1 && v <= kInt16Max; }

// Smallest and largest of c*v for v in lo ... hi.
std::pair<std::int64_t, std::int64_t> ProductRange(std::int32_t c, std::int64_t lo, std::int64_t hi) {
  const std::int64_t a = c * lo;
  const std::int64_t b = c * hi;
  return {std::min(a, b), std::max(a, b)};
}

std::int32_t WrappedSum(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(L) * static_cast<std::uint32_t>(b) +
                                   static_cast<std::uint32_t>(K) * static_cast<std::uint32_t>(a) +
                                   static_cast<std::uint32_t>(M));
}

}  // namespace

namespace {

// Every K*a + L*b + M for a, b within `bounds`, without wrapping.
TRowRecurrenceBounds SumsOf(std::int32_t K, std::int32_t L, std::int32_t M, const TRowRecurrenceBounds& bounds) {
  const auto [lLo, lHi] = ProductRange(L, bounds.Lo, bounds.Hi);
  const auto [kLo, kHi] = ProductRange(K, bounds.Lo, bounds.Hi);
  return {lLo + kLo + M, lHi + kHi + M};
}

// Bounds of a new row: a remainder has the sign of its sum and a magnitude
// below the modulus; a sum that may wrap may be anything.
TRowRecurrenceBounds BoundsAfter(const TRowRecurrenceBounds& sums, std::int32_t modulus, bool lockOnes) {
  const std::int64_t most = static_cast<std::int64_t>(modulus) - 1;
  TRowRecurrenceBounds bounds{-most, most};
  if (sums.Lo >= kInt32Min && sums.Hi <= kInt32Max) {
    bounds.Lo = sums.Lo >= 0 ? 0 : std::max(sums.Lo, -most);
    bounds.Hi = sums.Hi <= 0 ? 0 : std::min(sums.Hi, most);
  }
  if (lockOnes) bounds.Hi = std::max<std::int64_t>(bounds.Hi, 1);
  return bounds;
}

}  // namespace

void TRowRecurrence::StartRows(int range) {
  if (range < kMinRange || range > kMaxRange) {
    throw std::out_of_range("Range " + std::to_string(range) + " is outside " + std::to_string(kMinRange) +
                            " ... " + std::to_string(kMaxRange));
  }
  range_ = range;
  // Index 0 is the zero left of a row, entry i is at i+1, and one spare zero
  // follows the longest row (row n reads entry n of row n-1, which is 0).
  const auto entries = static_cast<std::size_t>(range) + 2;
  bits_.Assign(static_cast<std::size_t>(range) / 64 + 2);
  rows16_.Assign(entries);
  rows32_.Assign(entries);
  wholeRow_.assign(static_cast<std::size_t>(range) + 1, 0);
  wholeRowOf_ = -1;
  sampleCount_ = 0;
  row_ = 0;
  form_ = TForm::Edge;
  edge_ = 1;
  bounds_ = {0, 1};
  binomialModulus_ = kAnyModulus;
}

void TRowRecurrence::Start(int range) {
  StartRows(range);
  sampled_ = false;
  samples_.clear();
  sampleValues_.clear();
  sampleCount_ = 0;
}

void TRowRecurrence::Start(int range, std::span<const int> samples) {
  StartRows(range);
  if (!std::is_sorted(samples.begin(), samples.end()) ||
      (!samples.empty() && (samples.front() < 0 || samples.back() >= range))) {
    throw std::invalid_argument("Sampled entries must ascend and lie within the rows");
  }
  sampled_ = true;
  samples_.assign(samples.begin(), samples.end());
  sampleValues_.assign(samples_.size(), 0);
  binomial_.Reserve(samples_, range - 1);
  ReadSamples();
}

void TRowRecurrence::Resume(int range, std::span<const int> samples, int n, std::span<const std::int32_t> row) {
  if (n < 0 || n >= range || row.size() != static_cast<std::size_t>(n) + 1) {
    throw std::invalid_argument("A resumed row must be one of the range, whole");
  }
  Start(range, samples);
  std::copy(row.begin(), row.end(), rows32_.Cur() + 1);
  const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
  bounds_ = {std::min<std::int64_t>(*lo, 0), std::max<std::int64_t>(*hi, 0)};
  form_ = TForm::Int32;
  // Nothing is known of where the row came from: no binomial shortcut.
  binomialModulus_ = 0;
  row_ = n;
  if (sampled_) ReadSamples();
}

TRowRecurrence::TKernel TRowRecurrence::ChooseKernel(std::int32_t K, std::int32_t L, std::int32_t M,
                                                     std::int32_t modulus, const TBounds& bounds, const TBounds& sums) {
  // Entries 0 or 1 under modulus 2 with every sum K*a + L*b + M (a, b in
  // {0, 1}, wrapped as the recurrence does) at least 0: the remainder is the
  // sum's low bit, which wrapping leaves alone.
  if (modulus == 2 && bounds.Lo >= 0 && bounds.Hi <= 1 && WrappedSum(K, L, M, 0, 0) >= 0 &&
      WrappedSum(K, L, M, 1, 0) >= 0 && WrappedSum(K, L, M, 0, 1) >= 0 && WrappedSum(K, L, M, 1, 1) >= 0) {
    return TKernel::Parity;
  }
  // The 16-bit kernels hold entries in 16 bits, so the row above must fit and
  // so must every remainder (|r| < m <= 32768). Their sums are the true sums
  // (no 32-bit wrapping happens inside the bounds they need).
  if (modulus <= 32768 && FitsInt16(bounds.Lo) && FitsInt16(bounds.Hi)) {
    if (sums.Lo >= 0 && sums.Hi <= 2 * static_cast<std::int64_t>(modulus) - 1) return TKernel::AddReduce16;
    if (sums.Lo >= -kInt16Max && sums.Hi <= kInt16Max) return TKernel::General16;
    if (sums.Lo >= -kWideLimit && sums.Hi <= kWideLimit && FitsInt16(K) && FitsInt16(L)) return TKernel::Wide16;
  }
  return TKernel::General32;
}

void TRowRecurrence::HoldAs(TForm form) {
  if (form == form_) return;
  // Rows only grow, so whatever a form's buffers held from earlier rows lies
  // within entries 0 ... row_-1 and is overwritten here; past the row they are 0.
  const int n = row_;
  switch (form) {
    case TForm::Bits: {
      std::uint64_t* words = bits_.Cur();
      for (int w = 0; w <= n / 64; ++w) words[w + 1] = 0;
      for (int i = 0; i <= n; ++i) {
        if (Value(i) != 0) words[i / 64 + 1] |= std::uint64_t{1} << (i % 64);
      }
      break;
    }
    case TForm::Int16: {
      std::int16_t* entries = rows16_.Cur() + 1;
      for (int i = 0; i <= n; ++i) entries[i] = static_cast<std::int16_t>(Value(i));
      break;
    }
    case TForm::Int32: {
      std::int32_t* entries = rows32_.Cur() + 1;
      for (int i = 0; i <= n; ++i) entries[i] = Value(i);
      break;
    }
    case TForm::Edge:
    case TForm::Binomial:
      throw std::logic_error("A row is never converted into this form");
  }
  form_ = form;
}

TRowRecurrence::TForm TRowRecurrence::FormOf(TKernel kernel) {
  switch (kernel) {
    case TKernel::Parity: return TForm::Bits;
    case TKernel::AddReduce16:
    case TKernel::General16:
    case TKernel::Wide16: return TForm::Int16;
    case TKernel::General32: return TForm::Int32;
  }
  return TForm::Int32;
}

bool TRowRecurrence::ReadsDirectly(int n, std::int32_t modulus, bool binomial) {
  return binomial && sampled_ && modulus <= TLucas::kMaxPrime &&
         (form_ == TForm::Binomial ||
          n >= (modulus == 2 ? kDirectCostInParityEntries : kDirectCostInEntries) *
                   static_cast<std::int64_t>(samples_.size())) &&
         IsPrime(modulus);
}

void TRowRecurrence::Advance(int n, std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                             bool lockOnes) {
  if (n != row_ + 1 || n >= range_) {
    throw std::logic_error("Row " + std::to_string(n) + " cannot follow row " + std::to_string(row_));
  }
  if (modulus < 1) throw std::invalid_argument("Modulus must be at least 1");
  wholeRowOf_ = -1;

  // Binomial steps keep a binomial row binomial: K = L = 1, M = 0 never wrap
  // or go negative, and the left edge stays 1 rem m = 1, locked or not.
  const bool binomial = K == 1 && L == 1 && M == 0 && modulus >= 2 &&
                        (binomialModulus_ == kAnyModulus || binomialModulus_ == modulus);

  if (modulus == 1) {
    // Every remainder by 1 is 0; only a locked edge differs.
    form_ = TForm::Edge;
    edge_ = lockOnes ? 1 : 0;
    bounds_ = {0, edge_};
    binomialModulus_ = 0;
  } else if (ReadsDirectly(n, modulus, binomial)) {
    if (form_ == TForm::Binomial) {
      binomial_.Next();
    } else {
      binomial_.Begin(modulus, n);
    }
    form_ = TForm::Binomial;
    bounds_ = {0, modulus - 1};
    binomialModulus_ = modulus;
  } else {
    const TBounds sums = SumsOf(K, L, M, bounds_);
    // The constants of a step cost two divisions; drawings keep their coefficients.
    if (step_.K != K || step_.L != L || step_.M != M || step_.Modulus != modulus) step_ = TStep::Of(K, L, M, modulus);
    const TPlannedStep step{ChooseKernel(K, L, M, modulus, bounds_, sums), lockOnes};
    RunSteps(n, {&step, 1}, {});  // makes row n current and reads its samples
    bounds_ = BoundsAfter(sums, modulus, lockOnes);
    binomialModulus_ = binomial ? modulus : 0;
    return;
  }
  row_ = n;
  if (sampled_) ReadSamples();
}

void TRowRecurrence::AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K,
                                 std::int32_t L, std::int32_t M, std::int32_t modulus,
                                 std::span<std::int32_t> sampleRows) {
  AdvanceRowsVisited(firstRow, lockOnes, K, L, M, modulus, sampleRows, nullptr);
}

void TRowRecurrence::AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K,
                                 std::int32_t L, std::int32_t M, std::int32_t modulus, const TStretchVisit& visit) {
  if (modulus < 2 || sampled_) throw std::invalid_argument("Rows read as stretches need modulus 2 or more and no samples");
  AdvanceRowsVisited(firstRow, lockOnes, K, L, M, modulus, {}, &visit);
}

void TRowRecurrence::AdvanceRows(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K,
                                 std::int32_t L, std::int32_t M, std::int32_t modulus, const TStretchVisit& visit,
                                 const TStretchLayout& layout) {
  if (modulus < 2 || sampled_) throw std::invalid_argument("Rows read as stretches need modulus 2 or more and no samples");
  if (layout.Margin < 0) throw std::invalid_argument("The stretches' margin cannot be negative");
  AdvanceRowsVisited(firstRow, lockOnes, K, L, M, modulus, {}, &visit, &layout);
}

void TRowRecurrence::AdvanceRowsVisited(int firstRow, std::span<const std::uint8_t> lockOnes, std::int32_t K,
                                        std::int32_t L, std::int32_t M, std::int32_t modulus,
                                        std::span<std::int32_t> sampleRows, const TStretchVisit* visit,
                                        const TStretchLayout* layout) {
  const auto rows = static_cast<std::int64_t>(lockOnes.size());
  if (rows == 0) return;
  if (firstRow != row_ + 1 || firstRow + rows > range_) {
    throw std::logic_error("Rows " + std::to_string(firstRow) + " ... " + std::to_string(firstRow + rows - 1) +
                           " cannot follow row " + std::to_string(row_));
  }
  if (modulus < 1) throw std::invalid_argument("Modulus must be at least 1");
  const std::size_t sampleCount = samples_.size();
  if (!sampleRows.empty() && (!sampled_ || sampleRows.size() < static_cast<std::size_t>(rows) * sampleCount)) {
    throw std::invalid_argument("The sampled rows need room for every sample of every row");
  }
  const auto sampleRowsOf = [&](std::int64_t r, std::int64_t count) {
    if (sampleRows.empty()) return std::span<std::int32_t>{};
    return sampleRows.subspan(static_cast<std::size_t>(r) * sampleCount, static_cast<std::size_t>(count) * sampleCount);
  };
  if (step_.K != K || step_.L != L || step_.M != M || step_.Modulus != modulus) step_ = TStep::Of(K, L, M, modulus);

  std::int64_t r = 0;
  while (r < rows) {
    const int n = firstRow + static_cast<int>(r);
    const auto binomialAfter = [&](std::int32_t known) {
      return K == 1 && L == 1 && M == 0 && modulus >= 2 && (known == kAnyModulus || known == modulus);
    };
    if (modulus == 1 || ReadsDirectly(n, modulus, binomialAfter(binomialModulus_))) {
      Advance(n, K, L, M, modulus, lockOnes[static_cast<std::size_t>(r)] != 0);
      if (!sampleRows.empty()) {
        const auto values = SampleValues();
        std::copy(values.begin(), values.end(), sampleRowsOf(r, 1).begin());
      }
      ++r;
      continue;
    }
    // The kernels of the rows ahead follow from the bounds alone: plan them
    // up to a change of form, a row read directly, or a full block.
    TBounds bounds = bounds_;
    std::int32_t binomialModulus = binomialModulus_;
    int planned = 0;
    const int blockRows = BlockRowsFor(form_, n);
    while (planned < blockRows && r + planned < rows) {
      const bool binomial = binomialAfter(binomialModulus);
      if (planned > 0 && ReadsDirectly(n + planned, modulus, binomial)) break;
      const TBounds sums = SumsOf(K, L, M, bounds);
      const TKernel kernel = ChooseKernel(K, L, M, modulus, bounds, sums);
      if (planned > 0 && FormOf(kernel) != FormOf(plan_[0].Kernel)) break;
      const bool lock = lockOnes[static_cast<std::size_t>(r + planned)] != 0;
      plan_[static_cast<std::size_t>(planned)] = {kernel, lock};
      bounds = BoundsAfter(sums, modulus, lock);
      binomialModulus = binomial ? modulus : 0;
      ++planned;
    }
    wholeRowOf_ = -1;
    RunSteps(n, {plan_.data(), static_cast<std::size_t>(planned)}, sampleRowsOf(r, planned), visit, layout);
    bounds_ = bounds;
    binomialModulus_ = binomialModulus;
    r += planned;
  }
}

int TRowRecurrence::MaxStretches() const {
  if (workers_ == nullptr || workers_->Threads() < 2) return 1;
  return split_.Tiles > 0 ? split_.Tiles : 4 * workers_->Threads();
}

int TRowRecurrence::BlockRowsFor(TForm form, int n) const {
  const int tiles = TilesFor(form, n, kMinBlock);
  if (tiles <= 1) return kMinBlock;
  // Each stretch is computed with as many entries to its left as the block
  // has rows still to come: with blocks of at most 1/32 of a stretch's width
  // that is under 2% more work, and the threads meet (and wait for the last
  // of them) as rarely as that allows.
  const std::int64_t share = (std::int64_t{n} + 1) / (32 * std::int64_t{tiles});
  return static_cast<int>(std::clamp<std::int64_t>(share, kMinBlock, kMaxBlock));
}

int TRowRecurrence::TilesFor(TForm form, int firstRow, int rows) const {
  if (workers_ == nullptr || workers_->Threads() < 2) return 1;
  // bench/corvana_bench: a Run of the workers costs about 3 us; a tile is
  // worth it at 5 to 10 us of work (16-bit entries take 0.05 to 0.1 ns, a
  // word of 64 bits 0.3 ns), and much wider than the block so that the
  // entries computed twice (the stretch to a tile's left) stay few: 128 rows
  // on every thread beat one thread from rows of about 2000 entries on.
  const bool bits = form == TForm::Bits;
  const std::int64_t elements = bits ? firstRow / 64 + 1 : std::int64_t{firstRow} + 1;
  const std::int64_t minWidth = split_.MinTileElements > 0 ? split_.MinTileElements : bits ? 64 : std::max(2048, 16 * rows);
  const std::int64_t minWork = split_.MinTileWork > 0          ? split_.MinTileWork
                               : bits ? (std::int64_t{1} << 15) : (std::int64_t{1} << 16);
  const std::int64_t byWidth = elements / minWidth;
  const std::int64_t byWork = elements * rows / minWork;
  const std::int64_t threads = workers_->Threads();
  // Tiles of at most about 128 KB of rows, which a core's own cache holds.
  const std::int64_t bytes = elements * (bits ? 8 : form == TForm::Int16 ? 2 : 4);
  const std::int64_t byCache = (bytes + (std::int64_t{1} << 17) - 1) >> 17;
  // Every thread takes as many of them as the next (a thread left with one
  // more would hold the others up at every meeting), up to four each.
  const std::int64_t perThread = std::clamp<std::int64_t>((byCache + threads - 1) / threads, 1, 4);
  const std::int64_t wanted = split_.Tiles > 0 ? split_.Tiles : threads * perThread;
  const std::int64_t tiles = std::max<std::int64_t>(1, std::min({wanted, byWidth, byWork, std::int64_t{MaxStretches()}}));
  return static_cast<int>(split_.Tiles > 0 || tiles < threads ? tiles : tiles / threads * threads);
}

namespace {

template <class T>
using TKernelOf = void (*)(std::span<const T>, std::span<T>, const TStep&);

template <class T>
constexpr int kEntriesPer = std::is_same_v<T, std::uint64_t> ? 64 : 1;

// How far a stretch's second buffer starts into its memory, in elements: 4
// cache lines, so that an element read from one buffer and the one written
// beside it in the other never lie the same distance into a 4 KiB page (the
// buffers large enough to be pages of their own would otherwise, and a load
// then waits on the store before it).
template <class T>
constexpr int kSkew = 256 / static_cast<int>(sizeof(T));

// Elements of row n held as T: entries, or words of 64 entries.
template <class T>
int ElementsOf(int n) {
  return kEntriesPer<T> == 1 ? n + 1 : n / 64 + 1;
}

template <class T>
void SetLeftEdge(T* entryZero) {
  if constexpr (kEntriesPer<T> == 64) {
    *entryZero |= 1U;
  } else {
    *entryZero = 1;
  }
}

template <class T>
std::int32_t EntryAt(const T* elements, int i) {
  if constexpr (kEntriesPer<T> == 64) {
    return static_cast<std::int32_t>((elements[i / 64] >> (i % 64)) & 1U);
  } else {
    return elements[i];
  }
}

}  // namespace

void TRowRecurrence::RunSteps(int firstRow, std::span<const TPlannedStep> steps, std::span<std::int32_t> sampleRows,
                              const TStretchVisit* visit, const TStretchLayout* layout) {
  const TForm form = FormOf(steps[0].Kernel);
  HoldAs(form);
  switch (form) {
    case TForm::Bits: RunForm(bits_, bitTiles_, firstRow, steps, sampleRows, visit, layout); break;
    case TForm::Int16: RunForm(rows16_, tiles16_, firstRow, steps, sampleRows, visit, layout); break;
    default: RunForm(rows32_, tiles32_, firstRow, steps, sampleRows, visit, layout); break;
  }
}

template <class T>
void TRowRecurrence::RunForm(TRows<T>& rows, std::vector<TTile<T>>& tiles, int firstRow,
                             std::span<const TPlannedStep> steps, std::span<std::int32_t> sampleRows,
                             const TStretchVisit* visit, const TStretchLayout* layout) {
  constexpr int kPer = kEntriesPer<T>;
  std::array<TKernelOf<T>, kMaxBlock> kernels{};
  const int count = static_cast<int>(steps.size());
  for (int s = 0; s < count; ++s) {
    if constexpr (kPer == 64) {
      kernels[static_cast<std::size_t>(s)] = kernels_->Parity;
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
      const TKernel k = steps[static_cast<std::size_t>(s)].Kernel;
      kernels[static_cast<std::size_t>(s)] = k == TKernel::AddReduce16 ? kernels_->AddReduce16
                                             : k == TKernel::General16 ? kernels_->General16
                                                                       : kernels_->Wide16;
    } else {
      kernels[static_cast<std::size_t>(s)] = kernels_->General32;
    }
  }
  const TStep& step = step_;
  const std::size_t sampleCount = samples_.size();
  const int tileCount = TilesFor(form_, firstRow, count);

  if (tileCount <= 1) {
    if (layout != nullptr && layout->Split) {
      std::array<int, 2> whole{0, ElementsOf<T>(firstRow + count - 1)};
      layout->Split(form_, firstRow, firstRow + count - 1, whole);
    }
    for (int s = 0; s < count; ++s) {
      const int n = firstRow + s;
      const auto elements = static_cast<std::size_t>(ElementsOf<T>(n));
      kernels[static_cast<std::size_t>(s)]({rows.Cur(), elements + 1}, {rows.Next() + 1, elements}, step);
      if constexpr (kPer == 64) rows.Next()[elements] &= row_entries::LastWordMask(n);
      rows.Swap();
      if (steps[static_cast<std::size_t>(s)].LockOnes) SetLeftEdge(rows.Cur() + 1);
      row_ = n;
      if (visit != nullptr) (*visit)({n, form_, 0, static_cast<int>(elements), rows.Cur() + 1});
      if (sampled_) {
        ReadSamples();
        if (!sampleRows.empty()) {
          std::copy(sampleValues_.begin(), sampleValues_.begin() + sampleCount_,
                    sampleRows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(s) * sampleCount));
        }
      }
    }
    return;
  }

  // Tile k owns elements [k*total/tiles, (k+1)*total/tiles) of the last row.
  // At step s (row firstRow+s, `left` steps still to come) it computes its
  // own elements and those of `left` entries to their left, whose values the
  // steps to come need and which the tile to the left computes too; the
  // last step computes exactly its own elements into the shared row. The
  // steps between go to the tile's two buffers, which hold shared indices
  // from `base` on (the elements of the first step's row above).
  const int lastRow = firstRow + count - 1;
  const std::int64_t total = ElementsOf<T>(lastRow);
  // A visited row's entries are split at multiples of 64 (see TStretch).
  const auto split = [&](int k) {
    const auto at = static_cast<int>(total * k / tileCount);
    return visit != nullptr && kPer == 1 && k < tileCount ? at / 64 * 64 : at;
  };
  stretchBounds_.resize(static_cast<std::size_t>(tileCount) + 1);
  for (int k = 0; k <= tileCount; ++k) stretchBounds_[static_cast<std::size_t>(k)] = split(k);
  bool wide = false;
  if (layout != nullptr && layout->Split) {
    wide = layout->Split(form_, firstRow, lastRow, stretchBounds_);
    stretchBounds_.front() = 0;
    stretchBounds_.back() = static_cast<int>(total);
    for (int k = 1; k < tileCount; ++k) {
      int& b = stretchBounds_[static_cast<std::size_t>(k)];
      b = std::clamp(b, stretchBounds_[static_cast<std::size_t>(k - 1)], static_cast<int>(total));
    }
  }
  const int margin = wide ? layout->Margin : 0;
  if (count > 1 || margin > 0) {
    int widest = 0;
    for (int k = 0; k < tileCount; ++k) {
      widest = std::max(widest, stretchBounds_[static_cast<std::size_t>(k) + 1] - stretchBounds_[static_cast<std::size_t>(k)]);
    }
    // Sized once for the stretches of the range's last rows (more of them
    // than now, when the rows are short): no buffer grows as the rows do.
    const int lastTiles = std::max(tileCount, TilesFor(form_, range_ - 1, kMinBlock));
    const std::size_t need = static_cast<std::size_t>(std::max(widest, ElementsOf<T>(range_ - 1) / lastTiles)) +
                             static_cast<std::size_t>((std::max(count, BlockRowsFor(form_, range_ - 1)) + margin) / kPer) + 8 + 64 +
                             kSkew<T>;
    if (tiles.size() < static_cast<std::size_t>(tileCount)) tiles.resize(static_cast<std::size_t>(tileCount));
    for (int k = 0; k < tileCount; ++k) {
      for (auto& b : tiles[static_cast<std::size_t>(k)].Buffers) {
        if (b.size() < need) b.assign(need, T{});
      }
    }
  }
  const T* sharedAbove = rows.Cur();
  T* sharedBelow = rows.Next();
  const TForm form = form_;
  workers_->Run(tileCount, [&](int k) {
    const int own = stretchBounds_[static_cast<std::size_t>(k)];
    const int end = stretchBounds_[static_cast<std::size_t>(k) + 1];
    if (own >= end) return;
    const auto firstElement = [&](int left) { return std::max(0, own * kPer - left - margin) / kPer; };
    const int base = firstElement(count - 1);
    std::array<T*, 2> buffers{};
    if (count > 1 || margin > 0) {
      auto& tile = tiles[static_cast<std::size_t>(k)];
      for (int b = 0; b < 2; ++b) {
        T* buffer = tile.Buffers[static_cast<std::size_t>(b)].data() + b * kSkew<T>;
        buffers[static_cast<std::size_t>(b)] = buffer;
        // The zero left of the row, and the elements past the first row of
        // the block: what the steps read there must be 0.
        if (base == 0) buffer[0] = T{};
        const int from = std::max(base, ElementsOf<T>(firstRow));
        for (int e = from; e <= end; ++e) buffer[e + 1 - base] = T{};
      }
    }
    // Samples within the tile's own entries.
    const auto lo = std::lower_bound(samples_.begin(), samples_.end(), own * kPer) - samples_.begin();
    const auto hi = std::lower_bound(samples_.begin(), samples_.end(), end * kPer) - samples_.begin();
    for (int s = 0; s < count; ++s) {
      const int n = firstRow + s;
      const int left = count - 1 - s;
      const int first = firstElement(left);
      const int last = std::min(end, ElementsOf<T>(n));  // one past
      if (last <= first) continue;
      const auto width = static_cast<std::size_t>(last - first);
      const T* above = s == 0 ? sharedAbove + first : buffers[static_cast<std::size_t>((s - 1) & 1)] + (first - base);
      // The last step writes the shared row, but with a margin the tile's
      // own buffer first, for the visit to read left of the tile's own.
      const bool shared = left == 0 && margin == 0;
      T* below = shared ? sharedBelow + first + 1 : buffers[static_cast<std::size_t>(s & 1)] + (first + 1 - base);
      kernels[static_cast<std::size_t>(s)]({above, width + 1}, {below, width}, step);
      if constexpr (kPer == 64) {
        if (last == ElementsOf<T>(n)) below[width - 1] &= row_entries::LastWordMask(n);
      }
      if (first == 0 && steps[static_cast<std::size_t>(s)].LockOnes) SetLeftEdge(below);
      if (left == 0 && !shared && own < last) std::copy(below + (own - first), below + (last - first), sharedBelow + own + 1);
      if (visit != nullptr && wide) {
        (*visit)({n, form, first, last, below, k});
      } else if (visit != nullptr && own < last) {
        (*visit)({n, form, own, last, below + (own - first), k});
      }
      if (!sampleRows.empty()) {
        std::int32_t* out = sampleRows.data() + static_cast<std::size_t>(s) * sampleCount;
        for (auto j = lo; j < hi && samples_[static_cast<std::size_t>(j)] <= n; ++j) {
          out[j] = EntryAt(below, samples_[static_cast<std::size_t>(j)] - first * kPer);
        }
      }
    }
  });
  rows.Swap();
  row_ = lastRow;
  if (sampled_) ReadSamples();
}

std::int32_t TRowRecurrence::Value(int i) const {
  if (i < 0 || i > range_) throw std::out_of_range("Entry " + std::to_string(i) + " is outside the rows");
  if (i > row_) return 0;
  switch (form_) {
    case TForm::Edge:
      return i == 0 ? edge_ : 0;
    case TForm::Bits:
      return static_cast<std::int32_t>((bits_.Cur()[i / 64 + 1] >> (i % 64)) & 1U);
    case TForm::Int16:
      return rows16_.Cur()[i + 1];
    case TForm::Int32:
      return rows32_.Cur()[i + 1];
    case TForm::Binomial:
      return binomial_.Lucas().Binomial(row_, i);
  }
  return 0;
}

std::span<const std::int32_t> TRowRecurrence::Row() const {
  const auto size = static_cast<std::size_t>(row_) + 1;
  if (form_ == TForm::Int32) return {rows32_.Cur() + 1, size};
  if (wholeRowOf_ != row_) {
    for (int i = 0; i <= row_; ++i) wholeRow_[static_cast<std::size_t>(i)] = Value(i);
    wholeRowOf_ = row_;
  }
  return {wholeRow_.data(), size};
}

std::span<const std::uint64_t> TRowRecurrence::Bits() const {
  if (form_ != TForm::Bits) throw std::logic_error("The row is not held as bits");
  return {bits_.Cur() + 1, static_cast<std::size_t>(row_) / 64 + 1};
}

std::span<const std::int16_t> TRowRecurrence::Row16() const {
  if (form_ != TForm::Int16) throw std::logic_error("The row is not held as 16-bit entries");
  return {rows16_.Cur() + 1, static_cast<std::size_t>(row_) + 1};
}

bool TRowRecurrence::IsPrime(std::int32_t modulus) {
  if (modulus != primeTested_) {
    primeTested_ = modulus;
    primeTestedIsPrime_ = TLucas::IsPrime(modulus);
  }
  return primeTestedIsPrime_;
}

void TRowRecurrence::ReadSamples() {
  while (sampleCount_ < static_cast<int>(samples_.size()) && samples_[static_cast<std::size_t>(sampleCount_)] <= row_) {
    ++sampleCount_;
  }
  const auto count = static_cast<std::size_t>(sampleCount_);
  std::int32_t* out = sampleValues_.data();
  switch (form_) {
    case TForm::Edge:
      for (std::size_t j = 0; j < count; ++j) out[j] = samples_[j] == 0 ? edge_ : 0;
      break;
    case TForm::Bits: {
      const std::uint64_t* words = bits_.Cur();
      for (std::size_t j = 0; j < count; ++j) {
        const int k = samples_[j];
        out[j] = static_cast<std::int32_t>((words[k / 64 + 1] >> (k % 64)) & 1U);
      }
      break;
    }
    case TForm::Int16: {
      const std::int16_t* entries = rows16_.Cur() + 1;
      for (std::size_t j = 0; j < count; ++j) out[j] = entries[samples_[j]];
      break;
    }
    case TForm::Int32: {
      const std::int32_t* entries = rows32_.Cur() + 1;
      for (std::size_t j = 0; j < count; ++j) out[j] = entries[samples_[j]];
      break;
    }
    case TForm::Binomial:
      binomial_.Read({out, count});
      break;
  }
}
