/*
 * Evaluates binomial coefficients modulo a prime from the base-p digits of n and k, either one at
 * a time or for a fixed list of entries that is followed row by row. TLucas holds factorial and
 * inverse factorial tables, and TBinomialSamples owns one and builds on it. Reserve sizes the
 * buffers, Begin splits the samples and the starting row into digits, and Next and Read then
 * alternate, Next updating the cached factors that Read finishes. Modulus 2 bypasses the digit
 * buffers and works on the bits of n and k.
 */
#include "triangle/BinomialSamples.h"

#include <stdexcept>
#include <string>

bool TLucas::IsPrime(std::int32_t m) {
  if (m < 2) return false;
  // The square is taken in 64 bits because d * d passes the 32-bit range from d = 46341, which
  // large m can reach.
  for (std::int32_t d = 2; static_cast<std::int64_t>(d) * d <= m; ++d) {
    if (m % d == 0) return false;
  }
  return true;
}

void TLucas::Reserve(std::int32_t p) {
  factorial_.reserve(static_cast<std::size_t>(p));
  inverse_.reserve(static_cast<std::size_t>(p));
}

void TLucas::Build(std::int32_t p) {
  if (p == p_) return;
  if (p > kMaxPrime || !IsPrime(p)) throw std::invalid_argument(std::to_string(p) + " is not a prime up to 65521");
  // Both p_ and inverseP_ must be set before the tables are filled, since Reduce reads them. The
  // check above throws first, so a rejected p leaves the earlier prime and its tables in place.
  p_ = p;
  inverseP_ = 1.0 / p;
  const auto size = static_cast<std::size_t>(p);
  factorial_.resize(size);
  inverse_.resize(size);
  factorial_[0] = 1;
  for (std::size_t a = 1; a < size; ++a) factorial_[a] = Reduce(static_cast<std::int64_t>(factorial_[a - 1]) * static_cast<std::int64_t>(a));
  // Wilson: (p-1)! = -1 (mod p), which is its own inverse.
  inverse_[size - 1] = p - 1;
  // Runs downwards because (a-1)!^-1 = a!^-1 * a, so a single known inverse gives all the others
  // without a division.
  for (std::size_t a = size - 1; a > 0; --a) inverse_[a - 1] = Reduce(static_cast<std::int64_t>(inverse_[a]) * static_cast<std::int64_t>(a));
}

std::int32_t TLucas::Reduce(std::int64_t x) const {
  // The double quotient is within (x/p) * 2^-52 < 2^-4/p of x/p, so its
  // truncation is exact unless x is a multiple of p, where it may be one short.
  const auto q = static_cast<std::int64_t>(static_cast<double>(x) * inverseP_);
  const auto r = static_cast<std::int32_t>(x - q * p_);
  return r == p_ ? 0 : r;
}

std::int32_t TLucas::DigitBinomial(int a, int b) const {
  if (b > a) return 0;
  return Reduce(static_cast<std::int64_t>(Factorial(a)) * InverseFactorial(b) * InverseFactorial(a - b));
}

std::int32_t TLucas::Binomial(std::int64_t n, std::int64_t k) const {
  if (k < 0 || k > n) return 0;
  std::int32_t value = 1 % p_;
  // Stops once k runs out of digits, as each remaining factor would be C(a, 0) = 1. For p = 5,
  // C(13, 6) has digits 13 = (2, 3) and 6 = (1, 1): value becomes 3, then 3 * 2 = 6, reduced to 1,
  // and 1716 rem 5 is 1.
  while (k > 0) {
    const auto a = static_cast<int>(n % p_);
    const auto b = static_cast<int>(k % p_);
    if (b > a) return 0;
    value = Reduce(static_cast<std::int64_t>(value) * DigitBinomial(a, b));
    n /= p_;
    k /= p_;
  }
  return value;
}

void TBinomialSamples::Reserve(std::span<const int> samples, int maxRow) {
  samples_.assign(samples.begin(), samples.end());
  maxRow_ = maxRow;
  // The most digit levels, for p = 3 (p = 2 needs none).
  int levels = 1;
  for (std::int64_t power = 3; power <= maxRow; power *= 3) ++levels;
  digits_.assign(static_cast<std::size_t>(levels) * samples_.size(), 0);
  levels_.assign(static_cast<std::size_t>(levels) * samples_.size(), 0);
  lowFactor_.assign(samples_.size(), 0);
  nDigits_.assign(static_cast<std::size_t>(levels) + 1, 0);
  lucas_.Reserve(TLucas::kMaxPrime);
}

