/*
 * Draws random cases for the row recurrence and compares the engine with a plain loop that
 * computes the same rows. A case carries the coefficients, modulus, row count, lock seed and
 * sample positions, and its choices follow from these, so a failing one can be run again. One
 * check advances the engine row by row, one in blocks of rows on worker threads, and one compares
 * finished pictures pixel by pixel. Each stops at its first mismatch and returns it as text beside
 * the counts of rows and cells compared.
 */
#include "EngineCheck.h"

#include <algorithm>
#include <array>
#include <limits>
#include <sstream>
#include <vector>

#include "PlainRows.h"
#include "palette/ColorSelection.h"
#include "triangle/RowRecurrence.h"
#include "picture/TriangleDrawing.h"
#include "triangle/Workers.h"

namespace {

// The splitmix64 generator. The state is advanced in place, so repeated calls on one variable walk
// through a sequence fixed by its starting value.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Copies the bits instead of converting the value: 0xFFFFFFFF becomes -1 and 0x80000000 the
// smallest 32-bit integer.
std::int32_t AsSigned(std::uint32_t w) {
  std::int32_t v = 0;
  static_assert(sizeof v == sizeof w);
  __builtin_memcpy(&v, &w, sizeof v);
  return v;
}

// Coefficients from the small ones that make the familiar pictures to ones
// that overflow 32 bits at the first product.
std::int32_t DrawCoefficient(const TWordSource& next) {
  // Values around the limits of 32-bit arithmetic: 65536 squared is 2^32, and 46341 is the
  // smallest integer whose square exceeds the signed maximum.
  static constexpr std::array<std::int32_t, 12> kSpecial = {
      0, 1, -1, 2, -2, 65536, -65536, 46341, std::numeric_limits<std::int32_t>::max(),
      std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() - 1, 3};
  // Both words are drawn before the switch, so a call uses two words whichever kind comes up.
  // Kinds 0 to 2 give -3 to 3, and kinds 6 and 7 any 32-bit value.
  const std::uint32_t kind = next() % 8;
  const std::uint32_t w = next();
  switch (kind) {
    case 0:
    case 1:
    case 2: return static_cast<std::int32_t>(w % 7) - 3;
    case 3: return static_cast<std::int32_t>(w % 201) - 100;
    case 4: return kSpecial[w % kSpecial.size()];
    case 5: return static_cast<std::int32_t>(w % 20001) - 10000;
    default: return AsSigned(w);
  }
}

// The result lies in 1 to 10000 and is never 0, so a remainder by it is defined. A third of the
// kinds cover that whole span, a third stay at 200 or below, and the rest pick from the list.
std::int32_t DrawModulus(const TWordSource& next) {
  static constexpr std::array<std::int32_t, 20> kSpecial = {1,   2,   3,   4,   5,    7,    8,    16,   31,   64,
                                                           97,  127, 128, 129, 255,  256,  257,  4096, 9973, 10000};
  const std::uint32_t kind = next() % 3;
  const std::uint32_t w = next();
  if (kind == 0) return static_cast<std::int32_t>(w % 10000) + 1;
  if (kind == 1) return static_cast<std::int32_t>(w % 200) + 1;
  return kSpecial[w % kSpecial.size()];
}

}  // namespace

// Depends on nothing but the case and n, so rows can be asked for in any order, and repeatedly,
// with the same answer. The seed is mixed with n in a local copy, which leaves the case unchanged.
bool TEngineCase::LockAt(int n) const {
  std::uint64_t s = LockSeed ^ (static_cast<std::uint64_t>(n) * 0x9E3779B97F4A7C15ULL);
  switch (LockPattern % 5) {
    case 0: return false;
    case 1: return true;
    case 2: return (SplitMix(s) & 1) != 0;              // any row
    // With LockSeed % 37 equal to 4 the runs are 5 rows long: rows 0 to 4 are off, 5 to 9 on, 10
    // to 14 off again.
    case 3: return (n / (1 + LockSeed % 37)) % 2 == 1;  // runs of rows
    default: return SplitMix(s) % 97 == 0;              // now and then
  }
}

std::string TEngineCase::Describe() const {
  std::ostringstream out;
  out << "K=" << K << " L=" << L << " M=" << M << " modulus=" << Modulus << " range=" << Range
      << " lockPattern=" << LockPattern % 5 << " lockSeed=" << LockSeed << " samples=" << Samples.size();
  return out.str();
}

