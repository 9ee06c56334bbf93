#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/Bitmap.h"
#include "picture/PictureRecipe.h"
#include "picture/TriangleView.h"
#include "triangle/RowDriver.h"

class TWorkers;

// What a picture of a view is painted from: the recipe (its colours as the
// window's swatches, or by valuation as the explorer's) and how many entries
// each pixel averages.
struct TRegionJob {
  TPictureRecipe Recipe;
  // 1: each pixel shows the entry its centre falls on, as the window paints.
  // S > 1: each pixel is the mean of S points on a grid inside it (sy rows of
  // sx points, sy the largest divisor of S not above its square root), each
  // the colour of the cell it falls on or white, rounded to the nearest whole
  // value, halves up.
  int Samples = 1;
  // With Samples > 1, where the painter's ExactDensity(view) holds (the
  // binomials by divisibility under p^e or by valuation of p, p <= 7, a row
  // and a cell a pixel or more): every pixel the mean colour of every cell
  // whose centre lies in it, white for the places beside the triangle,
  // counted exactly by digits (TViewPass::Density), instead of the samples.
  bool Density = false;
  TWorkers* Workers = nullptr;  // threads for the lines or the rows; nullptr: this thread alone
  // Told on the calling thread now and then: done / total is the share of the work done.
  std::function<void(std::uint64_t done, std::uint64_t total)> Progress;
};

inline constexpr int kMaxRegionSamples = 1024;

// The deepest row of a picture whose rule has no closed form (TCellFormula):
// such rows are computed row by row from row 0, every entry of every row above
// the ones shown, which for the general 32-bit kernel takes about 8 s to row
// 500000 on 15 threads and grows with the square of the depth (about 2
// minutes to this row).
inline constexpr std::uint64_t kMaxRowByRowRow = TRowRecurrence::kMaxRange - 1;

// Whether the job's rule gives rows as deep as `lastRow`: an empty string
// when it does, otherwise a message that says why not, which rules reach
// every row and how far this one goes.
std::string RegionRowRefusal(const TRowRule& rule, bool lockOnes, std::uint64_t lastRow);

// Paints `view` into `into` (of the view's size, white where nothing is
// painted) with TViewPainter: rows 0 take colour 1 as the window's apex;
// every other cell the colour SelectColor gives its value, none (white) when
// it gives none, or by valuation the colour of its exponent. Values come
// straight from n and k when the rule has a closed form, with the lines split
// over the workers; otherwise from the row engine, row by row from row 0
// (rows beyond kMaxRowByRowRow are refused with std::invalid_argument
// carrying RegionRowRefusal's message).
void PaintRegion(const TTriangleView& view, const TRegionJob& job, TBitmap& into);
TBitmap RenderRegion(const TTriangleView& view, const TRegionJob& job);

// The grid of points S samples take: {sx, sy}.
std::pair<int, int> SampleGrid(int samples);
