// Pictures in exact density: where the cells can be counted one by one, every
// pixel is the mean colour of the places whose centres lie in it, each cell's
// colour from its value by the plain row loop (or its exponent by Legendre),
// white beside the triangle; deeper, the first p^(j+1) rows in pixels that
// follow the blocks agree with their p(p+1)/2 blocks, block (a, b) C(a, b)
// times the top p^j rows; and where no such count exists the painter says so.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/support/NumberTheoryOracles.h"
#include "picture/Bitmap.h"
#include "picture/DensityPaint.h"
#include "picture/ViewPainter.h"
#include "triangle/Workers.h"

namespace {

__extension__ typedef __int128 i128;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int Legendre(std::uint64_t x, std::uint64_t p) {
  int e = 0;
  for (std::uint64_t q = x / p; q > 0; q /= p) e += static_cast<int>(q);
  return e;
}

struct TDensityCase {
  const char* Name;
  std::int32_t Modulus;
  bool Valuation;
  std::uint32_t Prime;
  // OfScales(TopRow, LeftU, Rows, U, Width, Height)
  std::uint64_t TopRow;
  std::int64_t LeftU;
  TRatio Rows, U;
  int Width, Height;
};

void PrintTo(const TDensityCase& c, std::ostream* os) { *os << c.Name; }

TViewSettings SettingsOf(std::int32_t m, bool valuation, std::uint32_t prime) {
  TViewSettings s;
  s.Recipe.Rule = {1, 1, 0, m};
  s.Recipe.Coloring = valuation ? TColoring::Valuation : TColoring::Divisibility;
  s.Recipe.Prime = prime;
  s.Recipe.Colors = {0x102030, 0x4080C0, 0x00FF00, 0x0000FF, 0xFF0000};
  return s;
}

class DensityPictures : public testing::TestWithParam<TDensityCase> {};

// Every place in rows 0 ... 319 and far beside them is put into the pixel
// its centre falls in, by whole-number arithmetic of its own.
TEST_P(DensityPictures, EqualEveryPlaceCountedOneByOne) {
  const TDensityCase& c = GetParam();
  const TTriangleView view = TTriangleView::OfScales(c.TopRow, c.LeftU, c.Rows, c.U, c.Width, c.Height);
  const TViewSettings settings = SettingsOf(c.Modulus, c.Valuation, c.Prime);
  TViewPainter painter(settings);
  ASSERT_TRUE(painter.ExactDensity(view));
  constexpr int kRows = 320;
  // Pascal's rows mod m, the plain way.
  std::vector<std::vector<std::int32_t>> rows(kRows);
  for (int n = 0; n < kRows; ++n) {
    rows[static_cast<std::size_t>(n)].assign(static_cast<std::size_t>(n) + 1, 1 % c.Modulus);
    for (int k = 1; k < n; ++k) {
      rows[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] =
          (rows[static_cast<std::size_t>(n) - 1][static_cast<std::size_t>(k) - 1] +
           rows[static_cast<std::size_t>(n) - 1][static_cast<std::size_t>(k)]) %
          c.Modulus;
    }
  }
  const auto colourOf = [&](std::uint64_t n, std::uint64_t k) -> std::uint32_t {
    if (c.Valuation) {
      const int e = Legendre(n, c.Prime) - Legendre(k, c.Prime) - Legendre(n - k, c.Prime);
      const std::vector<TColor>& colours = painter.ValuationColors();
      return PixelOf(colours[std::min<std::size_t>(static_cast<std::size_t>(e), colours.size() - 1)]);
    }
    const bool zero = n > 0 && rows[n][k] == 0;
    return PixelOf(settings.Recipe.Colors[zero ? 0 : 1]);
  };
  const TRatio r = view.RowsPerPixel();
  const TRatio w = view.UPerPixel();
  const auto pixels = static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(c.Height);
  std::vector<std::array<std::uint64_t, 4>> sums(pixels, {0, 0, 0, 0});  // R, G, B, places
  for (std::uint64_t n = 0; n < kRows; ++n) {
    // Line y holds centre n + 1/2 when y <= (n + 1/2 - TopRow) / R < y + 1.
    const i128 y = FloorDiv((2 * static_cast<i128>(n) + 1 - 2 * static_cast<i128>(c.TopRow)) * r.Den, 2 * static_cast<i128>(r.Num));
    if (y < 0 || y >= c.Height) continue;
    for (std::int64_t u = -1000 - static_cast<std::int64_t>(n % 2); u < 1000; u += 2) {
      const i128 x = FloorDiv((static_cast<i128>(u) + 1 - c.LeftU) * w.Den, static_cast<i128>(w.Num));
      if (x < 0 || x >= c.Width) continue;
      const std::int64_t twiceK = u + static_cast<std::int64_t>(n);
      const bool cell = twiceK >= 0 && twiceK <= 2 * static_cast<std::int64_t>(n);
      const std::uint32_t pixel = cell ? colourOf(n, static_cast<std::uint64_t>(twiceK / 2)) : 0xFFFFFFFFU;
      auto& s = sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.Width) + static_cast<std::size_t>(x)];
      for (int channel = 0; channel < 3; ++channel) s[static_cast<std::size_t>(channel)] += (pixel >> (8 * channel)) & 0xFFU;
      ++s[3];
    }
  }
  TBitmap picture(c.Width, c.Height);
  TWorkers workers(3);
  TViewPass pass;
  pass.Density = true;
  pass.Samples = 16;  // exact density takes the place of the samples
  pass.Workers = &workers;
  ASSERT_TRUE(painter.Paint(view, picture.View(), {}, pass));
  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      const auto& s = sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.Width) + static_cast<std::size_t>(x)];
      std::uint32_t expected = 0xFFFFFFFFU;
      if (s[3] > 0) {
        expected = 0xFF000000U;
        for (int channel = 0; channel < 3; ++channel) {
          expected |= static_cast<std::uint32_t>((2 * s[static_cast<std::size_t>(channel)] + s[3]) / (2 * s[3]))
                      << (8 * channel);
        }
      }
      ASSERT_EQ(*picture.View().At(x, y), expected) << "pixel " << x << ", " << y << " of " << s[3] << " places";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , DensityPictures,
    testing::Values(
        // The whole of rows 0 ... 319, cells square, the triangle's sides through the pixels.
        TDensityCase{"WholeRowsBy2", 2, false, 2, 0, -320, {10, 1}, {20, 1}, 32, 32},
        TDensityCase{"WholeRowsBy8", 8, false, 2, 0, -320, {10, 1}, {20, 1}, 32, 32},
        TDensityCase{"WholeRowsBy9", 9, false, 3, 0, -320, {10, 1}, {20, 1}, 32, 32},
        // Scales not whole: pixels of 2 or 3 rows and of 5 or 6 places across.
        TDensityCase{"UnevenPixelsBy25", 25, false, 5, 17, -250, {7, 3}, {11, 2}, 80, 120},
        TDensityCase{"UnevenPixelsBy27", 27, false, 3, 3, -200, {9, 4}, {17, 3}, 70, 130},
        TDensityCase{"UnevenPixelsBy7", 7, false, 7, 40, -300, {5, 2}, {13, 4}, 180, 100},
        // Off to the side: most pixels beside the triangle, some across its edge.
        TDensityCase{"BesideTheTriangleBy4", 4, false, 2, 100, 150, {3, 1}, {8, 1}, 40, 60},
        // The exponent's colours, under a prime power and under a modulus of two primes.
        TDensityCase{"ExponentsOf3Under9", 9, true, 3, 0, -320, {5, 2}, {7, 1}, 90, 128},
        TDensityCase{"ExponentsOf2Under12", 12, true, 2, 30, -280, {3, 1}, {9, 2}, 120, 90}),
    [](const testing::TestParamInfo<TDensityCase>& info) { return info.param.Name; });

