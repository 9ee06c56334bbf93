#include "triangle/CellFormula.h"

namespace {

constexpr std::int64_t kSumLimit = std::int64_t{1} << 31;  // sums below it neither wrap nor turn negative

// The byte tables of base mod m: entry i * 256 + b is base^(b 256^i) mod m.
// Residues are below 2^16, so each product of two fits in 32 bits.
std::vector<std::uint32_t> PowerTable(std::int32_t base, std::int32_t modulus) {
  const auto m = static_cast<std::uint32_t>(modulus);
  std::vector<std::uint32_t> table(8 * 256);
  std::uint32_t step = static_cast<std::uint32_t>(base) % m;  // base^(256^i)
  for (std::size_t i = 0; i < 8; ++i) {
    table[i * 256] = 1 % m;
    for (std::size_t b = 1; b < 256; ++b) table[i * 256 + b] = table[i * 256 + b - 1] * step % m;
    step = table[i * 256 + 255] * step % m;
  }
  return table;
}

}  // namespace

std::optional<TCellFormula> TCellFormula::For(std::int32_t K, std::int32_t L, std::int32_t M, std::int32_t modulus,
                                              bool lockOnes) {
  if (modulus < 1) return std::nullopt;
  TCellFormula f;
  f.K_ = K;
  f.L_ = L;
  f.M_ = M;
  f.modulus_ = modulus;
  f.lockOnes_ = lockOnes;
  if (modulus == 1) {
    // x rem 1 = 0 for every 32-bit x (INT_MIN / 1 does not overflow), so every
    // entry after row 0 is 0, whatever the rows above and the coefficients,
    // except a locked edge, which is 1. Row 0 is [1], stored unreduced.
    f.rule_ = TRule::ModulusOne;
    return f;
  }
  if (modulus > TBinomialModulo::kMaxModulus) return std::nullopt;
  const std::int64_t m1 = modulus - 1;
  if (K == 1 && L == 1 && M == 0) {
    // By induction every entry lies in 0 ... m-1 (row 0: 1 <= m-1 as m >= 2), so
    // a[i-1] + a[i] <= 2(m-1) < 2^31 neither wraps nor is negative and its
    // remainder is the residue: the rows are Pascal's rule mod m, C(n, k) mod m.
    // The unlocked edge is (0 + a[0]) rem m = 1 already, so Lock Ones changes nothing.
    f.rule_ = TRule::Binomial;
  } else if (M == 0 && K >= 0 && L >= 0 && (static_cast<std::int64_t>(K) + L) * m1 < kSumLimit) {
    // Entries stay in 0 ... m-1, so K a[i-1] + L a[i] <= (K + L)(m-1) < 2^31 is
    // exact and non-negative and its remainder is the residue. Then
    // C(n-1, k-1) K^(k-1) L^(n-k) K + C(n-1, k) K^k L^(n-1-k) L = C(n, k) K^k L^(n-k)
    // (Pascal's rule), row 0 being C(0, 0) K^0 L^0 = 1 (0^0 = 1: K = 0 or L = 0
    // leave the edges L^n, K^n and zeros inside, as the recurrence does).
    // Lock Ones: the unlocked edge is L a[0] rem m = L^n mod m, which is 1 in
    // every row exactly when L mod m = 1; then locking changes nothing.
    if (lockOnes && L % modulus != 1) return std::nullopt;
    f.rule_ = TRule::Weighted;
    f.powersK_ = PowerTable(K, modulus);
    f.powersL_ = PowerTable(L, modulus);
  } else if (K == 1 && L == 1 && M > 0 && !lockOnes && 2 * m1 + M < kSumLimit) {
    // Entries stay in 0 ... m-1, so a[i-1] + a[i] + M <= 2(m-1) + M < 2^31 is
    // exact and non-negative: the rows are the integer rows T(n, k) = T(n-1, k-1)
    // + T(n-1, k) + M (0 <= k <= n, T = 0 outside the row, T(0, 0) = 1), mod m.
    // T = C(n, k) + M U(n, k) with U(n, k) = C(n+2, k+1) - 1 - C(n, k): U(0, 0) =
    // 2 - 1 - 1 = 0; U is 0 just outside the row (U(n, -1) = 1 - 1 - 0,
    // U(n, n+1) = 1 - 1 - 0); and for 0 <= k <= n, U(n-1, k-1) + U(n-1, k) + 1 =
    // C(n+1, k) + C(n+1, k+1) - 2 - C(n-1, k-1) - C(n-1, k) + 1 = C(n+2, k+1) - 1 - C(n, k)
    // (Pascal's rule twice, which also holds at the edges with C(., -1) = 0).
    // A locked edge would differ (T(n, 0) = 1 + M n), so Lock Ones is refused.
    f.rule_ = TRule::Injected;
  } else {
    return std::nullopt;
  }
  f.binomial_.Build(modulus);
  return f;
}

