#include "picture/DensityPaint.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "triangle/RegionDigitCounts.h"
#include "triangle/Workers.h"

namespace {

__extension__ typedef __int128 i128;

// Pixel lines a band, the unit handed to a thread: its top corners are
// counted twice, once for the band above.
constexpr int kBandLines = 16;
// Corners of a line counted together (TRegionDigitCounts::Prefixes).
constexpr std::size_t kRunCorners = 16;
constexpr std::uint64_t kRowsEnd = TTriangleView::kMaxRow + 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFU;

i128 FloorDiv(i128 a, i128 b) {
  const i128 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
i128 CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }

// The first row whose centre (n + 1/2) lies at or below line y's top edge,
// TopRow + y RowsPerPixel: n >= TopRow + (2 y Num - Den) / (2 Den); rows end at 10^18.
std::uint64_t RowCorner(const TTriangleView& view, int y) {
  const TRatio r = view.RowsPerPixel();
  const i128 offset = CeilDiv(i128{2} * y * static_cast<i128>(r.Num) - static_cast<i128>(r.Den),
                              i128{2} * static_cast<i128>(r.Den));
  const i128 n = static_cast<i128>(view.TopRow()) + offset;
  return static_cast<std::uint64_t>(std::min<i128>(n, kRowsEnd));
}

// The first position whose centre (u + 1) lies at or right of column x's
// left edge, LeftU + x UPerPixel.
i128 UCorner(const TTriangleView& view, int x) {
  const TRatio w = view.UPerPixel();
  return static_cast<i128>(view.LeftU()) - 1 + CeilDiv(i128{x} * static_cast<i128>(w.Num), static_cast<i128>(w.Den));
}

// Whole numbers of parity `parity` below x, less those below 0 (for x < 0, minus those in [x, 0)).
i128 OfParityBelow(i128 x, int parity) { return FloorDiv(x + 1 - parity, 2); }

// The places (n, u), u of n's parity, of rows [n0, n1) and positions [u0, u1).
TCellCount Places(std::uint64_t n0, std::uint64_t n1, i128 u0, i128 u1) {
  if (n1 <= n0 || u1 <= u0) return 0;
  TCellCount places = 0;
  for (int parity = 0; parity < 2; ++parity) {
    const i128 rows = OfParityBelow(static_cast<i128>(n1), parity) - OfParityBelow(static_cast<i128>(n0), parity);
    const i128 us = OfParityBelow(u1, parity) - OfParityBelow(u0, parity);
    places += static_cast<TCellCount>(rows) * static_cast<TCellCount>(us);
  }
  return places;
}

// U clamped into the counter's reach (every cell of a row up to 10^18 lies within it).
std::int64_t Clamped(i128 u) {
  constexpr i128 kReach = static_cast<i128>(kRowsEnd) + 2;
  return static_cast<std::int64_t>(std::clamp<i128>(u, -kReach, kReach));
}

struct TPainting {
  const TDensityClasses& Classes;
  std::span<const TColor> Colors;
  const TTriangleView& View;
  const TRegionDigitCounts& Counter;
  std::vector<std::uint64_t> Rows;  // the row corners, Height() + 1
  std::vector<i128> Us;             // the position corners, Width() + 1
  std::vector<std::int64_t> ClampedUs;  // the same within the counter's reach
  std::vector<std::uint32_t> ClassPixels;  // the pixel of each class
};

// The mean colour of `places` places: cells[c] of class c, the rest white.
std::uint32_t MixedPixel(const TPainting& p, TCellCount places, std::span<TCellCount> cells) {
  if (places == 0) return kWhite;
  TCellCount counted = 0;
  for (const TCellCount c : cells) counted += c;
  TCellCount white = places - counted;
  // Sums of 255 times the places stay below 2^128: beyond 2^119 places (a
  // view of more than 2^60 rows by 2^59 positions a pixel) the counts are
  // halved until they fit, which moves a colour by far less than a unit.
  while (places >= (TCellCount{1} << 119)) {
    for (TCellCount& c : cells) c >>= 1;
    white >>= 1;
    places = white;
    for (const TCellCount c : cells) places += c;
  }
  std::array<TCellCount, 3> sums{255 * white, 255 * white, 255 * white};
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::uint32_t pixel = p.ClassPixels[c];
    for (int channel = 0; channel < 3; ++channel) {
      sums[static_cast<std::size_t>(channel)] += cells[c] * ((pixel >> (8 * channel)) & 0xFFU);
    }
  }
  std::uint32_t pixel = 0xFF000000U;
  for (int channel = 0; channel < 3; ++channel) {
    const TCellCount mean = (2 * sums[static_cast<std::size_t>(channel)] + places) / (2 * places);
    pixel |= static_cast<std::uint32_t>(mean) << (8 * channel);
  }
  return pixel;
}

