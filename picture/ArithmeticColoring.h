#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture/PictureRecipe.h"
#include "triangle/BinomialModulo.h"
#include "triangle/PrimeResidues.h"

// The colourings that show the arithmetic of the entries, beside
// divisibility, residue and valuation. Each is exact wherever the value is:
//  - DiscreteLog, Order, Character: functions of the residue mod a prime m,
//    so exact for every rule at every depth its values reach; m must be prime.
//  - LastDigit: the last non-zero base-p digit of the entry, for m = p^e. For
//    the binomials it is C(n, k) / p^v mod p with v Kummer's carries, read
//    from n and k at any depth (Granville with q = 1), also where the residue
//    is 0; for other rules it is read from the residue r: the last non-zero
//    digit of r, and colour 0 for r = 0 (the entry's digit is not in r).
//  - UnitPart: C(n, k) / p^v mod p^e for m = p^e, the binomials only (a
//    residue mod p^e does not hold the unit part of a multiple of p).
// Colour counts: p for the log (p - 1 logs and zero), 1 + the number of
// divisors of p - 1 for the order, 3 for the character, p for the digit and
// p^e for the unit part (colour u for the unit u; multiples of p take none).
// Every count is at most m, so the recipe's table of m colours serves.

// DiscreteLog ... UnitPart.
bool IsArithmeticColoring(TColoring coloring);
// The colouring's name as the location's and the renderer's mode: "log",
// "order", "character", "digit", "unit"; empty for the others.
std::string_view ArithmeticColoringName(TColoring coloring);
// The colouring a name above gives; nothing for any other text.
std::optional<TColoring> ArithmeticColoringNamed(std::string_view name);
// Why the rule cannot be coloured so, a message naming the modulus (or the
// rule); empty when it can (and for colourings other than these).
std::string ArithmeticColoringRefusal(TColoring coloring, const TRowRule& rule, bool lockOnes);
// The colours the colouring takes under modulus m (one it accepts).
std::size_t ArithmeticColorCount(TColoring coloring, std::int32_t modulus);

// The colour index of a cell under one of these colourings: built once for
// the recipe, then read from any number of threads.
class TArithmeticColors {
 public:
  // Throws std::invalid_argument with ArithmeticColoringRefusal's message
  // for a recipe that cannot be coloured so.
  explicit TArithmeticColors(const TPictureRecipe& recipe);

  // The colour index of value v at cell (n, k), k <= n; -1 for a value no
  // colour takes (outside 0 ... m - 1, as the other colourings).
  int Index(std::uint64_t n, std::uint64_t k, std::int32_t v) const;
  std::size_t Colors() const { return colors_; }

 private:
  TColoring coloring_;
  std::int32_t modulus_ = 0;
  std::uint32_t prime_ = 0;  // the prime of m
  bool binomial_ = false;
  std::size_t colors_ = 0;
  std::optional<TPrimeResidues> residues_;  // prime m
  TBinomialModulo unit_;                    // modulus p for the digit, m for the unit part
};
