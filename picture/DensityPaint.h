#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "palette/Color.h"
#include "picture/PixelView.h"
#include "picture/TriangleView.h"
#include "triangle/CellCounts.h"

class TWorkers;

// How the cells of a picture fall into classes by the exponent of a prime p
// in C(n, k), and the colour of each class: the pictures whose colours
// depend on that exponent alone, under a prime TRegionDigitCounts counts by.
//  - divisibility colouring of the binomials under a modulus p^e: classes
//    0 ... e-1 take the colour of a value not 0, class e (0 mod p^e) that of 0;
//  - valuation colouring of the binomials: class c the colour of exponent c.
// Colour -1 is none (white).
struct TDensityClasses {
  std::uint32_t Prime = 2;
  std::vector<int> Colors;  // the colour index of each class; the last takes every exponent from it up
};

// Where every pixel of `view` holds the centre of at least one place a cell
// can lie: a row or more down a pixel and a cell or more across it.
bool DensityFits(const TTriangleView& view);

// The lattice of cell centres: row n's places at positions u = 2k - n for
// every whole k, inside the triangle (0 <= k <= n) or beside it. Pixel (x, y)
// holds the places whose centre (row n + 1/2, position u + 1) lies in its
// rectangle, [TopRow + y RowsPerPixel, TopRow + (y + 1) RowsPerPixel) down and
// [LeftU + x UPerPixel, LeftU + (x + 1) UPerPixel) across, rows to 10^18.
// Its colour is the mean of theirs, each of red, green and blue rounded to
// the nearest whole value (halves up): a cell the colour of its class, a
// place beside the triangle white. The classes are counted exactly, by
// digits (TRegionDigitCounts), the pixels' corners shared by their
// neighbours. The lines go in bands on the workers; once `cancel` is set
// the painting stops (false; part done). progress(done, total) is told on
// the calling thread between rounds of bands.
bool PaintDensity(const TDensityClasses& classes, std::span<const TColor> colors, const TTriangleView& view,
                  const TPixelView& pixels, TWorkers* workers, const std::atomic<bool>* cancel,
                  const std::function<void(std::uint64_t done, std::uint64_t total)>& progress);

// The places and the cells by class of pixel (x, y), as PaintDensity counts
// them (Cells: one count a class), for a status bar or a test.
struct TPixelDensity {
  TCellCount Places = 0;
  std::vector<TCellCount> Cells;
};
TPixelDensity PixelDensity(const TDensityClasses& classes, const TTriangleView& view, int x, int y);
// The same over pixels x0 ... x1-1 of lines y0 ... y1-1 together: the places
// and cells whose centre lies in that rectangle of the picture.
TPixelDensity PixelsDensity(const TDensityClasses& classes, const TTriangleView& view, int x0, int y0, int x1, int y1);
