#include "triangle/PrimePowerResidues.h"

#include <compare>
#include <map>
#include <stdexcept>

namespace {

// The inverse of a unit a mod m (gcd(a, m) = 1), by Euclid.
std::uint32_t InverseMod(std::uint32_t a, std::uint32_t m) {
  std::int64_t r0 = m, r1 = a, s0 = 0, s1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    const std::int64_t r2 = r0 - q * r1;
    r0 = r1;
    r1 = r2;
    const std::int64_t s2 = s0 - q * s1;
    s0 = s1;
    s1 = s2;
  }
  const std::int64_t s = s0 % static_cast<std::int64_t>(m);
  return static_cast<std::uint32_t>(s < 0 ? s + m : s);
}

}  // namespace

TPrimePowerResidues::TPrimePowerResidues(std::uint32_t p, int e) : p_(p), e_(e), modulus_(1), window_(1) {
  if (!IsPrime(p) || e < 1) throw std::invalid_argument("The count needs a prime power p^e, e >= 1");
  for (int i = 0; i < e; ++i) {
    if (static_cast<std::uint64_t>(modulus_) * p > 65536) throw std::invalid_argument("The count needs p^e <= 65536");
    modulus_ *= p;
  }
  window_ = modulus_ / p;
  factorial_.assign(modulus_, 1);
  inverseFactorial_.assign(modulus_, 1);
  for (std::uint32_t x = 1; x < modulus_; ++x) {
    const std::uint64_t factor = x % p == 0 ? 1 : x;
    factorial_[x] = static_cast<std::uint32_t>(factorial_[x - 1] * factor % modulus_);
    inverseFactorial_[x] = InverseMod(factorial_[x], modulus_);
  }
}

std::uint64_t TPrimePowerResidues::Cost(std::uint64_t n) const {
  std::uint64_t digits = 1;
  for (; n >= p_; n /= p_) ++digits;
  // states: window^2 digits of k and r (half of them reachable), 2 borrows,
  // e carry counts, 2 flags; each tries p digits and 2 borrows over the units.
  const std::uint64_t states = static_cast<std::uint64_t>(window_) * 4 * static_cast<std::uint64_t>(e_) * 2;
  return 2 * digits * states * 2 * p_ * modulus_;
}

void TPrimePowerResidues::AddPrefix(std::uint64_t n, std::uint64_t last, std::vector<TCellCount>& units,
                                    bool subtract) const {
  std::vector<std::uint32_t> nd;
  for (std::uint64_t x = n; x > 0; x /= p_) nd.push_back(static_cast<std::uint32_t>(x % p_));
  if (nd.empty()) nd.push_back(0);
  std::vector<std::uint32_t> ld(nd.size(), 0);
  for (std::size_t i = 0; i < ld.size() && last > 0; ++i, last /= p_) ld[i] = static_cast<std::uint32_t>(last % p_);
  // N_t for each position, from n alone.
  std::vector<std::uint32_t> windowOfN(nd.size());
  {
    std::uint64_t x = n;
    for (std::size_t t = 0; t < nd.size(); ++t, x /= p_) windowOfN[t] = static_cast<std::uint32_t>(x % modulus_);
  }
  const bool plusOne = p_ == 2 && e_ >= 3;
  // Key: k's window, r's window, the borrow the current digit must give the
  // one above, the carries so far, and whether k's digits so far equal last's.
  struct TKey {
    std::uint32_t KWindow, RWindow;
    int Borrow, Carries;
    bool Tight;
    // In the order of the members, as std::map needs some order.
    auto operator<=>(const TKey&) const = default;
  };
  using TUnits = std::vector<TCellCount>;
  std::map<TKey, TUnits> states;
  TUnits start(modulus_, 0);
  start[1] = 1;
  // Above the top digit k and r have only zeros, and k <= n gives no borrow out of it.
  states.emplace(TKey{0, 0, 0, 0, true}, std::move(start));
  for (std::size_t t = nd.size(); t-- > 0;) {
    std::map<TKey, TUnits> next;
    for (const auto& [key, counts] : states) {
      const std::uint32_t top = key.Tight ? ld[t] : p_ - 1;
      for (std::uint32_t k = 0; k <= top; ++k) {
        for (int borrowIn = 0; borrowIn <= (t == 0 ? 0 : 1); ++borrowIn) {
          // r's digit: n_t - k_t - borrow in, plus p when this digit borrows from the one above.
          const std::int64_t r = static_cast<std::int64_t>(nd[t]) - k - borrowIn + static_cast<std::int64_t>(p_) * key.Borrow;
          if (r < 0 || r >= static_cast<std::int64_t>(p_)) continue;
          const int carries = key.Carries + key.Borrow;
          if (carries >= e_) continue;  // C(n, k) = 0 mod p^e
          const std::uint32_t kWindow = k + p_ * key.KWindow;  // digits t ... t+e-1 of k
          const std::uint32_t rWindow = static_cast<std::uint32_t>(r) + p_ * key.RWindow;
          std::uint64_t factor = static_cast<std::uint64_t>(factorial_[windowOfN[t]]) * inverseFactorial_[kWindow] %
                                 modulus_ * inverseFactorial_[rWindow] % modulus_;
          if (key.Borrow == 1 && t + 1 >= static_cast<std::size_t>(e_) && !plusOne) factor = (modulus_ - factor) % modulus_;
          const TKey to{kWindow % window_, rWindow % window_, borrowIn, carries, key.Tight && k == top};
          TUnits& out = next[to];
          if (out.empty()) out.assign(modulus_, 0);
          for (std::uint32_t u = 0; u < modulus_; ++u) {
            if (counts[u] != 0) out[static_cast<std::size_t>(u * factor % modulus_)] += counts[u];
          }
        }
      }
    }
    states.swap(next);
  }
  for (const auto& [key, counts] : states) {
    if (key.Borrow != 0) continue;
    for (std::uint32_t u = 0; u < modulus_; ++u) {
      TCellCount& slot = units[static_cast<std::size_t>(key.Carries) * modulus_ + u];
      slot = subtract ? slot - counts[u] : slot + counts[u];
    }
  }
}

