#pragma once

#include <cstdint>
#include <vector>

#include "triangle/CellCounts.h"

// ---- How many entries of a row hold each residue mod p^e, by digits ----
// Granville's theorem: with c the number of carries adding k and r = n - k in
// base p, C(n, k) = 0 mod p^e when c >= e, and otherwise
//   C(n, k) = p^c * (+-1)^c' * prod_j (N_j!)_p / ((K_j!)_p (R_j!)_p)  (mod p^e),
// j over the digit positions of n, N_j = floor(n / p^j) mod p^e (a window of
// e digits) and likewise K_j, R_j; (x!)_p the product of the numbers up to x
// prime to p; c' the carries at positions e-1 and up; -1 but for p = 2 with
// e >= 3, where it is +1. A programme over the digits of k from the top keeps
// the e-1 digits of k and of r above the current one, the borrow the digit
// must give the one above, the carries so far and whether k still follows
// the bound, each with the counts of its unit products mod p^e. The tables of
// one prime power are made once by the constructor; the counts are const and
// may be asked from many threads at once.
class TPrimePowerResidues {
 public:
  // p a prime, p^e at most 65536.
  TPrimePowerResidues(std::uint32_t p, int e);

  std::uint32_t Prime() const { return p_; }
  int Exponent() const { return e_; }
  std::uint32_t Modulus() const { return modulus_; }

  // Adds to byResidue (Modulus() entries) the entries first ... last (first <=
  // last <= n) of row n by residue: entry r counts the k with C(n, k) = r (mod p^e).
  void AddEntries(std::uint64_t n, std::uint64_t first, std::uint64_t last, std::vector<TCellCount>& byResidue) const;
  // About how many multiply-adds AddEntries takes for row n (at most; the
  // states reached are fewer): grows as p^(3e-1), so it is small for small
  // prime powers and out of reach for 2^10 and the like.
  std::uint64_t Cost(std::uint64_t n) const;

  // Adds to byResidue (Modulus() entries) every entry of rows first ... last
  // (first <= last) by residue, in one programme over the digits of n and k
  // together: rows 0 ... last less rows 0 ... first-1, at any depth. (Blocks
  // of p^j rows are not C(a, b) times the top block mod p^e: the windows
  // N_t, K_t, R_t of the positions t just below j take digits from both
  // sides of position j, so the digit of n, like those of k and r, is a
  // choice of the programme, with its own window of e-1 digits above.)
  void AddRows(std::uint64_t first, std::uint64_t last, std::vector<TCellCount>& byResidue) const;
  // About how many multiply-adds AddRows takes (at most): grows as p^(4e-1),
  // small for 4, 8, 9, 25, 27, 49 and out of reach for 2^10 and the like.
  std::uint64_t RowsCost(std::uint64_t last) const;

 private:
  // Adds (or takes away) the counts of entries 0 ... last of row n, by unit
  // part and carries: units[c * modulus_ + u].
  void AddPrefix(std::uint64_t n, std::uint64_t last, std::vector<TCellCount>& units, bool subtract) const;
  // The same for every entry of rows 0 ... rows-1.
  void AddRowsBelow(std::uint64_t rows, std::vector<TCellCount>& units, bool subtract) const;
  // units (by carries, then unit part) into byResidue.
  void AddUnits(const std::vector<TCellCount>& units, std::vector<TCellCount>& byResidue) const;

  std::uint32_t p_;
  int e_;
  std::uint32_t modulus_;
  std::uint32_t window_;  // p^(e-1): the digits kept above the current one
  std::vector<std::uint32_t> factorial_;         // (x!)_p mod p^e, x < p^e
  std::vector<std::uint32_t> inverseFactorial_;  // its inverse mod p^e
};