// Lines y0 ... y1-1, counts of type T (64 bits wrapping where no pixel
// holds 2^63 places, else 128).
template <class T>
bool PaintBand(const TPainting& p, const TPixelView& pixels, int y0, int y1, const std::atomic<bool>* cancel) {
  const int width = p.View.Width();
  const auto classes = static_cast<std::size_t>(p.Counter.Classes());
  const std::size_t corners = static_cast<std::size_t>(width) + 1;
  std::vector<T> above(corners * classes);
  std::vector<T> below(corners * classes);
  std::vector<TCellCount> cells(classes);
  // The corners of a line in runs of kRunCorners, which share their high digits.
  const auto cornersOf = [&](int y, std::vector<T>& into) {
    std::fill(into.begin(), into.end(), T{0});
    const std::uint64_t n = p.Rows[static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < corners; x += kRunCorners) {
      const std::size_t run = std::min(kRunCorners, corners - x);
      p.Counter.Prefixes(n, std::span<const std::int64_t>(p.ClampedUs.data() + x, run),
                         std::span<T>(into.data() + x * classes, run * classes));
    }
  };
  cornersOf(y0, above);
  for (int y = y0; y < y1; ++y) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    cornersOf(y + 1, below);
    const std::uint64_t n0 = p.Rows[static_cast<std::size_t>(y)];
    const std::uint64_t n1 = p.Rows[static_cast<std::size_t>(y) + 1];
    std::uint32_t* line = pixels.At(0, y);
    for (int x = 0; x < width; ++x) {
      const auto left = static_cast<std::size_t>(x) * classes;
      const std::size_t right = left + classes;
      for (std::size_t c = 0; c < classes; ++c) {
        // Modulo 2^64 or 2^128: the pixel's own count is below either.
        const T count = below[right + c] - below[left + c] - above[right + c] + above[left + c];
        cells[c] = static_cast<TCellCount>(count);
      }
      line[x] = MixedPixel(p, Places(n0, n1, p.Us[static_cast<std::size_t>(x)], p.Us[static_cast<std::size_t>(x) + 1]),
                           cells);
    }
    std::swap(above, below);
  }
  return true;
}

// The classes the counter tells apart for `lastRow`: every class up to the
// exponent's cap, or one past the most carries rows to lastRow have.
int CapFor(const TDensityClasses& classes, std::uint64_t lastRow) {
  int digits = 0;
  for (std::uint64_t n = lastRow; n > 0; n /= classes.Prime) ++digits;
  const int cap = static_cast<int>(classes.Colors.size()) - 1;
  return std::clamp(std::min(cap, digits + 1), 1, TRegionDigitCounts::kMaxCap);
}

}  // namespace

bool DensityFits(const TTriangleView& view) {
  const TRatio rows = view.RowsPerPixel();
  const TRatio u = view.UPerPixel();
  return rows.Num >= rows.Den && u.Num >= 2 * u.Den;
}

