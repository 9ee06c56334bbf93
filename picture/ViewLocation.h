#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/PictureRecipe.h"
#include "picture/TriangleView.h"
#include "triangle/Limits.h"

// A place in the triangle and how it is drawn, as one line of text that can
// be pasted between programs: the rule, the colouring and the view.
//
//   corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;
//           rows=1000000000000000:1000000000000505;entries=0:1000000000000505;size=592x506
//
// (one line, no spaces). Fields are NAME=VALUE, separated by ';', in any
// order, each at most once:
//   m          the modulus, kMinModulus ... kMaxModulus      (default kDefaultModulus)
//   K, L, M    the coefficients, 32-bit whole numbers         (defaults 1, 1, 0)
//   lock-ones  yes or no                                      (default no)
//   mode       divisible, remainder or valuation              (default divisible)
//              or one of the colourings by arithmetic (ArithmeticColoring.h):
//              log, order or character (m prime: the discrete logarithm to
//              the least primitive root, the order, the quadratic character),
//              digit (m = p^e: the last non-zero base-p digit) or unit
//              (m = p^e, binomials only: C(n, k) / p^v mod p^e); a modulus
//              or rule the colouring cannot take is refused
//   p          with mode=valuation (and only then): a prime factor of m; each
//              cell is coloured by the exponent of p in it (the explorer's
//              "Valuation (carries)" colouring)
//   drawing    the palette of the window's Nth "Draw It", 1 ... 10^9 (default 1)
//   black-zero yes or no                                      (default yes)
//   palette    a named palette (palette/NamedPalettes.h) over the colours the
//              colouring uses, instead of the drawing's random ones; not
//              written for those ("random" reads as none)
//   colors     the colour table itself, RRGGBB hex values separated by commas,
//              entry i the colour of value i (the user's own colours: a
//              palette file, an edited swatch), written without the black
//              entries at its end; not with palette
//   hide       colour indices drawn as the background, e.g. hide=0,3,5 or
//              hide=2-40,97 (A-B: A to B): residues, exponents by valuation,
//              0 and 1 (non-zero) divisible only; each 0 ... kMaxHidden,
//              increasing; written only when some are hidden (default none)
//   size       WIDTHxHEIGHT in pixels                          (required)
// and the view in one of three forms (TTriangleView's constructors):
//   rows=FIRST:LAST[;entries=FIRST:LAST]   OfRegion; entries default to the
//                                          whole of row LAST
//   top=ROW;left=U;scale=NUM/DEN           OfScale: line 0 starts at row ROW,
//                                          column 0 at half cell U (may be
//                                          negative), NUM/DEN cells per pixel
//   top=ROW;left=U;rows-per-pixel=NUM/DEN;u-per-pixel=NUM/DEN
//                                          OfScales: as above, with a scale
//                                          each way, rows down and half cells
//                                          across a pixel (cells not square)
// With either scale form, and written only when not 0 (a view a drag left
// between whole rows and half cells):
//   row-part=NUM/DEN   line 0's top edge lies NUM/DEN of a row below row
//                      ROW's top (0 <= NUM/DEN < 1, a multiple of 1 / the
//                      denominator of the rows down a pixel)
//   u-part=NUM/DEN     column 0's left edge lies NUM/DEN of a half cell right
//                      of U (a multiple of 1 / the denominator of the half
//                      cells across a pixel)
// Row and entry numbers are plain decimal digits up to 10^18.
struct TViewLocation {
  // The colour table is part of the text only as the user's own colours
  // (Recipe.OwnColors, the colors field): otherwise ParseLocation leaves
  // Recipe.Colors empty and FormatLocation does not read it.
  TPictureRecipe Recipe;
  TTriangleView View;  // and with it the size

  static constexpr std::int64_t kMaxDrawing = TPictureRecipe::kMaxDrawing;
  static constexpr std::uint32_t kMaxHidden = 65535;
  static constexpr std::string_view kPrefix = "corvana:";

  friend bool operator==(const TViewLocation&, const TViewLocation&) = default;
};

// The location as text, every field written, in the order above. A view
// that OfRegion gives is written in the rows form, any other that OfScale
// gives in the scale form, and every other in the rows-per-pixel form.
std::string FormatLocation(const TViewLocation& location);
// The location the text gives; throws TViewError, with a message that names
// the field, for anything malformed, out of range, repeated or unknown.
// ParseLocation(FormatLocation(l)) == l for l without colours (or with own
// colours that do not end in black), whose Prime is kNoPrime unless it is
// coloured by valuation.
TViewLocation ParseLocation(std::string_view text);