TEngineCase DrawCase(const TWordSource& next, int maxRange) {
  TEngineCase c;
  c.K = DrawCoefficient(next);
  c.L = DrawCoefficient(next);
  c.M = next() % 3 == 0 ? 0 : DrawCoefficient(next);
  // Overrides the coefficients after they were drawn, so about a quarter of the cases are plain
  // Pascal triangles whatever the words before gave.
  if (next() % 4 == 0) {  // the binomial coefficients
    c.K = 1;
    c.L = 1;
    c.M = 0;
  }
  c.Modulus = DrawModulus(next);
  // At least 2, so that the divisor top - 1 below is never 0. One shape in four draws a Range from
  // 2 to 41, the others from 2 to top.
  const int top = std::max(maxRange, 2);
  const std::uint32_t shape = next() % 4;
  const std::uint32_t w = next();
  c.Range = shape == 0 ? 2 + static_cast<int>(w % 40) : 2 + static_cast<int>(w % static_cast<std::uint32_t>(top - 1));
  c.LockPattern = next();
  c.LockSeed = (static_cast<std::uint64_t>(next()) << 32) | next();
  if (next() % 2 == 0) {
    // A few entries, so that rows soon count as long next to them.
    const int count = 1 + static_cast<int>(next() % 40);
    for (int j = 0; j < count; ++j) c.Samples.push_back(static_cast<int>(next() % static_cast<std::uint32_t>(c.Range)));
    // Ascending positions without duplicates: draws of 7, 3, 7 leave 3, 7. The checks rely on the
    // order, since they stop at the first sample beyond the current row.
    std::sort(c.Samples.begin(), c.Samples.end());
    c.Samples.erase(std::unique(c.Samples.begin(), c.Samples.end()), c.Samples.end());
  }
  return c;
}

TCheckResult CheckRows(const TEngineCase& c) {
  TCheckResult result;
  TRowRecurrence engine;
  TPlainRows plain;
  const bool sampled = !c.Samples.empty();
  if (sampled) {
    engine.Start(c.Range, c.Samples);
  } else {
    engine.Start(c.Range);
  }
  plain.Start(c.Range);
  const auto mismatch = [&](int n, std::size_t i, std::int32_t got, std::int32_t want) {
    std::ostringstream out;
    out << c.Describe() << ": row " << n << " entry " << i << " is " << got << ", the plain loop gives " << want;
    result.Mismatch = out.str();
  };
  // Row 0 is set up by Start, so stepping begins at 1. Both sides must take every row in order
  // with the same lock, because each row is made from the one before.
  for (int n = 1; n < c.Range; ++n) {
    const bool lock = c.LockAt(n);
    engine.Advance(n, c.K, c.L, c.M, c.Modulus, lock);
    plain.Advance(n, c.K, c.L, c.M, c.Modulus, lock);
    const auto want = plain.Row();
    ++result.Rows;
    if (sampled) {
      const auto got = engine.SampleValues();
      // Row n has the entries 0 to n, so a sample at 5 is first compared in row 5.
      for (std::size_t j = 0; j < c.Samples.size() && c.Samples[j] <= n; ++j) {
        const auto i = static_cast<std::size_t>(c.Samples[j]);
        ++result.Cells;
        if (j >= got.size() || got[j] != want[i]) {
          // -999999 is reported when the engine returned too few values to have one at this place.
          mismatch(n, i, j < got.size() ? got[j] : -999999, want[i]);
          return result;
        }
      }
      continue;
    }
    const auto got = engine.Row();
    result.Cells += n + 1;
    for (std::size_t i = 0; i < want.size(); ++i) {
      // The sizes are compared inside the loop so that a row of the wrong length is reported like
      // a wrong entry, at entry 0.
      if (got.size() != want.size() || got[i] != want[i]) {
        mismatch(n, i, i < got.size() ? got[i] : -999999, want[i]);
        return result;
      }
    }
  }
  return result;
}

