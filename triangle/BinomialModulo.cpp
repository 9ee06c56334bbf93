#include "triangle/BinomialModulo.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace {

// 128-bit products (a g++ extension; __extension__ keeps -Wpedantic quiet).
__extension__ typedef unsigned __int128 TUint128;

// x mod d for any 32-bit x and 1 <= d < 2^16, with magic = floor((2^64 - 1) / d) + 1
// (ceil(2^64 / d), and 0 for d = 1): Lemire, Kaser and Kurz, "Faster remainder by
// direct computation" (2019), Theorem 1: with c = ceil(2^F / d) and F >= N + log2(d),
// x mod d = floor(((c x) mod 2^F) d / 2^F) for every N-bit x. Here F = 64 >= 32 + 16.
// (d = 1: c = 0 gives 0.)
constexpr std::uint64_t ModMagic(std::uint32_t d) { return ~std::uint64_t{0} / d + 1; }
inline std::uint32_t FastMod(std::uint32_t x, std::uint64_t magic, std::uint32_t d) {
  const std::uint64_t low = magic * x;
  return static_cast<std::uint32_t>((static_cast<TUint128>(low) * d) >> 64);
}

// x / p for x < 2^63 and 2 <= p < 2^16, as mulhi(x, magic) >> s with
// s = ceil(log2 p) - 1 and magic = floor(2^(64+s) / p) + 1. magic < 2^64: 2^s < p
// unless p is a power of 2, and then floor(2^(64+s)/p) = 2^63; otherwise 2^s <= p - 1,
// so 2^(64+s)/p <= 2^64 (1 - 1/p) < 2^64 - 1. Exact: magic = 2^(64+s)/p + e with
// 0 < e <= 1, so x magic / 2^(64+s) = x/p + d with 0 < d < 2^63 / 2^(64+s) = 2^-(s+1)
// <= 1/p (2^(s+1) >= p); adding less than 1/p to x/p cannot reach the next integer,
// which is at least 1/p above it.
struct TDivider {
  std::uint64_t Magic;
  int Shift;
};
TDivider DividerFor(std::uint32_t p) {
  const int s = std::bit_width(p - 1) - 1;  // ceil(log2 p) - 1
  const auto magic = static_cast<std::uint64_t>((static_cast<TUint128>(1) << (64 + s)) / p + 1);
  return {magic, s};
}
inline std::uint64_t Divide(std::uint64_t x, std::uint64_t magic, int shift) {
  return static_cast<std::uint64_t>((static_cast<TUint128>(x) * magic) >> 64) >> shift;
}

// a^-1 mod m for a prime to m (extended Euclid; |coefficients| stay below m).
std::uint32_t InverseMod(std::uint32_t a, std::uint32_t m) {
  std::int64_t r0 = m, r1 = a % m, s0 = 0, s1 = 1;
  while (r1 != 0) {
    const std::int64_t t = r0 / r1;
    r0 -= t * r1;
    std::swap(r0, r1);
    s0 -= t * s1;
    std::swap(s0, s1);
  }
  // r0 = gcd = 1 and s0 a = 1 (mod m).
  return static_cast<std::uint32_t>(((s0 % m) + m) % m);
}

}  // namespace

