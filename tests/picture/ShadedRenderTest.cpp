// The whole-triangle pictures: the window's layout at other sizes (sampled),
// area shading checked against shares worked out by hand and against the
// exact area-weighted mean, and both painted on threads as on one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/PlainRows.h"
#include "palette/RenderPalette.h"
#include "picture/PictureLimits.h"
#include "picture/SampledRender.h"
#include "picture/ShadeThreads.h"
#include "picture/ShadedRender.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

TRenderJob Job(int modulus, int range, int width, int height, std::vector<TColor> colors) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = modulus;
  job.Range = range;
  job.Recipe.Colors = std::move(colors);
  job.Width = width;
  job.Height = height;
  return job;
}

}  // namespace

// At another size the window's rules apply to an area of that size: range 2 on
// 1184 x 1012 gives h = 337.33, w = 394.67, c = trunc((160 + 1344 - w) / 2) = 554.
TEST(SampledRender, OtherSizesFollowTheWindowsLayout) {
  const TBitmap picture = RenderSampled(Job(2, 2, 1184, 1012, RenderColors(2, 1, true, {})));
  const TColor one = 0x1C96D6;
  // Apex (554, 10) - (948, 347), in the picture (394, 0) - (788, 337).
  EXPECT_EQ(picture.Pixel(394, 0), one);
  EXPECT_EQ(picture.Pixel(787, 336), one);
  EXPECT_EQ(picture.Pixel(393, 0), clWhite);
  EXPECT_EQ(picture.Pixel(788, 0), clWhite);
  // Row 1: y from trunc(347.33) = 347 to trunc(684.67) = 684; cells from
  // trunc(554 - w/2) = 356 to 751 and on to trunc(1145.99998) = 1145, as w in
  // single precision is 394.666656: in the picture y 337 ... 673, x 196 ... 984.
  EXPECT_EQ(picture.Pixel(196, 337), one);
  EXPECT_EQ(picture.Pixel(984, 673), one);
  EXPECT_EQ(picture.Pixel(195, 500), clWhite);
  EXPECT_EQ(picture.Pixel(985, 500), clWhite);
  EXPECT_EQ(picture.Pixel(590, 674), clWhite);
  EXPECT_EQ(picture.Pixel(1183, 1011), clWhite);
}

// Binomial mod 2, 3 rows on 4 x 2 pixels: h = 0.5, w = 1. Row 0 [1] covers
// x 1.5 ... 2.5; row 1 [1 1] x 1 ... 3; row 2 [1 0 1] x 0.5 ... 3.5; the band
// y 1.5 ... 2 stays white. Colour 0 black, colour 1 red.
TEST(ShadedRender, SharesOfFewLargeCells) {
  const TBitmap picture = RenderShaded(Job(2, 3, 4, 2, {clBlack, kRed}));
  const std::vector<TColor> top = {clWhite, 0x4040FF, 0x4040FF, clWhite};  // 3/4 red: 255 - 63.75
  // 1/4 red: 255 - 191.25; 1/4 red + 1/4 black: red 191.25, others 127.5 -> 128.
  const std::vector<TColor> bottom = {0xBFBFFF, 0x8080BF, 0x8080BF, 0xBFBFFF};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(picture.Pixel(x, 0), top[static_cast<std::size_t>(x)]) << "x " << x;
    EXPECT_EQ(picture.Pixel(x, 1), bottom[static_cast<std::size_t>(x)]) << "x " << x;
  }
}

// Modulus 1, 99 rows on 2 x 1 pixels: 4950 cells of 0.02 x 0.01 cover 0.99
// of the picture's area of 2, half of it in each pixel: 0.495, of which the
// apex (colour 1, green) has 0.0001 and value-0 cells (colour 0, red) the rest.
// Red 255 * (1 - 0.0001) = 254.97 -> 255; green 255 * (0.505 + 0.0001) = 128.80
// -> 129; blue 255 * 0.505 = 128.775 -> 129.
TEST(ShadedRender, SharesOfManySmallCells) {
  TRenderJob job = Job(1, 99, 2, 1, {kRed, kGreen});
  const TBitmap picture = RenderShaded(job);
  EXPECT_EQ(picture.Pixel(0, 0), 0x8181FF);
  EXPECT_EQ(picture.Pixel(1, 0), 0x8181FF);
}