bool PaintDensity(const TDensityClasses& classes, std::span<const TColor> colors, const TTriangleView& view,
                  const TPixelView& pixels, TWorkers* workers, const std::atomic<bool>* cancel,
                  const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  if (!DensityFits(view)) throw std::invalid_argument("exact density needs a row and a cell a pixel or more");
  if (pixels.Width != view.Width() || pixels.Height != view.Height()) {
    throw std::invalid_argument("the picture is not of the view's size");
  }
  std::vector<std::uint64_t> rows(static_cast<std::size_t>(view.Height()) + 1);
  for (int y = 0; y <= view.Height(); ++y) rows[static_cast<std::size_t>(y)] = RowCorner(view, y);
  const std::uint64_t lastRow = std::max<std::uint64_t>(rows.back(), 1) - 1;
  const TRegionDigitCounts counter(classes.Prime, CapFor(classes, lastRow), lastRow);
  TPainting p{classes, colors, view, counter, std::move(rows), {}, {}, {}};
  p.Us.resize(static_cast<std::size_t>(view.Width()) + 1);
  for (int x = 0; x <= view.Width(); ++x) p.Us[static_cast<std::size_t>(x)] = UCorner(view, x);
  for (const i128 u : p.Us) p.ClampedUs.push_back(Clamped(u));
  for (int c = 0; c < counter.Classes(); ++c) {
    const int index = classes.Colors[std::min<std::size_t>(static_cast<std::size_t>(c), classes.Colors.size() - 1)];
    p.ClassPixels.push_back(index < 0 || static_cast<std::size_t>(index) >= colors.size()
                                ? kWhite
                                : PixelOf(colors[static_cast<std::size_t>(index)]));
  }
  // The most places a pixel holds: a row and two positions more than its size.
  const long double most = (static_cast<long double>(view.RowsPerPixel().Num) / view.RowsPerPixel().Den + 2) *
                           (static_cast<long double>(view.UPerPixel().Num) / view.UPerPixel().Den + 2);
  const bool narrow = most < 9.0e18L;
  std::atomic<bool> stopped{false};
  const int bands = (view.Height() + kBandLines - 1) / kBandLines;
  const auto band = [&](int i) {
    const int y0 = i * kBandLines;
    const int y1 = std::min(view.Height(), y0 + kBandLines);
    const bool done = narrow ? PaintBand<std::uint64_t>(p, pixels, y0, y1, cancel)
                             : PaintBand<TCellCount>(p, pixels, y0, y1, cancel);
    if (!done) stopped = true;
  };
  const int threads = workers != nullptr ? workers->Threads() : 1;
  const int perRound = progress ? threads * 2 : bands;
  for (int first = 0; first < bands; first += perRound) {
    const int count = std::min(perRound, bands - first);
    if (workers != nullptr) {
      workers->Run(count, [&](int i) { band(first + i); });
    } else {
      for (int i = 0; i < count; ++i) band(first + i);
    }
    if (stopped || (cancel != nullptr && cancel->load(std::memory_order_relaxed))) return false;
    if (progress) progress(static_cast<std::uint64_t>(first + count), static_cast<std::uint64_t>(bands));
  }
  return true;
}

TPixelDensity PixelDensity(const TDensityClasses& classes, const TTriangleView& view, int x, int y) {
  return PixelsDensity(classes, view, x, y, x + 1, y + 1);
}

TPixelDensity PixelsDensity(const TDensityClasses& classes, const TTriangleView& view, int x0, int y0, int x1, int y1) {
  const std::uint64_t n0 = RowCorner(view, y0);
  const std::uint64_t n1 = RowCorner(view, y1);
  const i128 u0 = UCorner(view, x0);
  const i128 u1 = UCorner(view, x1);
  const std::uint64_t lastRow = std::max<std::uint64_t>(n1, 1) - 1;
  const TRegionDigitCounts counter(classes.Prime, CapFor(classes, lastRow), lastRow);
  TPixelDensity d;
  d.Places = Places(n0, n1, u0, u1);
  d.Cells.assign(static_cast<std::size_t>(counter.Classes()), 0);
  counter.Region(n0, n1, Clamped(u0), Clamped(u1), d.Cells);
  return d;
}
