#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// C(n, k) mod m for any modulus 1 <= m <= kMaxModulus, straight from n and k,
// for 0 <= n, k < 2^63 (0 when k > n), so any cell down to row 10^18 and far
// beyond costs a few dozen operations.
//
// m is split into prime powers p^q. Each part is worked out by Granville's
// extension of Lucas' theorem (for q = 1 it is Lucas' theorem):
//  - e_0, the number of carries when k and r = n - k are added in base p, is
//    the exponent of p in C(n, k) (Kummer); if e_0 >= q the part is 0. The
//    carries are counted first and the work stops as soon as there are q.
//  - otherwise C(n, k) = p^{e_0} (+-1)^{e_{q-1}} prod_j (N_j!)_p / ((M_j!)_p (R_j!)_p)
//    (mod p^q), where (x!)_p is the product of the integers 1 ... x prime to
//    p, N_j = floor(n / p^j) mod p^q and M_j, R_j the same for k and r, the
//    product over every j with floor(n / p^j) > 0, e_{q-1} the number of
//    carries out of digit positions q-1 and up (positions counted from 0),
//    and +-1 is -1 except for p = 2 with q >= 3, where it is +1.
// The parts are joined by the Chinese remainder theorem.
//
// Build allocates the tables (about 2 m entries); every query is const,
// allocates nothing and touches no shared state, so many threads may query
// one built object at once.
class TBinomialModulo {
 public:
  // Every residue and table entry is below 2^16, so a product of two fits in
  // 32 bits and a product of three in 48.
  static constexpr std::int32_t kMaxModulus = 65535;
  // Digits of n in base p are found with a 64-bit multiply that is exact
  // below 2^63 (see DivideByPrime in the .cpp).
  static constexpr std::uint64_t kMaxRow = (std::uint64_t{1} << 63) - 1;
  // 2 * 3 * 5 * 7 * 11 * 13 = 30030 <= kMaxModulus < 30030 * 17.
  static constexpr int kMaxParts = 6;
  // Base-p digits of a number below 2^63: at most 63 (p = 2).
  static constexpr int kMaxDigits = 64;

  // The work a row's queries share: the base-p digits of n for each prime
  // power part and the product of the (N_j!)_p. Fixed size, no allocation;
  // fill it with Prepare.
  struct TRowDigits {
    std::uint64_t N = 0;
    std::array<int, kMaxParts> Count{};                // base-p digits of n (bits for p = 2)
    std::array<std::uint32_t, kMaxParts> NumeratorProduct{};  // prod_j (N_j!)_p mod p^q
    int Popcount = 0;                                  // bits set in n
    bool Prepared = false;                             // Count ... Digits are filled in
    std::array<std::array<std::uint16_t, kMaxDigits>, kMaxParts> Digits;  // digit j of n in base p (odd p)
  };

  // Sets up for the modulus m (1 <= m <= kMaxModulus); throws std::invalid_argument otherwise.
  void Build(std::int32_t modulus);
  std::int32_t Modulus() const { return modulus_; }

  // C(n, k) mod m for 0 <= n, k <= kMaxRow; 0 when k > n. (m = 1: always 0.)
  std::int32_t Value(std::uint64_t n, std::uint64_t k) const;

  // Values at the entries ks of row n: out[j] = Value(n, ks[j]) for j < ks.size()
  // (out holds at least as many). The digits of n are found once for the row.
  void Row(std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) const;

  // For callers that keep a row's shared work themselves (e.g. two rows at once).
  void Prepare(std::uint64_t n, TRowDigits& row) const;
  std::int32_t At(const TRowDigits& row, std::uint64_t k) const;

  // For a prime power modulus p^q (one part): the unit part of C(n, k),
  // C(n, k) / p^{e_0} mod p^q, a unit, by the same product without the early
  // stop at e_0 >= q (Granville's congruence holds for every e_0); for
  // 0 <= k <= n <= kMaxRow. With q = 1 it is the last non-zero base-p digit
  // of C(n, k). Throws std::invalid_argument for a modulus of two primes or
  // 1, or k > n.
  std::uint32_t UnitPart(std::uint64_t n, std::uint64_t k) const;

 private:
  struct TPart {
    std::uint32_t P = 0;
    int Q = 0;
    std::uint32_t PowerQ = 0;  // p^q
    bool MinusSign = false;    // +-1 is -1
    std::uint64_t DivMagic = 0;  // x / p = mulhi(x, DivMagic) >> DivShift for x < 2^63
    int DivShift = 0;
    std::uint64_t ModMagic = 0;  // x mod p^q for 32-bit x, see FastMod
    std::uint64_t CrtModMagic = 0;
    std::uint32_t Crt = 0;     // = 1 (mod p^q), = 0 (mod m / p^q), below m
    std::array<std::uint32_t, 16> Power{};  // p^e mod p^q for e < q (q <= 15)
    std::size_t Offset = 0;    // of the part's tables in factorial_ and inverse_
  };

  std::uint32_t PartValue(int i, const TRowDigits& row, std::uint64_t k) const;
  template <bool kPrepared, bool kUnit = false>
  std::uint32_t OddPart(const TPart& part, const TRowDigits& row, int i, std::uint64_t k) const;
  std::uint32_t NumeratorProduct(const TPart& part, std::uint64_t n, const std::uint16_t* digits, int count) const;
  template <bool kUnit = false>
  std::uint32_t PowerOfTwoPart(const TPart& part, const TRowDigits& row, int i, std::uint64_t k) const;

  std::int32_t modulus_ = 0;
  std::uint64_t modulusMagic_ = 0;
  int partCount_ = 0;
  std::array<TPart, kMaxParts> parts_{};
  std::vector<std::uint16_t> factorial_;  // (x!)_p mod p^q for x < p^q, each part in turn
  std::vector<std::uint16_t> inverse_;    // its inverse mod p^q
};