bool TCellFormula::SetLockOnes(bool lockOnes) {
  if (lockOnes == lockOnes_) return true;
  switch (rule_) {
    case TRule::ModulusOne:
      // Each row after row 0 is 0 but its own (locked) edge, whatever the row
      // above, so the rows from the switch on follow the new flag alone.
    case TRule::Binomial:
      // Locked or not, the edge is 1: the rows are the same under any flags.
      lockOnes_ = lockOnes;
      return true;
    case TRule::Weighted:
      // With L mod m = 1 the edge is 1 either way and the rows are the same;
      // otherwise locking changes the edge and the rows below it.
      if (L_ % modulus_ != 1) return false;
      lockOnes_ = lockOnes;
      return true;
    case TRule::Injected:
      // Only unlocked rows have this form; a locked edge is 1, not 1 + M n mod m.
      return false;
  }
  return false;
}

std::uint32_t TCellFormula::Power(const std::vector<std::uint32_t>& table, std::uint64_t e) const {
  // base^e = prod_i base^(e_i 256^i) over the bytes e_i of e (e < 2^64: 8 bytes).
  const auto m = static_cast<std::uint32_t>(modulus_);
  std::uint32_t result = 1 % m;
  for (std::size_t i = 0; e > 0; ++i, e >>= 8) {
    const std::size_t b = e & 255;
    if (b != 0) result = result * table[i * 256 + b] % m;
  }
  return result;
}

std::int32_t TCellFormula::Weigh(std::uint64_t n, std::uint64_t k, std::int32_t binomial) const {
  if (binomial == 0) return 0;
  const auto m = static_cast<std::uint32_t>(modulus_);
  // Three residues below 2^16: the product of each two fits in 32 bits.
  const std::uint32_t weight = Power(powersK_, k) * Power(powersL_, n - k) % m;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(binomial) * weight % m);
}

std::int32_t TCellFormula::Value(std::uint64_t n, std::uint64_t k) const {
  if (k > n) return 0;
  switch (rule_) {
    case TRule::ModulusOne:
      return n == 0 || (k == 0 && lockOnes_) ? 1 : 0;
    case TRule::Binomial:
      return binomial_.Value(n, k);
    case TRule::Weighted:
      return Weigh(n, k, binomial_.Value(n, k));
    case TRule::Injected: {
      const auto m = static_cast<std::uint64_t>(modulus_);
      const auto c = static_cast<std::uint64_t>(binomial_.Value(n, k));
      const auto c2 = static_cast<std::uint64_t>(binomial_.Value(n + 2, k + 1));
      // c, c2 < m < 2^16: c2 + 2m - 1 - c > 0, and each product below 2^32.
      return static_cast<std::int32_t>((c + static_cast<std::uint64_t>(M_) % m * ((c2 + 2 * m - 1 - c) % m)) % m);
    }
  }
  return 0;
}

void TCellFormula::Row(std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) const {
  switch (rule_) {
    case TRule::ModulusOne:
    case TRule::Injected:
      break;
    case TRule::Binomial:
      binomial_.Row(n, ks, out);
      return;
    case TRule::Weighted:
      binomial_.Row(n, ks, out);
      for (std::size_t j = 0; j < ks.size(); ++j) {
        if (ks[j] <= n) out[j] = Weigh(n, ks[j], out[j]);
      }
      return;
  }
  if (rule_ == TRule::ModulusOne) {
    for (std::size_t j = 0; j < ks.size(); ++j) out[j] = Value(n, ks[j]);
    return;
  }
  // Injected: rows n and n + 2 prepared once each.
  TBinomialModulo::TRowDigits row;
  TBinomialModulo::TRowDigits below;
  binomial_.Prepare(n, row);
  binomial_.Prepare(n + 2, below);
  const auto m = static_cast<std::uint64_t>(modulus_);
  const std::uint64_t M = static_cast<std::uint64_t>(M_) % m;
  for (std::size_t j = 0; j < ks.size(); ++j) {
    const std::uint64_t k = ks[j];
    if (k > n) {
      out[j] = 0;
      continue;
    }
    const auto c = static_cast<std::uint64_t>(binomial_.At(row, k));
    const auto c2 = static_cast<std::uint64_t>(binomial_.At(below, k + 1));
    out[j] = static_cast<std::int32_t>((c + M * ((c2 + 2 * m - 1 - c) % m)) % m);
  }
}