// Values no colour selects stay white: with K = L = 0 and M = -1 every entry
// below the apex is -1 and only the apex shows.
TEST(ShadedRender, UnselectedCellsCountAsWhite) {
  TRenderJob job = Job(5, 3, 4, 2, {clBlack, kRed, kGreen, kGreen, kGreen});
  job.Recipe.Rule.K = 0;
  job.Recipe.Rule.L = 0;
  job.Recipe.Rule.M = -1;
  job.Recipe.SetMode(TColorMode::Remainder);
  const TBitmap picture = RenderShaded(job);
  // Only the apex, 1/4 of pixels 1 and 2 in the top row.
  EXPECT_EQ(picture.Pixel(0, 0), clWhite);
  EXPECT_EQ(picture.Pixel(1, 0), 0xBFBFFF);
  EXPECT_EQ(picture.Pixel(2, 0), 0xBFBFFF);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.Pixel(x, 1), clWhite) << x;
}

// Rows held as bits (binomial mod 2, with or without the locked edge, which is
// 1 anyway) or as 16-bit entries are shaded from runs read off the held form;
// the picture must equal the one made from every row expanded by Row(),
// whatever the sizes, the rows around 64-bit word ends and the colours, some
// of which merge runs of different values or leave them unpainted.
struct THeldRowsCase {
  std::string Name;
  int Modulus = 2;
  int Range = 0;
  int Width = kDefaultPictureWidth;
  int Height = kDefaultPictureHeight;
  TColorMode Mode = TColorMode::DivisibleOnly;
  bool LockOnes = false;
  std::vector<TColor> Colors = {clBlack, kRed};
  TRowRecurrence::TForm Form = TRowRecurrence::TForm::Bits;  // of the last row
};

void PrintTo(const THeldRowsCase& c, std::ostream* os) { *os << c.Name; }

class ShadedHeldRows : public ::testing::TestWithParam<THeldRowsCase> {};

