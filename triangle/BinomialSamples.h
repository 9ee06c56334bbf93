#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Binomial coefficients C(n, k) rem p for a prime p, straight from n and k by
// Lucas' theorem: C(n, k) = prod over the base-p digits of C(n_d, k_d) (mod p),
// a factor being 0 when k_d > n_d.
//
// The row recurrence with K = L = 1, M = 0 and modulus p >= 2 never wraps (its
// sums stay below 2p) and never goes negative, and its left edge stays 1 with
// or without Lock Ones, so its rows are exactly these values; see
// TRowRecurrence.
class TLucas {
 public:
  // Largest prime served: products of three residues stay below 2^48, exact
  // in a double.
  static constexpr std::int32_t kMaxPrime = 65521;

  static bool IsPrime(std::int32_t m);

  // Sets up the factorial tables for the prime p (2 <= p <= kMaxPrime); the
  // tables grow to p entries.
  void Build(std::int32_t p);
  // Space for primes up to `p` without allocating in Build.
  void Reserve(std::int32_t p);

  std::int32_t Prime() const { return p_; }
  // C(n, k) rem p for 0 <= n, k (0 when k > n).
  std::int32_t Binomial(std::int64_t n, std::int64_t k) const;
  // C(a, b) rem p for digits 0 <= a, b < p.
  std::int32_t DigitBinomial(int a, int b) const;
  // x rem p for 0 <= x < 2^48.
  std::int32_t Reduce(std::int64_t x) const;

  std::int32_t Factorial(int a) const { return factorial_[static_cast<std::size_t>(a)]; }
  std::int32_t InverseFactorial(int a) const { return inverse_[static_cast<std::size_t>(a)]; }

 private:
  std::int32_t p_ = 0;
  double inverseP_ = 0;
  std::vector<std::int32_t> factorial_;  // a! rem p
  std::vector<std::int32_t> inverse_;    // (a!)^-1 rem p
};

// The values C(n, k) rem p at a fixed, ascending list of entries k, row after
// row: a few operations per entry and row, whatever the length of the row.
// The factor that the higher digits give is kept per digit level and worked
// out again only when that digit of n changes (every p^d rows at level d).
class TBinomialSamples {
 public:
  // Space for the entries `samples` of rows up to maxRow; the only allocation.
  void Reserve(std::span<const int> samples, int maxRow);

  // Starts at row n for the prime p.
  void Begin(std::int32_t p, int n);
  // Moves to the next row.
  void Next();
  int Row() const { return n_; }
  const TLucas& Lucas() const { return lucas_; }

  // Values at samples[0 ... out.size()-1] in the current row.
  void Read(std::span<std::int32_t> out) const;

 private:
  // Recomputes the factors of digit levels top ... 1 and the entries' level-0 factors.
  void Refresh(int top);
  std::int32_t* LevelFactors(int d) { return levels_.data() + static_cast<std::size_t>(d) * samples_.size(); }
  const std::uint16_t* Digits(int d) const { return digits_.data() + static_cast<std::size_t>(d) * samples_.size(); }

  TLucas lucas_;
  std::vector<int> samples_;
  int maxRow_ = 0;
  int levelCount_ = 0;                 // base-p digits of maxRow
  std::vector<std::uint16_t> digits_;  // digit d of sample j at d*S + j
  std::vector<std::int32_t> levels_;   // C(n / p^d, k / p^d) rem p at d*S + j, for d >= 1
  std::vector<std::int32_t> lowFactor_;  // level-1 factor times (k_0!)^-1, rem p
  std::vector<int> nDigits_;
  int n_ = 0;
};