TCheckResult CheckBlockedRows(const TEngineCase& c, TWorkers& workers) {
  TCheckResult result;
  // A stream apart from the one LockAt uses but made from the same seed, so the split and the
  // block lengths come back with the case.
  std::uint64_t s = c.LockSeed ^ 0x5DEECE66DULL;
  TRowRecurrence::TSplit split;
  switch (SplitMix(s) % 3) {
    case 0: break;  // the defaults
    case 1: split = {1, 1, 0}; break;
    // A braced list is evaluated left to right, which fixes which draw goes to which field.
    default: split = {1 + static_cast<std::int64_t>(SplitMix(s) % 200), 1, 1 + static_cast<int>(SplitMix(s) % 19)}; break;
  }
  TRowRecurrence engine;
  engine.UseWorkers(&workers, split);
  const bool sampled = !c.Samples.empty();
  if (sampled) {
    engine.Start(c.Range, c.Samples);
  } else {
    engine.Start(c.Range);
  }
  TPlainRows plain;
  plain.Start(c.Range);
  const auto mismatch = [&](int n, std::size_t i, std::int32_t got, std::int32_t want) {
    std::ostringstream out;
    out << c.Describe() << " on " << workers.Threads() << " threads, tiles " << split.Tiles << " width "
        << split.MinTileElements << ": row " << n << " entry " << i << " is " << got << ", the plain loop gives " << want;
    result.Mismatch = out.str();
  };
  std::vector<std::uint8_t> locks;
  std::vector<std::int32_t> sampleRows;
  int n = 1;
  while (n < c.Range) {
    // Blocks of up to 300 or up to 20 rows, cut to the rows left: with Range 100 and n at 90, at
    // most 10.
    const int count = std::min(c.Range - n, 1 + static_cast<int>(SplitMix(s) % (SplitMix(s) % 2 == 0 ? 300 : 20)));
    locks.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) locks[static_cast<std::size_t>(r)] = c.LockAt(n + r) ? 1 : 0;
    // One group of Samples.size() values for each row of the block. With 3 samples, sample 1 of
    // the block's row 2 is at 2 * 3 + 1 = 7.
    sampleRows.assign(sampled ? static_cast<std::size_t>(count) * c.Samples.size() : 0, 0);
    engine.AdvanceRows(n, locks, c.K, c.L, c.M, c.Modulus, sampleRows);
    for (int r = 0; r < count; ++r) {
      const int row = n + r;
      plain.Advance(row, c.K, c.L, c.M, c.Modulus, locks[static_cast<std::size_t>(r)] != 0);
      ++result.Rows;
      // Without samples only the last row of a block is compared, further down, but the plain loop
      // still has to pass through all of them to get there.
      if (!sampled) continue;
      const auto want = plain.Row();
      for (std::size_t j = 0; j < c.Samples.size() && c.Samples[j] <= row; ++j) {
        const auto i = static_cast<std::size_t>(c.Samples[j]);
        const std::int32_t got = sampleRows[static_cast<std::size_t>(r) * c.Samples.size() + j];
        ++result.Cells;
        if (got != want[i]) {
          mismatch(row, i, got, want[i]);
          return result;
        }
      }
    }
    n += count;
    // n already points at the next block here, so the row compared, and named in a mismatch, is n
    // - 1.
    if (sampled) continue;
    const auto want = plain.Row();
    const auto got = engine.Row();
    result.Cells += static_cast<long long>(want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (got.size() != want.size() || got[i] != want[i]) {
        mismatch(n - 1, i, i < got.size() ? got[i] : -999999, want[i]);
        return result;
      }
    }
  }
  return result;
}