void TBinomialSamples::Begin(std::int32_t p, int n) {
  if (n < 0 || n > maxRow_) throw std::out_of_range("Row " + std::to_string(n) + " is past the reserved rows");
  lucas_.Build(p);
  n_ = n;
  if (p == 2) return;  // read straight from the bits of n and k
  levelCount_ = 1;
  for (std::int64_t power = p; power <= maxRow_; power *= p) ++levelCount_;
  const std::size_t count = samples_.size();
  for (std::size_t j = 0; j < count; ++j) {
    int k = samples_[j];
    for (int d = 0; d < levelCount_; ++d) {
      digits_[static_cast<std::size_t>(d) * count + j] = static_cast<std::uint16_t>(k % p);
      k /= p;
    }
  }
  int rest = n;
  // Goes one digit past levelCount_; that top digit is 0, as n_ stays within maxRow_.
  for (int d = 0; d <= levelCount_; ++d) {
    nDigits_[static_cast<std::size_t>(d)] = rest % p;
    rest /= p;
  }
  Refresh(levelCount_ - 1);
}

void TBinomialSamples::Next() {
  if (n_ >= maxRow_) throw std::out_of_range("Row " + std::to_string(n_ + 1) + " is past the reserved rows");
  ++n_;
  const std::int32_t p = lucas_.Prime();
  if (p == 2) return;
  int d = 0;
  // Adds one with carry, like an odometer: for p = 3, row 8 = (2, 2) becomes (0, 0, 1) lowest
  // first, and d ends at 2, the highest digit changed.
  while (++nDigits_[static_cast<std::size_t>(d)] == p) {
    nDigits_[static_cast<std::size_t>(d)] = 0;
    ++d;
  }
  // Without a carry only digit 0 moved, and the cached factors leave that digit out, so they still
  // hold.
  if (d > 0) Refresh(d);
}

void TBinomialSamples::Refresh(int top) {
  const std::size_t count = samples_.size();
  // Goes from the top down because level d multiplies its own digit's binomial by the product at
  // level d + 1. Levels above top keep their values, and a 0 at one level carries to all those
  // below.
  for (int d = top; d >= 1; --d) {
    std::int32_t* factors = LevelFactors(d);
    const std::int32_t* higher = d + 1 < levelCount_ ? LevelFactors(d + 1) : nullptr;
    const std::uint16_t* digits = Digits(d);
    const int nd = nDigits_[static_cast<std::size_t>(d)];
    for (std::size_t j = 0; j < count; ++j) {
      const std::int32_t c = lucas_.DigitBinomial(nd, digits[j]);
      factors[j] = higher == nullptr ? c : lucas_.Reduce(static_cast<std::int64_t>(higher[j]) * c);
    }
  }
  const std::int32_t* first = levelCount_ > 1 ? LevelFactors(1) : nullptr;
  const std::uint16_t* low = Digits(0);
  for (std::size_t j = 0; j < count; ++j) {
    const std::int32_t inverse = lucas_.InverseFactorial(low[j]);
    lowFactor_[j] = first == nullptr ? inverse : lucas_.Reduce(static_cast<std::int64_t>(first[j]) * inverse);
  }
}

void TBinomialSamples::Read(std::span<std::int32_t> out) const {
  if (out.size() > samples_.size()) throw std::length_error("More values asked for than entries sampled");
  if (lucas_.Prime() == 2) {
    // C(n, k) is odd exactly when the bits of k are among those of n.
    const auto n = static_cast<unsigned>(n_);
    for (std::size_t j = 0; j < out.size(); ++j) out[j] = (static_cast<unsigned>(samples_[j]) & ~n) == 0 ? 1 : 0;
    return;
  }
  const int n0 = nDigits_[0];
  const std::int64_t top = lucas_.Factorial(n0);
  const std::uint16_t* low = Digits(0);
  for (std::size_t j = 0; j < out.size(); ++j) {
    const int k0 = low[j];
    // The test keeps n0 - k0 from indexing below the table. lowFactor_ already holds (k0!)^-1, so
    // n0! and (n0 - k0)!^-1 complete the last digit's binomial.
    out[j] = k0 > n0 ? 0 : lucas_.Reduce(lowFactor_[j] * top * lucas_.InverseFactorial(n0 - k0));
  }
}