TEST_P(ShadedHeldRows, EqualExpandedRows) {
  const THeldRowsCase& c = GetParam();
  TRenderJob job = Job(c.Modulus, c.Range, c.Width, c.Height, c.Colors);
  job.Recipe.SetMode(c.Mode);
  job.Recipe.LockOnes = c.LockOnes;
  TRowRecurrence recurrence;
  recurrence.Start(c.Range);
  for (int n = 1; n < c.Range; ++n) recurrence.Advance(n, 1, 1, 0, c.Modulus, c.LockOnes);
  ASSERT_EQ(recurrence.Form(), c.Form) << "the case does not take the path it is meant to";
  const TBitmap held = RenderShaded(job);
  const TBitmap expanded = RenderShaded(job, {}, TShadedRows::Expanded);
  ASSERT_EQ(held.Width(), expanded.Width());
  ASSERT_EQ(held.Height(), expanded.Height());
  int differing = 0;
  for (int y = 0; y < held.Height(); ++y) {
    for (int x = 0; x < held.Width(); ++x) {
      if (held.Pixel(x, y) != expanded.Pixel(x, y) && ++differing <= 3) {
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << held.Pixel(x, y) << " against " << expanded.Pixel(x, y);
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

using TForm = TRowRecurrence::TForm;
constexpr TColor kBlue = 0xFF0000;

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedHeldRows,
    ::testing::Values(
        THeldRowsCase{"Bits63Rows", 2, 63},
        THeldRowsCase{"Bits64Rows", 2, 64},
        THeldRowsCase{"Bits65Rows", 2, 65},
        THeldRowsCase{"Bits127RowsRemainder", 2, 127, 592, 506, TColorMode::Remainder},
        THeldRowsCase{"Bits128RowsLocked", 2, 128, 592, 506, TColorMode::DivisibleOnly, true},
        THeldRowsCase{"Bits129RowsRemainderLocked", 2, 129, 592, 506, TColorMode::Remainder, true},
        THeldRowsCase{"Bits1000RowsOnOnePixel", 2, 1000, 1, 1},
        THeldRowsCase{"Bits1000RowsOnThreeByTwo", 2, 1000, 3, 2, TColorMode::Remainder},
        THeldRowsCase{"Bits1000RowsWideAndFlat", 2, 1000, 1500, 7},
        THeldRowsCase{"Bits5000Rows", 2, 5000, 200, 150, TColorMode::Remainder},
        THeldRowsCase{"Bits5000RowsLocked", 2, 5000, 331, 97, TColorMode::DivisibleOnly, true},
        THeldRowsCase{"BitsFewRowsOnManyPixels", 2, 65, 1000, 900},
        // Equal colours join runs of 0s and 1s into one; white and missing
        // colours leave runs out.
        THeldRowsCase{"BitsBothValuesOneColour", 2, 129, 300, 200, TColorMode::DivisibleOnly, false, {kBlue, kBlue}},
        THeldRowsCase{"BitsOnesWhite", 2, 1000, 300, 200, TColorMode::Remainder, false, {kBlue, clWhite}},
        THeldRowsCase{"BitsOnesWithoutColour", 2, 1000, 300, 200, TColorMode::Remainder, true, {kBlue}},
        THeldRowsCase{"Int16Modulus3", 3, 1000, 300, 200, TColorMode::Remainder, false, {clBlack, kRed, kBlue},
                      TForm::Int16},
        THeldRowsCase{"Int16Modulus7Divisible", 7, 129, 64, 64, TColorMode::DivisibleOnly, true, {clBlack, kRed},
                      TForm::Int16}),
    [](const ::testing::TestParamInfo<THeldRowsCase>& info) { return info.param.Name; });

// The shaded picture held against the area-weighted mean worked out the
// obvious way: the rows from the plain loop, and for every pixel and every
// cell the overlap of their squares in whole units of 1/(2(N+1)) pixel across
// and 1/(N+1) down (every edge lies on one), summed exactly and rounded once.
// The cases take each path of the painter: bits, 16-bit and 32-bit rows,
// masks with negative entries, entries coloured one by one, cells wider than
// pixels and pixels that cut cells, and rows straddling pixel rows.
struct TExactCase {
  std::string Name;
  int Modulus = 2;
  int Range = 0;
  int Width = 0;
  int Height = 0;
  TColorMode Mode = TColorMode::DivisibleOnly;
  std::int32_t K = 1, L = 1, M = 0;
  bool LockOnes = false;
  TRowRecurrence::TForm Form = TRowRecurrence::TForm::Bits;  // of the last row
};

void PrintTo(const TExactCase& c, std::ostream* os) { *os << c.Name; }

TBitmap ExactShading(const TRenderJob& job) {
  const std::int64_t d = job.Range + 1;
  const std::int64_t w = job.Width;
  const std::int64_t h = job.Height;
  const std::int64_t area = 2 * d * d;
  const auto pixels = static_cast<std::size_t>(w * h);
  std::vector<std::int64_t> dark(3 * pixels, 0);
  TPlainRows rows;
  rows.Start(job.Range);
  const TDrawingSettings s = job.Settings();
  for (int n = 0; n < s.Range; ++n) {
    if (n > 0) rows.Advance(n, s.K, s.L, s.M, s.Modulus, job.Recipe.LockOnes);
    for (int j = 0; j <= n; ++j) {
      TColor color = clWhite;
      if (n == 0) {
        if (job.Recipe.Colors.size() < 2) continue;
        color = job.Recipe.Colors[1];
      } else if (!SelectColor(rows.Row()[static_cast<std::size_t>(j)], job.Recipe.Mode(), s.Modulus, job.Recipe.Colors,
                              color)) {
        continue;
      }
      const std::int64_t left = w * (d - n - 1) + 2 * w * j;
      const std::int64_t right = left + 2 * w;
      const std::int64_t top = n * h;
      const std::int64_t bottom = top + h;
      for (std::int64_t y = top / d; y <= (bottom - 1) / d; ++y) {
        const std::int64_t down = std::min(bottom, d * (y + 1)) - std::max(top, d * y);
        for (std::int64_t x = left / (2 * d); x <= (right - 1) / (2 * d); ++x) {
          const std::int64_t across = std::min(right, 2 * d * (x + 1)) - std::max(left, 2 * d * x);
          for (int c = 0; c < 3; ++c) {
            dark[3 * static_cast<std::size_t>(y * w + x) + static_cast<std::size_t>(c)] +=
                (255 - (color >> (8 * c) & 0xFF)) * across * down;
          }
        }
      }
    }
  }
  TBitmap picture(job.Width, job.Height);
  for (int y = 0; y < job.Height; ++y) {
    for (int x = 0; x < job.Width; ++x) {
      TColor color = 0;
      for (int c = 0; c < 3; ++c) {
        // 255 - dark / area, rounded to the nearest, halves up.
        const std::int64_t t = dark[3 * static_cast<std::size_t>(y * w + x) + static_cast<std::size_t>(c)];
        color |= static_cast<TColor>((511 * area - 2 * t) / (2 * area)) << (8 * c);
      }
      *picture.View().At(x, y) = PixelOf(color);
    }
  }
  return picture;
}

// The picture as corvana-render paints it: the engine's rows and the
// painting on one pool of the given threads.
TBitmap RenderedOnOnePool(const TRenderJob& job, int threads) {
  TWorkers workers(threads);
  TRenderJob shared = job;
  shared.Workers = &workers;
  TShadeParallel parallel;
  parallel.Parts = threads;
  parallel.Run = [&workers](int parts, const std::function<void(int)>& fn) { workers.Run(parts, fn); };
  return RenderShaded(shared, {}, TShadedRows::AsHeld, parallel);
}

int DifferingPixels(const TBitmap& a, const TBitmap& b) {
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y) && ++differing <= 3) {
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << a.Pixel(x, y) << " against " << b.Pixel(x, y);
      }
    }
  }
  return differing;
}