// The first p^(j+1) rows, j deep, in pixels of p^j / h rows and p^j / w
// positions whose edges follow the blocks (places centred on u + 1, so the
// left edge at 1 - p^(j+1)): each pixel's cells not divisible by p are those
// of the pixels a p^j rows up and (2b - a) p^j positions left, over the
// blocks (a, b) with C(a, b) not divisible by p; the picture is their mix.
TEST(DensityPainting, DeepTopTrianglesAreTheSumOfTheirBlocks) {
  struct TCase {
    std::uint32_t p;
    int j;
    int h, w;  // pixels a block down and across
  };
  for (const TCase c : {TCase{2, 50, 4, 2}, TCase{3, 30, 3, 3}, TCase{5, 22, 5, 1}, TCase{7, 19, 1, 1}}) {
    std::uint64_t block = 1;
    for (int i = 0; i < c.j; ++i) block *= c.p;
    const int height = static_cast<int>(c.p) * c.h;
    const int width = 2 * static_cast<int>(c.p) * c.w;
    const TTriangleView view = TTriangleView::OfScales(
        0, 1 - static_cast<std::int64_t>(block * c.p), TRatio::Of(block, static_cast<std::uint64_t>(c.h)),
        TRatio::Of(block, static_cast<std::uint64_t>(c.w)), width, height);
    const TViewSettings settings = SettingsOf(static_cast<std::int32_t>(c.p), false, c.p);
    TViewPainter painter(settings);
    ASSERT_NE(painter.Density(), nullptr);
    TBitmap picture(width, height);
    TViewPass pass;
    pass.Density = true;
    ASSERT_TRUE(painter.Paint(view, picture.View(), {}, pass));
    std::map<std::pair<int, int>, TPixelDensity> counted;
    const auto density = [&](int x, int y) -> const TPixelDensity& {
      auto [at, fresh] = counted.try_emplace({x, y});
      if (fresh) at->second = PixelDensity(*painter.Density(), view, x, y);
      return at->second;
    };
    for (int y = 0; y < height; ++y) {
      const int a = y / c.h;
      for (int x = 0; x < width; ++x) {
        TCellCount fromBlocks = 0;
        for (int b = 0; b <= a; ++b) {
          if (LucasBinomial(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b), c.p) == 0) continue;
          const int left = x - (2 * b - a) * c.w;
          if (left < 0 || left >= width) continue;
          fromBlocks += density(left, y - a * c.h).Cells[0];
        }
        const TPixelDensity& d = density(x, y);
        ASSERT_TRUE(d.Cells[0] == fromBlocks) << "p = " << c.p << ", pixel " << x << ", " << y;
        // The pixel mixes its non-zero cells, its zero cells and white beside the triangle.
        TCellCount cells = 0;
        for (const TCellCount n : d.Cells) cells += n;
        std::uint32_t expected = 0xFF000000U;
        for (int channel = 0; channel < 3; ++channel) {
          const auto part = [&](TColor colour) { return static_cast<TCellCount>((colour >> (8 * channel)) & 0xFFU); };
          const TCellCount sum = d.Cells[0] * part(settings.Recipe.Colors[1]) +
                                 (cells - d.Cells[0]) * part(settings.Recipe.Colors[0]) + (d.Places - cells) * 255;
          expected |= static_cast<std::uint32_t>((2 * sum + d.Places) / (2 * d.Places)) << (8 * channel);
        }
        ASSERT_EQ(*picture.View().At(x, y), expected) << "p = " << c.p << ", pixel " << x << ", " << y;
      }
    }
  }
}

