#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "triangle/CellCounts.h"

// Cells (n, k), 0 <= k <= n, of a region of rows and positions u = 2k - n,
// counted by the exponent of a small prime p in C(n, k), without visiting
// them: by Kummer that exponent is the number of carries when k and r = n - k
// are added in base p, and the region's bounds are comparisons of n = k + r
// and of u = k - r, so one pass over the base-p digits of k and r together,
// from the lowest, counts them all (a digit programme).
//
// Prefix(N, U) counts the cells with n < N and u < U. Its state after the
// low i digits: the carry of k + r (a Kummer carry), the carry of
// k + (p^D - 1 - r) + 1 = k - r + p^D (u made non-negative), whether the
// low i digits of n are below those of N, whether those of u + p^D are below
// those of U + p^D (16 states), and the carries so far, capped at Cap().
// Each digit costs at most 256 multiply-adds a class; the transitions of
// each pair of digits of N and U + p^D are tabled once.
//
// The counts of a rectangle n in [n0, n1), u in [u0, u1) are four prefixes
// by inclusion and exclusion; a picture's pixels share their corners.
class TRegionDigitCounts {
 public:
  // The primes counted this way (the work of a digit grows with p^2, the
  // table with p^2 pairs of digits).
  static constexpr std::uint32_t kMaxPrime = 7;
  static constexpr int kMaxCap = 64;
  static constexpr std::uint64_t kMaxRow = 1000000000000000000ULL;  // 10^18
  static bool Supports(std::uint32_t p) { return p == 2 || p == 3 || p == 5 || p == 7; }

  // Counts by min(carries, cap) for rows n < lastRow + 1 (at most kMaxRow);
  // throws std::invalid_argument for a prime Supports() refuses, a cap
  // outside 1 ... kMaxCap or a row past kMaxRow.
  TRegionDigitCounts(std::uint32_t p, int cap, std::uint64_t lastRow);

  std::uint32_t Prime() const { return p_; }
  int Cap() const { return cap_; }
  int Classes() const { return cap_ + 1; }
  // Digits a number of the region takes: p^Digits() > lastRow + 1.
  int Digits() const { return digits_; }

  // Adds to out[c] (Classes() entries) the cells with n < N, 2k - n < U and
  // min(carries, Cap()) = c, modulo 2^64 for std::uint64_t (enough for the
  // difference of prefixes whose region holds fewer than 2^64 cells).
  // N at most lastRow + 1; U is clamped to -N ... N + 1, which holds every
  // cell above row N.
  void Prefix(std::uint64_t N, std::int64_t U, std::span<std::uint64_t> out) const;
  void Prefix(std::uint64_t N, std::int64_t U, std::span<TCellCount> out) const;

  // Prefix(N, us[i]) into out[i * Classes() + c] (added), for many U at
  // once: U values close together share their high digits, so the programme
  // runs over the low digits for each, and over the high ones once for
  // each value they take, backwards from the top; the two meet in the
  // states between them. The same counts as one Prefix each.
  void Prefixes(std::uint64_t N, std::span<const std::int64_t> us, std::span<std::uint64_t> out) const;
  void Prefixes(std::uint64_t N, std::span<const std::int64_t> us, std::span<TCellCount> out) const;

  // The cells of rows n0 ... n1-1 at positions u0 ... u1-1 by class into
  // out (Classes() entries, overwritten), exactly.
  void Region(std::uint64_t n0, std::uint64_t n1, std::int64_t u0, std::int64_t u1,
              std::span<TCellCount> out) const;

  // One transition of a pair of digits: Times pairs of digits (of k and r) take state From to To.
  struct TStep {
    std::uint8_t From = 0;
    std::uint8_t To = 0;
    std::uint8_t Times = 0;
  };
 private:
  template <class T>
  void PrefixesOf(std::uint64_t N, std::span<const std::int64_t> us, std::span<T> out) const;
  template <class T>
  void PrefixOf(std::uint64_t N, std::int64_t U, std::span<T> out) const;

  std::uint32_t p_ = 2;
  int cap_ = 1;
  int digits_ = 1;
  std::uint64_t power_ = 2;  // p^digits_
  // The transitions of the digit pair (digit of N, digit of U + p^D), at index nd * p + vd.
  std::vector<std::vector<TStep>> steps_;
};
