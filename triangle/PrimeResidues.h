#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The multiplicative group of the residues mod a prime p, as tables of p
// entries: a primitive root g, the discrete logarithm of each non-zero
// residue to g, its order and its quadratic character. Build once, read from
// any number of threads.
class TPrimeResidues {
 public:
  // p must be a prime, 2 <= p < 2^16; throws std::invalid_argument otherwise.
  explicit TPrimeResidues(std::uint32_t p);

  std::uint32_t Prime() const { return p_; }
  // The smallest primitive root mod p: its powers g^0 ... g^(p-2) are every non-zero residue.
  std::uint32_t PrimitiveRoot() const { return root_; }
  // i with g^i = v (mod p), 0 <= i < p - 1; -1 for v = 0 (mod p).
  int Log(std::uint32_t v) const;
  // The least d >= 1 with v^d = 1 (mod p), a divisor of p - 1; 0 for v = 0 (mod p).
  std::uint32_t Order(std::uint32_t v) const;
  // The divisors of p - 1, increasing: every order there is.
  std::span<const std::uint32_t> Orders() const { return divisors_; }
  // The place of Order(v) in Orders(); -1 for v = 0 (mod p).
  int OrderRank(std::uint32_t v) const;
  // The Legendre symbol (v / p): 1 for a non-zero square, -1 for a non-square, 0 for v = 0 (mod p).
  int Character(std::uint32_t v) const;

 private:
  std::uint32_t p_ = 0;
  std::uint32_t root_ = 0;
  std::vector<std::int32_t> log_;   // entry v: Log(v)
  std::vector<std::uint16_t> rank_;  // entry v: OrderRank(v) (v != 0)
  std::vector<std::uint32_t> divisors_;
};