void TBinomialModulo::Build(std::int32_t modulus) {
  if (modulus < 1 || modulus > kMaxModulus) {
    throw std::invalid_argument("Modulus " + std::to_string(modulus) + " is outside 1 ... " +
                                std::to_string(kMaxModulus));
  }
  modulus_ = modulus;
  const auto m = static_cast<std::uint32_t>(modulus);
  modulusMagic_ = ModMagic(m);
  partCount_ = 0;
  std::size_t tableSize = 0;
  std::uint32_t rest = m;
  for (std::uint32_t p = 2; rest > 1; ++p) {
    if (p * p > rest) p = rest;  // what is left is a prime
    if (rest % p != 0) continue;
    TPart& part = parts_[static_cast<std::size_t>(partCount_++)];
    part = TPart{};
    part.P = p;
    part.PowerQ = 1;
    while (rest % p == 0) {
      rest /= p;
      part.PowerQ *= p;
      ++part.Q;
    }
    part.MinusSign = !(p == 2 && part.Q >= 3);
    const TDivider divider = DividerFor(p);
    part.DivMagic = divider.Magic;
    part.DivShift = divider.Shift;
    part.ModMagic = ModMagic(part.PowerQ);
    part.Power[0] = 1 % part.PowerQ;
    for (int e = 1; e < part.Q; ++e) part.Power[static_cast<std::size_t>(e)] = part.Power[static_cast<std::size_t>(e) - 1] * p;
    // Crt = (m / p^q) ((m / p^q)^-1 mod p^q) mod m: 1 mod p^q and 0 mod every other part,
    // so sum_i v_i Crt_i = v_i (mod p_i^q_i) for every i, the one residue mod m (CRT).
    const std::uint32_t other = m / part.PowerQ;
    part.Crt = static_cast<std::uint32_t>(static_cast<std::uint64_t>(other) * InverseMod(other % part.PowerQ, part.PowerQ) % m);
    part.CrtModMagic = modulusMagic_;
    part.Offset = tableSize;
    tableSize += part.PowerQ;
  }
  factorial_.resize(tableSize);
  inverse_.resize(tableSize);
  for (int i = 0; i < partCount_; ++i) {
    const TPart& part = parts_[static_cast<std::size_t>(i)];
    std::uint16_t* f = factorial_.data() + part.Offset;
    std::uint16_t* inv = inverse_.data() + part.Offset;
    const std::uint32_t pq = part.PowerQ;
    // (x!)_p: the product of 1 ... x without the multiples of p; a unit mod p^q.
    f[0] = static_cast<std::uint16_t>(1 % pq);
    for (std::uint32_t x = 1; x < pq; ++x) {
      f[x] = static_cast<std::uint16_t>(x % part.P == 0 ? f[x - 1] : f[x - 1] * x % pq);
    }
    inv[pq - 1] = static_cast<std::uint16_t>(InverseMod(f[pq - 1], pq));
    for (std::uint32_t x = pq - 1; x > 0; --x) {
      inv[x - 1] = static_cast<std::uint16_t>(x % part.P == 0 ? inv[x] : inv[x] * x % pq);
    }
  }
}

std::uint32_t TBinomialModulo::NumeratorProduct(const TPart& part, std::uint64_t n, const std::uint16_t* digits,
                                                int count) const {
  const std::uint16_t* f = factorial_.data() + part.Offset;
  const std::uint32_t pq = part.PowerQ;
  std::uint32_t product = 1;
  if (part.P == 2) {
    // N_j = floor(n / 2^j) mod 2^q. Products are taken mod 2^32 (unsigned
    // wrapping), which 2^q divides, and reduced at the end.
    const std::uint64_t mask = pq - 1;
    for (int j = 0; j < count; ++j) product *= f[(n >> j) & mask];
    return product & static_cast<std::uint32_t>(mask);
  }
  // Window N_j = floor(n / p^j) mod p^q = sum_{i<q} n_{j+i} p^i, top down:
  // N_j = N_{j+1} p + n_j - n_{j+q} p^q (the digit shifted out at the top);
  // N_{j+1} p + n_j < p^{q+1} <= 2^32.
  std::uint32_t window = 0;
  for (int j = count - 1; j >= 0; --j) {
    const std::uint32_t out = j + part.Q < count ? digits[j + part.Q] : 0;
    window = window * part.P + digits[j] - out * pq;
    product = FastMod(product * f[window], part.ModMagic, pq);
  }
  return product % pq;  // pq = 1 cannot occur, but keeps the value below pq
}

void TBinomialModulo::Prepare(std::uint64_t n, TRowDigits& row) const {
  row.N = n;
  row.Popcount = std::popcount(n);
  row.Prepared = true;
  for (int i = 0; i < partCount_; ++i) {
    const TPart& part = parts_[static_cast<std::size_t>(i)];
    std::uint16_t* digits = row.Digits[static_cast<std::size_t>(i)].data();
    int count = 0;
    if (part.P == 2) {
      count = std::bit_width(n);
    } else {
      for (std::uint64_t x = n; x > 0; ++count) {
        const std::uint64_t quotient = Divide(x, part.DivMagic, part.DivShift);
        digits[count] = static_cast<std::uint16_t>(x - quotient * part.P);
        x = quotient;
      }
    }
    row.Count[static_cast<std::size_t>(i)] = count;
    row.NumeratorProduct[static_cast<std::size_t>(i)] = NumeratorProduct(part, n, digits, count);
  }
}

