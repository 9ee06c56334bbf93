#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "triangle/BinomialModulo.h"

// Entries of the row recurrence (TRowRecurrence: row 0 is [1] unreduced, entry i
// of row n is (K a[i-1] + L a[i] + M) with 32-bit wrapping, then the truncating
// remainder by the modulus; Lock Ones sets entry 0 of every row after row 0 to
// 1) read straight from n and k, for the rules where a closed form is proved to
// give exactly what the recurrence computes, signs, wrapping and row 0 included:
//  - modulus 1, any K, L, M: row 0 is [1]; later rows are 0 but a locked edge (1);
//  - K = L = 1, M = 0, modulus >= 2, with or without Lock Ones: C(n, k) mod m;
//  - M = 0, K, L >= 0, (K + L)(m - 1) < 2^31: C(n, k) K^k L^(n-k) mod m, without
//    Lock Ones, or with it when L mod m = 1;
//  - K = L = 1, 0 < M, 2(m - 1) + M < 2^31, no Lock Ones:
//    C(n, k) + M (C(n+2, k+1) - 1 - C(n, k)) mod m.
// Everything else (negative coefficients, sums that may wrap, other M, Lock
// Ones that changes the edge, moduli above TBinomialModulo::kMaxModulus) is
// left to the row loop: For returns nothing.
//
// For allocates; Value and Row are const, allocate nothing and may be called
// from many threads at once on one object.
class TCellFormula {
 public:
  enum class TRule {
    ModulusOne,  // every remainder is 0
    Binomial,    // C(n, k) mod m
    Weighted,    // C(n, k) K^k L^(n-k) mod m
    Injected,    // C(n, k) + M (C(n+2, k+1) - 1 - C(n, k)) mod m
  };

  // The Injected rule reads row n + 2.
  static constexpr std::uint64_t kMaxRow = TBinomialModulo::kMaxRow - 2;

  // The closed form of the rule, or nothing when the rule has none here.
  static std::optional<TCellFormula> For(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                                         bool lockOnes);

  TRule Rule() const { return rule_; }
  bool LockOnes() const { return lockOnes_; }

  // Entry k of row n, as the row recurrence gives it, for 0 <= n <= kMaxRow and
  // any k (0 past the row).
  std::int32_t Value(std::uint64_t n, std::uint64_t k) const;
  // out[j] = Value(n, ks[j]) for j < ks.size(), sharing the row's work.
  void Row(std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) const;

  // Lock Ones switched between two rows of a drawing: true, and the formula
  // now gives the rows with the new flag, when every row from the switch on is
  // still given by it (For with the new flag would accept the rule, and the rows
  // above do not matter or are the same either way); false, and nothing
  // changes, when the caller has to go back to the row loop.
  bool SetLockOnes(bool lockOnes);

 private:
  TCellFormula() = default;
  // base^e mod m from the byte tables of `table`.
  std::uint32_t Power(const std::vector<std::uint32_t>& table, std::uint64_t e) const;
  std::int32_t Weigh(std::uint64_t n, std::uint64_t k, std::int32_t binomial) const;

  TRule rule_ = TRule::ModulusOne;
  std::int32_t K_ = 0, L_ = 0, M_ = 0, modulus_ = 1;
  bool lockOnes_ = false;
  TBinomialModulo binomial_;
  // Weighted: K^(b 256^i) and L^(b 256^i) mod m at i * 256 + b, i < 8, b < 256.
  std::vector<std::uint32_t> powersK_;
  std::vector<std::uint32_t> powersL_;
};