// Paints one case in three ways and takes the slow picture as the reference for the other two. The
// stepped drawing has to run first, because the rows it visits settle the lock sequence in lockOf
// that the later loop reads.
TCheckResult CheckPicture(const TEngineCase& c, bool remainderMode) {
  constexpr int kWidth = 800;
  constexpr int kHeight = 600;
  const TDrawingArea area{};
  const TColorMode mode = remainderMode ? TColorMode::Remainder : TColorMode::DivisibleOnly;
  // Indexed by remainder, so at least Modulus long. The lower bound of 100 also keeps colors[1],
  // used for the apex, in range when the modulus is 1.
  std::vector<TColor> colors(static_cast<std::size_t>(std::max(c.Modulus, 100)));
  std::uint64_t s = c.LockSeed;
  for (TColor& color : colors) color = static_cast<TColor>(SplitMix(s) & 0xFFFFFF);

  std::vector<std::uint32_t> fast(kWidth * kHeight, PixelOf(clWhite));
  std::vector<std::uint32_t> slow(kWidth * kHeight, PixelOf(clWhite));
  const TPixelView fastView{fast, kWidth, kHeight, kWidth, 0, 0};
  const TPixelView slowView{slow, kWidth, kHeight, kWidth, 0, 0};

  // Painted only where it stays visible, with rows read straight from n and k
  // where a closed form holds. The rows it passes over take the Lock Ones of
  // the step before, so that is the sequence of Lock Ones all three follow.
  std::vector<std::uint32_t> lazy(kWidth * kHeight, PixelOf(clWhite));
  const TPixelView lazyView{lazy, kWidth, kHeight, kWidth, 0, 0};
  std::vector<std::uint8_t> lockOf(static_cast<std::size_t>(c.Range), 0);
  {
    TTriangleDrawing stepped(area, {c.K, c.L, c.M, c.Modulus, c.Range}, TRowSource::Best);
    stepped.PaintApex(lazyView, colors);
    int before = 0;
    for (int n = 1; n < c.Range; n = stepped.NextRow(n)) {
      // If the drawing steps from row 4 to row 9, rows 5 to 8 get the lock of row 4, and only row
      // 9 asks LockAt.
      for (int r = before + 1; r < n; ++r) lockOf[static_cast<std::size_t>(r)] = lockOf[static_cast<std::size_t>(before)];
      lockOf[static_cast<std::size_t>(n)] = c.LockAt(n) ? 1 : 0;
      stepped.Step(lazyView, n, lockOf[static_cast<std::size_t>(n)] != 0, mode, colors);
      before = n;
    }
  }

  TTriangleDrawing drawing(area, {c.K, c.L, c.M, c.Modulus, c.Range});
  drawing.PaintApex(fastView, colors);

  // The picture the long way: every colour pass over every cell.
  const TDrawingLayout layout(area, c.Range);
  TRowTracker rows(area, layout);
  TPlainRows plain;
  plain.Start(c.Range);
  // The apex is painted apart because the loop below starts at row 1.
  slowView.Fill(layout.ApexRect(), colors[1]);
  std::vector<int> X(static_cast<std::size_t>(layout.MaxBoundaryCount()) + 2);

  TCheckResult result;
  for (int n = 1; n < c.Range; ++n) {
    const bool lock = lockOf[static_cast<std::size_t>(n)] != 0;
    drawing.PaintRow(fastView, n, lock, mode, colors);
    const TRowExtent extent = rows.Next(n);
    plain.Advance(n, c.K, c.L, c.M, c.Modulus, lock);
    layout.Boundaries(n, X);
    const auto row = plain.Row();
    const int items = layout.PaintedCount(n);
    for (std::int32_t i = 0; i < c.Modulus; ++i) {
      for (int j = 0; j < items; ++j) {
        const std::int32_t v = row[static_cast<std::size_t>(layout.EntryOf(j))];
        // With modulus 7 an entry of 3 is painted in pass 3 with colors[3] in Remainder mode, but
        // in pass 1 with colors[1] in the other, where pass 0 takes the multiples.
        const bool selected = remainderMode ? v == i : (i == 0 ? v == 0 : v > 0);
        if (selected) slowView.Fill({X[static_cast<std::size_t>(j)], extent.Top, X[static_cast<std::size_t>(j) + 1], extent.Bottom}, colors[static_cast<std::size_t>(i)]);
      }
      // Two passes cover the divisible-only picture. With modulus 1 the loop ends by itself after
      // pass 0.
      if (!remainderMode && i == 1) break;
    }
    ++result.Rows;
    result.Cells += items;
  }
  // Compared only once all rows are painted, so what counts is the finished picture, not the order
  // or number of fills. All three started white, so a pixel nobody painted agrees.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (fastView.ColorAt(x, y) != slowView.ColorAt(x, y)) {
        std::ostringstream out;
        out << c.Describe() << (remainderMode ? " Remainder" : " Divisible Only") << ": pixel (" << x << ", " << y
            << ") is " << std::hex << fastView.ColorAt(x, y) << ", the colour passes give " << slowView.ColorAt(x, y);
        result.Mismatch = out.str();
        return result;
      }
      if (lazyView.ColorAt(x, y) != slowView.ColorAt(x, y)) {
        std::ostringstream out;
        out << c.Describe() << (remainderMode ? " Remainder" : " Divisible Only") << ", painted where visible: pixel ("
            << x << ", " << y << ") is " << std::hex << lazyView.ColorAt(x, y) << ", the colour passes give "
            << slowView.ColorAt(x, y);
        result.Mismatch = out.str();
        return result;
      }
    }
  }
  return result;
}