class ShadedExact : public ::testing::TestWithParam<TExactCase> {};

TEST_P(ShadedExact, IsTheRoundedAreaWeightedMean) {
  const TExactCase& c = GetParam();
  TRenderJob job = Job(c.Modulus, c.Range, c.Width, c.Height, RenderColors(c.Modulus, 3, false, {}));
  job.Recipe.Colors.push_back(clWhite);  // a colour past the modulus shows nowhere
  job.Recipe.SetMode(c.Mode);
  job.Recipe.LockOnes = c.LockOnes;
  job.Recipe.Rule.K = c.K;
  job.Recipe.Rule.L = c.L;
  job.Recipe.Rule.M = c.M;
  TRowRecurrence recurrence;
  recurrence.Start(c.Range);
  for (int n = 1; n < c.Range; ++n) recurrence.Advance(n, c.K, c.L, c.M, c.Modulus, c.LockOnes);
  ASSERT_EQ(recurrence.Form(), c.Form) << "the case does not take the path it is meant to";
  const TBitmap exact = ExactShading(job);
  EXPECT_EQ(DifferingPixels(RenderShaded(job), exact), 0) << "rows as held";
  EXPECT_EQ(DifferingPixels(RenderShaded(job, {}, TShadedRows::Expanded), exact), 0) << "rows expanded";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedExact,
    ::testing::Values(
        // 300 rows on 37 columns: a column's span of cells crosses word ends.
        TExactCase{"BitsSpansCrossWords", 2, 300, 37, 23},
        TExactCase{"BitsRemainderLocked", 2, 200, 29, 31, TColorMode::Remainder, 1, 1, 0, true},
        // Cells wider than pixels, rows taller than pixel rows.
        TExactCase{"BitsCellsWiderThanPixels", 2, 40, 173, 91},
        TExactCase{"Int16Divisible", 9, 250, 41, 17, TColorMode::DivisibleOnly, 1, 1, 0, false, TForm::Int16},
        TExactCase{"Int16Remainder", 97, 220, 33, 29, TColorMode::Remainder, 3, 5, 1, false, TForm::Int16},
        // Negative coefficients leave negative entries, which no colour selects.
        TExactCase{"Int16NegativeDivisible", 11, 180, 27, 19, TColorMode::DivisibleOnly, -2, 3, -1, false,
                   TForm::Int16},
        TExactCase{"Int16NegativeRemainder", 11, 180, 27, 19, TColorMode::Remainder, -2, 3, -1, false, TForm::Int16},
        TExactCase{"Int32Divisible", 40000, 120, 23, 13, TColorMode::DivisibleOnly, 1, 1, 0, false, TForm::Int32},
        TExactCase{"Int32RemainderNegative", 40000, 150, 31, 11, TColorMode::Remainder, 7, -3, 5, true,
                   TForm::Int32},
        TExactCase{"Int16FewRowsManyPixels", 5, 12, 64, 50, TColorMode::Remainder, 1, 1, 0, false, TForm::Int16},
        // Rows wholly inside a pixel row are counted in counters of 8 bits
        // per parity: 100 rows a pixel row (not a power of two, and rows
        // straddling pixel rows), 600 and 1500 (the counters fill and are
        // measured in between), masks made from 16-bit rows.
        TExactCase{"BitsCountedRowsStraddling", 2, 700, 50, 7},
        TExactCase{"BitsCountersFill", 2, 1200, 40, 2, TColorMode::Remainder},
        TExactCase{"BitsCountersFillLocked", 2, 1500, 23, 1, TColorMode::DivisibleOnly, 1, 1, 0, true},
        TExactCase{"Int16MasksCounted", 97, 1100, 45, 3, TColorMode::DivisibleOnly, 3, 5, 1, false, TForm::Int16}),
    [](const ::testing::TestParamInfo<TExactCase>& info) { return info.param.Name; });

