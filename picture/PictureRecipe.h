#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "triangle/Limits.h"
#include "triangle/RowDriver.h"

// How the cells of a picture take their colours.
enum class TColoring {
  Divisibility,  // the window's "divisible only": value 0 colour 0, others colour 1
  Residue,       // the window's "remainder": value i colour i
  Valuation,     // the exponent e of a prime p of the modulus in the value: colour e
  // The arithmetic of the entries (picture/ArithmeticColoring.h: what each
  // needs of the modulus and the rule, and the colours it takes).
  DiscreteLog,   // prime m: value 0 colour 0, g^i colour i + 1 (g the least primitive root)
  Order,         // prime m: value 0 colour 0, a value of order d colour 1 + the place of d among the divisors of m - 1
  Character,     // prime m: value 0 colour 0, squares colour 1, non-squares colour 2
  LastDigit,     // m = p^e: the last non-zero base-p digit of the entry: colour 1 ... p - 1
  UnitPart,      // m = p^e, binomials: C(n, k) / p^v mod p^e: colour of that unit
};

// Everything a picture is made from besides where it looks: the rule, Lock
// Ones, the colouring and the colour table. The window's drawings, the
// renderer's jobs, the explorer's settings and the location text all hold it.
struct TPictureRecipe {
  TRowRule Rule{kDefaultK, kDefaultL, kDefaultM, kDefaultModulus};
  bool LockOnes = false;
  TColoring Coloring = TColoring::Divisibility;
  // With TColoring::Valuation: the prime, a factor of Rule.Modulus; kNoPrime otherwise.
  std::uint32_t Prime = kNoPrime;
  // Where the colour table comes from: the palette of the window's Nth
  // "Draw It", and whether colour 0 is black. Colors below may differ from
  // it (colours the user gave); the location text carries these two only.
  std::int64_t Drawing = 1;
  bool BlackZero = true;
  std::vector<TColor> Colors;  // entry i: the colour of value (or exponent) i
  // Colour indices drawn as the background, as if no colour took them (the
  // legend's hidden residues or exponents): increasing, no two alike.
  std::vector<std::uint32_t> Hidden;
  // A named palette (palette/NamedPalettes.h) the table is made from instead
  // of the Nth drawing's random colours; empty for those (and for "random").
  // The location text carries it as palette=NAME.
  std::string Palette;
  // The user's own colours (a palette file, an edited swatch): Colors is the
  // table itself, and the location text carries it as colors=RRGGBB,....
  bool OwnColors = false;

  static constexpr std::uint32_t kNoPrime = 0;
  static constexpr std::int64_t kMaxDrawing = 1000000000;

  // The colour mode of the window's row painting; Divisibility for valuation.
  TColorMode Mode() const {
    return Coloring == TColoring::Residue ? TColorMode::Remainder : TColorMode::DivisibleOnly;
  }
  // Divisibility or Residue as the window's colour mode names them.
  void SetMode(TColorMode mode) {
    Coloring = mode == TColorMode::Remainder ? TColoring::Residue : TColoring::Divisibility;
    Prime = kNoPrime;
  }

  friend bool operator==(const TPictureRecipe&, const TPictureRecipe&) = default;
};
