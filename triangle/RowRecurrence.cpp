#include "triangle/RowRecurrence.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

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

TRowRecurrence::TKernel TRowRecurrence::ChooseKernel(std::int32_t K, std::int32_t L, std::int32_t M,
                                                     std::int32_t modulus, const TBounds& sums) const {
  // Entries 0 or 1 under modulus 2 with every sum K*a + L*b + M (a, b in
  // {0, 1}, wrapped as the recurrence does) at least 0: the remainder is the
  // sum's low bit, which wrapping leaves alone.
  if (modulus == 2 && bounds_.Lo >= 0 && bounds_.Hi <= 1 && WrappedSum(K, L, M, 0, 0) >= 0 &&
      WrappedSum(K, L, M, 1, 0) >= 0 && WrappedSum(K, L, M, 0, 1) >= 0 && WrappedSum(K, L, M, 1, 1) >= 0) {
    return TKernel::Parity;
  }
  // The 16-bit kernels hold entries in 16 bits, so the row above must fit and
  // so must every remainder (|r| < m <= 32768). Their sums are the true sums
  // (no 32-bit wrapping happens inside the bounds they need).
  if (modulus <= 32768 && FitsInt16(bounds_.Lo) && FitsInt16(bounds_.Hi)) {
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
  } else if (binomial && sampled_ && modulus <= TLucas::kMaxPrime &&
             (form_ == TForm::Binomial ||
              n >= (modulus == 2 ? kDirectCostInParityEntries : kDirectCostInEntries) *
                       static_cast<std::int64_t>(samples_.size())) &&
             IsPrime(modulus)) {
    if (form_ == TForm::Binomial) {
      binomial_.Next();
    } else {
      binomial_.Begin(modulus, n);
    }
    form_ = TForm::Binomial;
    bounds_ = {0, modulus - 1};
    binomialModulus_ = modulus;
  } else {
    TBounds sums;
    const auto [lLo, lHi] = ProductRange(L, bounds_.Lo, bounds_.Hi);
    const auto [kLo, kHi] = ProductRange(K, bounds_.Lo, bounds_.Hi);
    sums.Lo = lLo + kLo + M;
    sums.Hi = lHi + kHi + M;
    const TKernel kernel = ChooseKernel(K, L, M, modulus, sums);
    // The constants of a step cost two divisions; drawings keep their coefficients.
    if (step_.K != K || step_.L != L || step_.M != M || step_.Modulus != modulus) step_ = TStep::Of(K, L, M, modulus);
    const TStep& step = step_;
    switch (kernel) {
      case TKernel::Parity:
        HoldAs(TForm::Bits);
        kernels_->Parity({bits_.Cur(), bits_.Buffers[0].size()}, {bits_.Next(), bits_.Buffers[0].size()}, n, step);
        bits_.Swap();
        if (lockOnes) bits_.Cur()[1] |= 1U;
        break;
      case TKernel::AddReduce16:
      case TKernel::General16:
      case TKernel::Wide16: {
        HoldAs(TForm::Int16);
        const TKernel16 run = kernel == TKernel::AddReduce16 ? kernels_->AddReduce16
                              : kernel == TKernel::General16 ? kernels_->General16
                                                             : kernels_->Wide16;
        const std::size_t size = rows16_.Buffers[0].size();
        run({rows16_.Cur(), size}, {rows16_.Next(), size}, n, step);
        rows16_.Swap();
        if (lockOnes) rows16_.Cur()[1] = 1;
        break;
      }
      case TKernel::General32: {
        HoldAs(TForm::Int32);
        const std::size_t size = rows32_.Buffers[0].size();
        kernels_->General32({rows32_.Cur(), size}, {rows32_.Next(), size}, n, step);
        rows32_.Swap();
        if (lockOnes) rows32_.Cur()[1] = 1;
        break;
      }
    }
    // Bounds of the new row: a remainder has the sign of its sum and a
    // magnitude below the modulus; a sum that may wrap may be anything.
    const std::int64_t most = static_cast<std::int64_t>(modulus) - 1;
    if (sums.Lo >= kInt32Min && sums.Hi <= kInt32Max) {
      bounds_.Lo = sums.Lo >= 0 ? 0 : std::max(sums.Lo, -most);
      bounds_.Hi = sums.Hi <= 0 ? 0 : std::min(sums.Hi, most);
    } else {
      bounds_ = {-most, most};
    }
    if (lockOnes) bounds_.Hi = std::max<std::int64_t>(bounds_.Hi, 1);
    binomialModulus_ = binomial ? modulus : 0;
  }
  row_ = n;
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