// kUnit: C(n, k) / 2^{e_0} mod 2^q, whatever e_0 (no early 0, no power of 2 at the end).
template <bool kUnit>
std::uint32_t TBinomialModulo::PowerOfTwoPart(const TPart& part, const TRowDigits& row, int i, std::uint64_t k) const {
  const std::uint64_t n = row.N;
  const std::uint64_t r = n - k;
  // Kummer in base 2: every carry of k + r turns two 1 bits into one, so the
  // carries number s(k) + s(r) - s(n), s counting the bits set.
  const int e0 = std::popcount(k) + std::popcount(r) - row.Popcount;
  if (!kUnit && e0 >= part.Q) return 0;
  if (part.Q == 1) return 1;  // C(n, k) odd, or its unit part mod 2
  const std::uint16_t* inv = inverse_.data() + part.Offset;
  const std::uint64_t mask = part.PowerQ - 1;
  // Mod 2^q, done mod 2^32 (unsigned wrapping; 2^q divides 2^32) and masked once.
  const int count = std::bit_width(n);
  std::uint32_t product = row.Prepared ? row.NumeratorProduct[static_cast<std::size_t>(i)] : NumeratorProduct(part, n, nullptr, count);
  for (int j = 0; j < count; ++j) product *= static_cast<std::uint32_t>(inv[(k >> j) & mask]) * inv[(r >> j) & mask];
  product &= static_cast<std::uint32_t>(mask);
  if (part.Q == 2) {
    // n ^ k ^ r has bit j set where a carry comes into position j, that is
    // out of position j - 1; carries out of positions >= q - 1 are bits >= q.
    const int high = std::popcount((n ^ k ^ r) >> part.Q);
    if (high & 1) product = (part.PowerQ - product) & static_cast<std::uint32_t>(mask);
  }
  if constexpr (kUnit) return product;
  return (product << e0) & static_cast<std::uint32_t>(mask);
}

std::uint32_t TBinomialModulo::PartValue(int i, const TRowDigits& row, std::uint64_t k) const {
  const TPart& part = parts_[static_cast<std::size_t>(i)];
  if (part.P == 2) return PowerOfTwoPart(part, row, i, k);
  return row.Prepared ? OddPart<true>(part, row, i, k) : OddPart<false>(part, row, i, k);
}