// Split over parts of pixel columns, one batch of rows computed while the one
// before is painted, the picture is the same as painted in one part, for
// widths that the parts do not divide and for every row form.
struct TPartsCase {
  std::string Name;
  int Modulus;
  TColorMode Mode;
  std::int32_t K, L, M;
};

void PrintTo(const TPartsCase& c, std::ostream* os) { *os << c.Name; }

class ShadedParts : public ::testing::TestWithParam<TPartsCase> {};

TEST_P(ShadedParts, GiveTheOnePartPicture) {
  const TPartsCase& c = GetParam();
  TRenderJob job = Job(c.Modulus, 3001, 301, 203, RenderColors(c.Modulus, 1, true, {}));
  job.Recipe.SetMode(c.Mode);
  job.Recipe.Rule.K = c.K;
  job.Recipe.Rule.L = c.L;
  job.Recipe.Rule.M = c.M;
  const TBitmap one = RenderShaded(job);
  const int hardware = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  for (const int threads : {1, 2, 3, hardware}) {
    TShadeThreads pool(threads);
    for (const int parts : {threads, 7}) {
      TShadeParallel parallel = pool.Parallel();
      parallel.Parts = parts;
      EXPECT_EQ(DifferingPixels(RenderShaded(job, {}, TShadedRows::AsHeld, parallel), one), 0)
          << threads << " threads, " << parts << " parts";
    }
    EXPECT_EQ(DifferingPixels(RenderedOnOnePool(job, threads), one), 0) << threads << " threads shared with the engine";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedParts,
    ::testing::Values(TPartsCase{"Bits", 2, TColorMode::DivisibleOnly, 1, 1, 0},
                      TPartsCase{"Int16Masks", 9973, TColorMode::DivisibleOnly, 1, 1, 0},
                      TPartsCase{"Int16MasksWithNegatives", 97, TColorMode::DivisibleOnly, -3, 5, 1},
                      TPartsCase{"Int16Entries", 97, TColorMode::Remainder, 3, 5, 1}),
    [](const ::testing::TestParamInfo<TPartsCase>& info) { return info.param.Name; });

// Rows held as bits are painted on the threads that compute them, each
// thread its own pixel columns from its stretch of each row and the entries
// computed left of it. The picture is the rows-expanded one (and, where
// small enough to work out cell by cell, the exact one) for stretches
// meeting inside narrow and wide columns, blocks ending with a pixel row or
// inside one, pixel rows taller than a block and Lock Ones.
struct TStretchCase {
  std::string Name;
  int Range, Width, Height;
  bool LockOnes = false;
  std::int32_t K = 1, L = 1, M = 0;
};

void PrintTo(const TStretchCase& c, std::ostream* os) { *os << c.Name; }

class ShadedStretches : public ::testing::TestWithParam<TStretchCase> {};

TEST_P(ShadedStretches, PaintTheExpandedPicture) {
  const TStretchCase& c = GetParam();
  TRenderJob job = Job(2, c.Range, c.Width, c.Height, RenderColors(2, 3, false, {}));
  job.Recipe.LockOnes = c.LockOnes;
  job.Recipe.Rule.K = c.K;
  job.Recipe.Rule.L = c.L;
  job.Recipe.Rule.M = c.M;
  const TBitmap expanded = RenderShaded(job, {}, TShadedRows::Expanded);
  if (std::int64_t{c.Range} * c.Range <= 20000000) {
    EXPECT_EQ(DifferingPixels(expanded, ExactShading(job)), 0);
  }
  EXPECT_EQ(DifferingPixels(RenderShaded(job), expanded), 0) << "one thread";
  for (const int threads : {2, 3, 7}) {
    TWorkers workers(threads);
    job.Workers = &workers;
    EXPECT_EQ(DifferingPixels(RenderShaded(job), expanded), 0) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedStretches,
    ::testing::Values(TStretchCase{"NarrowColumnsManyCellsEach", 14000, 7, 190},
                      TStretchCase{"WideColumnsFewCellsEach", 14000, 900, 190},
                      TStretchCase{"FewRowsEachPixelRow", 12000, 500, 700},
                      TStretchCase{"BlockAroundAPixelRow", 12001, 333, 375},
                      TStretchCase{"PixelRowsTallerThanBlocks", 14000, 640, 5},
                      TStretchCase{"LockOnesNegativeCoefficients", 13000, 257, 150, true, -1, 3, 0},
                      TStretchCase{"SmallEnoughForCellByCell", 4400, 64, 61, true}),
    [](const ::testing::TestParamInfo<TStretchCase>& info) { return info.param.Name; });

// Small pictures of deep ranges, painted on the threads that compute the
// rows: a pixel column then holds thousands of cells of a row, and near a
// row's right end the last pixel column's stretch of words can lie past the
// row's end, where the engine computes nothing. Every thread count paints
// the one-thread picture (itself checked against the rows expanded above).
struct TDeepCase {
  std::string Name;
  int Range, Width, Height;
  bool LockOnes = false;
};

void PrintTo(const TDeepCase& c, std::ostream* os) { *os << c.Name; }

// Built with the sanitizers the rows are computed some thirty times slower:
// there the ranges stop at this depth, where a pixel column of these sizes
// still holds hundreds of cells of a row, and a case takes seconds, not
// minutes. The other builds run every range as it stands.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kDeepestUnderSanitizers = 25000;
#else
constexpr int kDeepestUnderSanitizers = 1 << 30;
#endif

class ShadedDeepRanges : public ::testing::TestWithParam<TDeepCase> {};

TEST_P(ShadedDeepRanges, PaintTheOneThreadPictureOnEveryThreadCount) {
  const TDeepCase& c = GetParam();
  TRenderJob job = Job(2, std::min(c.Range, kDeepestUnderSanitizers), c.Width, c.Height, RenderColors(2, 1, true, {}));
  job.Recipe.LockOnes = c.LockOnes;
  const TBitmap one = RenderShaded(job);
  for (const int threads : {2, 3, 4, 8, 16}) {
    TBitmap picture(1, 1);
    ASSERT_NO_THROW(picture = RenderedOnOnePool(job, threads)) << threads << " threads";
    EXPECT_EQ(DifferingPixels(picture, one), 0) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedDeepRanges,
    ::testing::Values(TDeepCase{"OnePixel", 100000, 1, 1},
                      TDeepCase{"TwoByTwo", 100000, 2, 2},
                      TDeepCase{"ThreeByThree", 100000, 3, 3},
                      TDeepCase{"FiveByFive", 100000, 5, 5},
                      TDeepCase{"EightBySeven", 50000, 8, 7},
                      TDeepCase{"ThirteenByTwelve", 100000, 13, 12},
                      TDeepCase{"OddWidthTwentyOne", 100000, 21, 18},
                      TDeepCase{"EvenWidthThirtyFour", 100000, 34, 30},
                      TDeepCase{"LockOnes", 100000, 21, 18, true},
                      TDeepCase{"SixtyFourBy55At400000Rows", 400000, 64, 55},
                      TDeepCase{"OneHundredTwentyBy103At400000Rows", 400000, 120, 103},
                      TDeepCase{"OneHundredSixtyBy137At400000Rows", 400000, 160, 137},
                      TDeepCase{"TwoHundredBy171At400000Rows", 400000, 200, 171},
                      TDeepCase{"ThreeHundredBy256At400000Rows", 400000, 300, 256}),
    [](const ::testing::TestParamInfo<TDeepCase>& info) { return info.param.Name; });

// Rows of entries are painted on the threads that compute them too, each
// thread masking its stretch (or, in Remainder colours, summing its entries)
// for its own pixel columns; a stretch then starts anywhere in a word, and
// some stretches of a row may hold negative entries while others do not.
// The picture is the rows-expanded one (and, where small enough, the exact
// one) on every thread count, also where a pixel column holds more cells of
// a row than one packed sum adds.
struct TEntryStretchCase {
  std::string Name;
  int Modulus;
  TColorMode Mode;
  int Range, Width, Height;
  std::int32_t K = 1, L = 1, M = 0;
  bool LockOnes = false;
  TRowRecurrence::TForm Form = TRowRecurrence::TForm::Int16;  // of the last row
};

void PrintTo(const TEntryStretchCase& c, std::ostream* os) { *os << c.Name; }

class ShadedStretchesOfEntries : public ::testing::TestWithParam<TEntryStretchCase> {};

TEST_P(ShadedStretchesOfEntries, PaintTheExpandedPicture) {
  const TEntryStretchCase& c = GetParam();
  TRenderJob job = Job(c.Modulus, std::min(c.Range, kDeepestUnderSanitizers), c.Width, c.Height,
                       RenderColors(c.Modulus, 3, false, {}));
  job.Recipe.SetMode(c.Mode);
  job.Recipe.LockOnes = c.LockOnes;
  job.Recipe.Rule.K = c.K;
  job.Recipe.Rule.L = c.L;
  job.Recipe.Rule.M = c.M;
  TRowRecurrence recurrence;
  recurrence.Start(job.Range);
  for (int n = 1; n < job.Range; ++n) recurrence.Advance(n, c.K, c.L, c.M, c.Modulus, c.LockOnes);
  ASSERT_EQ(recurrence.Form(), c.Form) << "the case does not take the path it is meant to";
  const TBitmap expanded = RenderShaded(job, {}, TShadedRows::Expanded);
  if (std::int64_t{job.Range} * job.Range <= 20000000) {
    EXPECT_EQ(DifferingPixels(expanded, ExactShading(job)), 0);
  }
  EXPECT_EQ(DifferingPixels(RenderShaded(job), expanded), 0) << "one thread";
  for (const int threads : {2, 3, 7}) {
    TBitmap picture(1, 1);
    ASSERT_NO_THROW(picture = RenderedOnOnePool(job, threads)) << threads << " threads";
    EXPECT_EQ(DifferingPixels(picture, expanded), 0) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadedStretchesOfEntries,
    ::testing::Values(
        TEntryStretchCase{"MasksWideColumns", 9973, TColorMode::DivisibleOnly, 7000, 900, 190},
        TEntryStretchCase{"MasksNarrowColumnsManyCellsEach", 9973, TColorMode::DivisibleOnly, 7000, 7, 190},
        TEntryStretchCase{"MasksSomeStretchesNegative", 97, TColorMode::DivisibleOnly, 6000, 333, 375, -3, 5, 1},
        TEntryStretchCase{"MasksPixelRowsTallerThanBlocks", 97, TColorMode::DivisibleOnly, 7000, 640, 5, 3, 5, 1},
        TEntryStretchCase{"MasksLockOnes", 10000, TColorMode::DivisibleOnly, 6000, 257, 150, 1, 1, 1, true},
        TEntryStretchCase{"Masks32Bit", 40000, TColorMode::DivisibleOnly, 6000, 301, 203, 1, 1, 0, false,
                          TRowRecurrence::TForm::Int32},
        TEntryStretchCase{"ValuesWideColumns", 97, TColorMode::Remainder, 6000, 500, 700, 3, 5, 1},
        TEntryStretchCase{"ValuesNegativeLockOnes", 11, TColorMode::Remainder, 5000, 257, 150, -2, 3, -1, true},
        TEntryStretchCase{"Values32BitNegative", 40000, TColorMode::Remainder, 5000, 31, 11, 7, -3, 5, true,
                          TRowRecurrence::TForm::Int32},
        // One pixel column of 9000 cells a row at the widest.
        TEntryStretchCase{"ValuesColumnsOfMoreCellsThanOnePackedSum", 10000, TColorMode::Remainder, 9000, 1, 1},
        TEntryStretchCase{"SmallEnoughForCellByCell", 97, TColorMode::Remainder, 4400, 64, 61, 3, 5, 1, true}),
    [](const ::testing::TestParamInfo<TEntryStretchCase>& info) { return info.param.Name; });

// Beyond the table: every width from 1 to 64 pixels (heights in the
// triangle's proportion), at a range deep enough that a pixel column holds
// about a thousand cells, on as many threads as stretches can be made.
TEST(ShadedDeepRangeSweep, EverySmallWidthPaintsTheOneThreadPicture) {
  constexpr int kRange = std::min(60000, kDeepestUnderSanitizers);
  TWorkers workers(16);
  TShadeParallel parallel;
  parallel.Parts = workers.Threads();
  parallel.Run = [&workers](int parts, const std::function<void(int)>& fn) { workers.Run(parts, fn); };
  for (int width = 1; width <= 64; ++width) {
    const int height = std::max(1, width * 6 / 7);
    TRenderJob job = Job(2, kRange, width, height, RenderColors(2, 1, true, {}));
    const TBitmap one = RenderShaded(job);
    job.Workers = &workers;
    TBitmap picture(1, 1);
    ASSERT_NO_THROW(picture = RenderShaded(job, {}, TShadedRows::AsHeld, parallel)) << width << "x" << height;
    EXPECT_EQ(DifferingPixels(picture, one), 0) << width << "x" << height;
  }
}

namespace {

// A render on a pool of threads paints the picture a render on one thread
// paints, in both renderers: rows computed ahead in blocks (sampled), long
// rows split between the threads (shaded), cell and column layouts.
TEST(RenderOnThreads, PaintsThePictureOfOneThread) {
  struct TCase {
    std::int32_t K, L, M, Modulus;
    int Range;
    bool Lock;
    bool Shade;
  };
  const TCase cases[] = {{3, 5, 1, 97, 1300, false, false},     {1, 1, 1, 10000, 200, true, false},
                         {1, 1, 0, 2, 3000, true, false},       {-7, 2147483647, 3, 9973, 900, false, false},
                         {3, 5, 1, 97, 1300, false, true},      {1, 1, 0, 2, 2500, true, true}};
  for (const int threads : {2, 3}) {
    TWorkers workers(threads);
    for (const TCase& c : cases) {
      TRenderJob job = Job(c.Modulus, c.Range, 592, 506, RenderColors(c.Modulus, 1, true, {}));
      job.Recipe.Rule.K = c.K;
      job.Recipe.Rule.L = c.L;
      job.Recipe.Rule.M = c.M;
      job.Recipe.LockOnes = c.Lock;
      job.Recipe.SetMode(TColorMode::Remainder);
      const auto render = [&](TWorkers* w) {
        job.Workers = w;
        return c.Shade ? RenderShaded(job) : RenderSampled(job);
      };
      const TBitmap one = render(nullptr);
      const TBitmap many = render(&workers);
      bool same = true;
      for (int y = 0; y < one.Height() && same; ++y) {
        for (int x = 0; x < one.Width() && same; ++x) same = one.Pixel(x, y) == many.Pixel(x, y);
      }
      EXPECT_TRUE(same) << "K=" << c.K << " L=" << c.L << " M=" << c.M << " m=" << c.Modulus << " range " << c.Range
                        << (c.Shade ? " shaded" : "") << " on " << threads << " threads";
    }
  }
}

}  // namespace