void TPrimePowerResidues::AddUnits(const std::vector<TCellCount>& units, std::vector<TCellCount>& byResidue) const {
  std::uint64_t power = 1;  // p^c
  for (int c = 0; c < e_; ++c, power *= p_) {
    for (std::uint32_t u = 0; u < modulus_; ++u) {
      const TCellCount count = units[static_cast<std::size_t>(c) * modulus_ + u];
      if (count != 0) byResidue[static_cast<std::size_t>(power * u % modulus_)] += count;
    }
  }
}

namespace {

TCellCount NonZeroOf(const std::vector<TCellCount>& units) {
  TCellCount nonZero = 0;
  for (const TCellCount c : units) nonZero += c;
  return nonZero;
}

}  // namespace

void TPrimePowerResidues::AddEntries(std::uint64_t n, std::uint64_t first, std::uint64_t last,
                                     std::vector<TCellCount>& byResidue) const {
  if (first > last || last > n) throw std::invalid_argument("entries first ... last of row n: first <= last <= n");
  std::vector<TCellCount> units(static_cast<std::size_t>(e_) * modulus_, 0);
  AddPrefix(n, last, units, false);
  if (first > 0) AddPrefix(n, first - 1, units, true);
  AddUnits(units, byResidue);
  byResidue[0] += static_cast<TCellCount>(last - first + 1) - NonZeroOf(units);
}

std::uint64_t TPrimePowerResidues::RowsCost(std::uint64_t last) const {
  std::uint64_t digits = 1;
  for (std::uint64_t n = last + 1; n >= p_; n /= p_) ++digits;
  // states: window^3 digits of n, k and r, 2 borrows, e carry counts, 2
  // flags; each tries p^2 digits and 2 borrows over the units; twice over.
  const std::uint64_t states = static_cast<std::uint64_t>(window_) * window_ * window_ * 2 * static_cast<std::uint64_t>(e_) * 2;
  return 2 * digits * states * 2 * p_ * p_ * modulus_;
}