// kPrepared: the digits of n and their product are in row; otherwise the digits
// of n are found here alongside those of k (two independent chains of divisions),
// and the product only for a part that is not 0. kUnit: the unit part
// C(n, k) / p^{e_0} mod p^q whatever e_0 (no early 0, no power of p at the end).
template <bool kPrepared, bool kUnit>
std::uint32_t TBinomialModulo::OddPart(const TPart& part, const TRowDigits& row, int i, std::uint64_t k) const {
  const std::uint32_t p = part.P;
  const int q = part.Q;
  std::array<std::uint16_t, kMaxDigits> ownDigits;
  const std::uint16_t* nDigits = kPrepared ? row.Digits[static_cast<std::size_t>(i)].data() : ownDigits.data();
  // Digits of k and of r = n - k, with room above for the windows.
  std::array<std::uint16_t, kMaxDigits + 16> kd;
  std::array<std::uint16_t, kMaxDigits + 16> rd;
  // Subtracting k from n digit by digit: r_j = n_j - k_j - b_j + p b_{j+1}, i.e.
  // k_j + r_j + b_j = n_j + p b_{j+1}: the borrows of n - k are the carries of
  // k + r (carry into position j = b_j), so e_0 = the borrows (Kummer).
  int borrows = 0;
  int high = 0;  // borrows out of positions >= q - 1
  std::int32_t borrow = 0;
  std::uint64_t x = k;
  std::uint64_t y = row.N;
  int count = kPrepared ? row.Count[static_cast<std::size_t>(i)] : kMaxDigits;
  int j = 0;
  for (; j < count; ++j) {
    std::int32_t nj;
    if constexpr (kPrepared) {
      nj = nDigits[j];
    } else {
      if (y == 0) break;
      const std::uint64_t yQuotient = Divide(y, part.DivMagic, part.DivShift);
      nj = static_cast<std::int32_t>(y - yQuotient * p);
      ownDigits[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(nj);
      y = yQuotient;
    }
    const std::uint64_t quotient = Divide(x, part.DivMagic, part.DivShift);
    const auto kj = static_cast<std::int32_t>(x - quotient * p);
    x = quotient;
    std::int32_t d = nj - kj - borrow;
    borrow = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) >> 31);
    d += borrow * static_cast<std::int32_t>(p);
    kd[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(kj);
    rd[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(d);
    borrows += borrow;
    high += j >= q - 1 ? borrow : 0;
    if (!kUnit && borrows >= q) return 0;  // p^q divides C(n, k)
  }
  count = j;
  // k <= n, so k has no digit past n's top one and the last borrow is 0.
  for (j = count; j < count + q; ++j) kd[static_cast<std::size_t>(j)] = rd[static_cast<std::size_t>(j)] = 0;
  const std::uint16_t* inv = inverse_.data() + part.Offset;
  const std::uint32_t pq = part.PowerQ;
  std::uint32_t product = kPrepared ? row.NumeratorProduct[static_cast<std::size_t>(i)] : NumeratorProduct(part, row.N, nDigits, count);
  std::uint32_t mWindow = 0;
  std::uint32_t rWindow = 0;
  for (j = count - 1; j >= 0; --j) {
    // The windows M_j, R_j as N_j in NumeratorProduct; each factor below p^q < 2^16,
    // so every product of two is below 2^32.
    mWindow = mWindow * p + kd[static_cast<std::size_t>(j)] - kd[static_cast<std::size_t>(j + q)] * pq;
    rWindow = rWindow * p + rd[static_cast<std::size_t>(j)] - rd[static_cast<std::size_t>(j + q)] * pq;
    const std::uint32_t denominator = FastMod(static_cast<std::uint32_t>(inv[mWindow]) * inv[rWindow], part.ModMagic, pq);
    product = FastMod(product * denominator, part.ModMagic, pq);
  }
  if (part.MinusSign && (high & 1)) product = pq - product;  // product is a unit, so not 0
  if constexpr (kUnit) return product;
  return FastMod(product * part.Power[static_cast<std::size_t>(borrows)], part.ModMagic, pq);
}

std::int32_t TBinomialModulo::At(const TRowDigits& row, std::uint64_t k) const {
  if (k > row.N || partCount_ == 0) return 0;
  if (partCount_ == 1) return static_cast<std::int32_t>(PartValue(0, row, k));
  // Each v_i Crt_i < 2^16 * 2^16; the sum of at most 6 reduced terms < 6 m < 2^32.
  const auto m = static_cast<std::uint32_t>(modulus_);
  std::uint32_t sum = 0;
  for (int i = 0; i < partCount_; ++i) {
    const std::uint32_t v = PartValue(i, row, k);
    if (v != 0) sum += FastMod(v * parts_[static_cast<std::size_t>(i)].Crt, modulusMagic_, m);
  }
  return static_cast<std::int32_t>(FastMod(sum, modulusMagic_, m));
}

std::int32_t TBinomialModulo::Value(std::uint64_t n, std::uint64_t k) const {
  if (k > n || partCount_ == 0) return 0;
  // The digits of n are found part by part alongside those of k, and the
  // products over them only for a part that is not 0.
  TRowDigits row;
  row.N = n;
  row.Popcount = std::popcount(n);
  row.Prepared = false;
  return At(row, k);
}

void TBinomialModulo::Row(std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) const {
  TRowDigits row;
  Prepare(n, row);
  for (std::size_t j = 0; j < ks.size(); ++j) out[j] = At(row, ks[j]);
}

std::uint32_t TBinomialModulo::UnitPart(std::uint64_t n, std::uint64_t k) const {
  if (partCount_ != 1) {
    throw std::invalid_argument("the unit part of C(n, k) is taken under a prime power, not " + std::to_string(modulus_));
  }
  if (k > n) throw std::invalid_argument("the unit part of C(n, k) needs k <= n");
  TRowDigits row;
  row.N = n;
  row.Popcount = std::popcount(n);
  row.Prepared = false;
  const TPart& part = parts_[0];
  if (part.P == 2) return PowerOfTwoPart<true>(part, row, 0, k);
  return OddPart<false, true>(part, row, 0, k);
}