// Exact density is for the binomials by divisibility under p^e, p <= 7, or
// by valuation of such a p; the others keep their samples.
TEST(DensityPainting, ApplyToTheBinomialsUnderPowersOfSmallPrimesOnly) {
  struct TCase {
    const char* name;
    TRowRule rule;
    TColoring coloring;
    std::uint32_t prime;
    bool exact;
  };
  for (const TCase c : {TCase{"2", {1, 1, 0, 2}, TColoring::Divisibility, 2, true},
                        TCase{"7^2", {1, 1, 0, 49}, TColoring::Divisibility, 7, true},
                        TCase{"11", {1, 1, 0, 11}, TColoring::Divisibility, 11, false},
                        TCase{"two primes", {1, 1, 0, 10}, TColoring::Divisibility, 2, false},
                        TCase{"residues", {1, 1, 0, 3}, TColoring::Residue, 3, false},
                        TCase{"another rule", {2, 1, 0, 3}, TColoring::Divisibility, 3, false},
                        TCase{"M = 1", {1, 1, 1, 3}, TColoring::Divisibility, 3, false},
                        TCase{"valuation of 5 under 10", {1, 1, 0, 10}, TColoring::Valuation, 5, true},
                        TCase{"valuation of 11", {1, 1, 0, 22}, TColoring::Valuation, 11, false}}) {
    TViewSettings s = SettingsOf(c.rule.Modulus, false, c.prime);
    s.Recipe.Rule = c.rule;
    s.Recipe.Coloring = c.coloring;
    const TViewPainter painter(s);
    EXPECT_EQ(painter.Density() != nullptr, c.exact) << c.name;
    // A pixel smaller than a cell either way holds no place at all somewhere.
    const TTriangleView fine = TTriangleView::OfScales(0, -10, {1, 2}, {8, 1}, 10, 10);
    EXPECT_FALSE(painter.ExactDensity(fine)) << c.name;
    EXPECT_EQ(painter.ExactDensity(TTriangleView::OfScale(0, -10, {3, 1}, 10, 10)), c.exact) << c.name;
  }
}

// A new request stops the painting between lines.
TEST(DensityPainting, StopWhenCancelled) {
  TViewPainter painter(SettingsOf(3, false, 3));
  const TTriangleView view = TTriangleView::OfScale(1000000000000ULL, -5000000, {1000, 1}, 64, 64);
  std::atomic<bool> cancel{true};
  TBitmap picture(64, 64);
  TViewPass pass;
  pass.Density = true;
  pass.Cancel = &cancel;
  EXPECT_FALSE(painter.Paint(view, picture.View(), {}, pass));
}

}  // namespace