// Every entry of rows 0 ... rows-1: AddPrefix's programme with the digit of
// n chosen too, kept below rows' digit while n follows rows from the top.
// Positions above a row's top digit hold zeros in n, k and r, whose factor
// (0!)_p / ((0!)_p (0!)_p) is 1 and which give no carries, so every row is
// counted over the same number of positions, those of rows - 1.
void TPrimePowerResidues::AddRowsBelow(std::uint64_t rows, std::vector<TCellCount>& units, bool subtract) const {
  if (rows == 0) return;
  std::vector<std::uint32_t> bound;  // the digits of rows
  for (std::uint64_t x = rows; x > 0; x /= p_) bound.push_back(static_cast<std::uint32_t>(x % p_));
  const bool plusOne = p_ == 2 && e_ >= 3;
  // Key: n's, k's and r's windows above the current digit, the borrow the
  // current digit must give the one above, the carries so far, and whether
  // n's digits so far equal those of rows.
  struct TKey {
    std::uint32_t NWindow, KWindow, RWindow;
    int Borrow, Carries;
    bool Tight;
    // In the order of the members, as std::map needs some order.
    auto operator<=>(const TKey&) const = default;
  };
  using TUnits = std::vector<TCellCount>;
  std::map<TKey, TUnits> states;
  TUnits start(modulus_, 0);
  start[1] = 1;
  states.emplace(TKey{0, 0, 0, 0, 0, true}, std::move(start));
  for (std::size_t t = bound.size(); t-- > 0;) {
    std::map<TKey, TUnits> next;
    for (const auto& [key, counts] : states) {
      const std::uint32_t topN = key.Tight ? bound[t] : p_ - 1;
      for (std::uint32_t n = 0; n <= topN; ++n) {
        const std::uint32_t nWindow = n + p_ * key.NWindow;  // digits t ... t+e-1 of n
        for (std::uint32_t k = 0; k < p_; ++k) {
          for (int borrowIn = 0; borrowIn <= (t == 0 ? 0 : 1); ++borrowIn) {
            const std::int64_t r = static_cast<std::int64_t>(n) - k - borrowIn + static_cast<std::int64_t>(p_) * key.Borrow;
            if (r < 0 || r >= static_cast<std::int64_t>(p_)) continue;
            const int carries = key.Carries + key.Borrow;
            if (carries >= e_) continue;  // C(n, k) = 0 mod p^e
            const std::uint32_t kWindow = k + p_ * key.KWindow;
            const std::uint32_t rWindow = static_cast<std::uint32_t>(r) + p_ * key.RWindow;
            std::uint64_t factor = static_cast<std::uint64_t>(factorial_[nWindow]) * inverseFactorial_[kWindow] %
                                   modulus_ * inverseFactorial_[rWindow] % modulus_;
            if (key.Borrow == 1 && t + 1 >= static_cast<std::size_t>(e_) && !plusOne) factor = (modulus_ - factor) % modulus_;
            const TKey to{nWindow % window_, kWindow % window_, rWindow % window_, borrowIn, carries,
                          key.Tight && n == topN};
            TUnits& out = next[to];
            if (out.empty()) out.assign(modulus_, 0);
            for (std::uint32_t u = 0; u < modulus_; ++u) {
              if (counts[u] != 0) out[static_cast<std::size_t>(u * factor % modulus_)] += counts[u];
            }
          }
        }
      }
    }
    states.swap(next);
  }
  for (const auto& [key, counts] : states) {
    if (key.Borrow != 0 || key.Tight) continue;  // k > n, or n = rows
    for (std::uint32_t u = 0; u < modulus_; ++u) {
      TCellCount& slot = units[static_cast<std::size_t>(key.Carries) * modulus_ + u];
      slot = subtract ? slot - counts[u] : slot + counts[u];
    }
  }
}

void TPrimePowerResidues::AddRows(std::uint64_t first, std::uint64_t last, std::vector<TCellCount>& byResidue) const {
  if (first > last || last == ~std::uint64_t{0}) throw std::invalid_argument("rows first ... last: first <= last < 2^64 - 1");
  std::vector<TCellCount> units(static_cast<std::size_t>(e_) * modulus_, 0);
  AddRowsBelow(last + 1, units, false);
  AddRowsBelow(first, units, true);
  AddUnits(units, byResidue);
  const auto triangle = [](std::uint64_t rows) {
    return static_cast<TCellCount>(rows) * (static_cast<TCellCount>(rows) + 1) / 2;
  };
  byResidue[0] += triangle(last + 1) - triangle(first) - NonZeroOf(units);
}
