// shade_bench: the shading painter's cost per cell for each way a row is
// kept (ns per cell on one thread, a row of 500000 entries on 8192 columns),
// and, with --render, a whole corvana-render picture with the painting and
// the encoding split over threads (each timed apart):
//   shade_bench
//   shade_bench --render [--threads=N] [--repeat=R] CORVANA-RENDER-ARGUMENTS...
// --render takes corvana-render's own options and writes the same file
// (ignoring --threads, which it reads itself; N = 0, the default, takes one
// thread per core); it renders R times (default 1) and prints the fastest.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/OutputFile.h"
#include "picture/BmpEncoder.h"
#include "picture/PngEncoder.h"
#include "render/CommandLine.h"
#include "palette/RenderPalette.h"
#include "picture/ShadeColumns.h"
#include "picture/ShadedRender.h"
#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

namespace {

// Times the whole batch with one pair of clock readings and returns the mean seconds per call, so
// the cost of reading the clock is spread over the repeats. 200 calls that take 0.1 s together
// give 0.0005. The count is the divisor, so it must be at least 1.
double Seconds(const std::function<void()>& fn, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void PainterPerCell() {
  constexpr int kRange = 500000;
  constexpr int kWidth = 8192;
  // Row n has n + 1 entries, so the last row of the range, 499999, has 500000.
  const int n = kRange - 1;
  const auto count = static_cast<std::size_t>(n) + 1;
  const TShadeGeometry g(kRange, kWidth, 7000);
  // The fixed seed gives the same entries and colours on each run, which keeps timings comparable.
  std::mt19937_64 random(1);
  // 500000 / 64 is 7812 full words; the two more hold the remaining 32 entries and one spare word.
  const std::size_t words = count / 64 + 2;
  std::vector<std::uint64_t> bits(words), zero(words), positive(words);
  for (std::size_t i = 0; i + 2 < words; ++i) bits[i] = random();
  bits[words - 2] &= (std::uint64_t{1} << (count % 64)) - 1;
  std::vector<std::int16_t> values16(count + 1);
  std::vector<std::int32_t> values32(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    // The remainders run from 0 to 9972 and so fit 16 bits. The 32-bit row copies them, so both
    // widths are timed on equal data.
    values16[i] = static_cast<std::int16_t>(random() % 9973);
    values32[i] = values16[i];
  }
  // One colour for each value an entry can have, 0 to 9972.
  std::vector<TPackedDark> dark(9973);
  for (auto& d : dark) d = PackedDarkOf(static_cast<std::int32_t>(random() & 0xFFFFFF));
  std::vector<std::int64_t> acc(3 * kWidth), rest(kWidth);
  std::vector<std::uint32_t> prefix;
  const int x0 = g.FirstColumn(n);
  const int x1 = g.LastColumn(n);
  // Turns the seconds for one pass over the row into nanoseconds per entry: 0.0005 s over 500000
  // entries prints as 1.000.
  const auto report = [&](const char* what, double seconds) {
    std::printf("  %-44s %7.3f ns/cell\n", what, seconds * 1e9 / static_cast<double>(count));
  };
  std::printf("Shading painter, one thread, row of %zu entries on %d columns:\n", count, kWidth);
  report("bits (mask of 1s, the 0s as the rest)",
         Seconds([&] { AddMaskColumns(g, n, bits, x0, x1, acc.data(), rest.data(), prefix); }, 200));
  // Has to run before the two indented measurements, which read the masks it makes. A 16-bit row
  // costs this figure plus one of those two, not their sum.
  report("16-bit, masks made from the entries", Seconds([&] {
           MaskRow(std::span<const std::int16_t>(values16).first(count), zero, positive);
         }, 50));
  report("  then a mask of positives, 0s as the rest",
         Seconds([&] { AddMaskColumns(g, n, positive, x0, x1, acc.data(), rest.data(), prefix); }, 200));
  report("  or masks of 0s and of positives",
         Seconds([&] {
           // Both calls fall within one timing, as this way needs two passes. No rest is asked
           // for, so the rest buffer is free to take the second pass's sums.
           AddMaskColumns(g, n, zero, x0, x1, acc.data(), nullptr, prefix);
           AddMaskColumns(g, n, positive, x0, x1, rest.data(), nullptr, prefix);
         }, 200));
  report("32-bit, masks made from the entries", Seconds([&] {
           MaskRow(std::span<const std::int32_t>(values32).first(count), zero, positive);
         }, 50));
  report("16-bit entries coloured one by one (remainder)",
         Seconds([&] { AddValueColumns(g, n, values16, dark, false, x0, x1, acc.data()); }, 20));
  report("32-bit entries coloured one by one (remainder)",
         Seconds([&] { AddValueColumns(g, n, values32, dark, false, x0, x1, acc.data()); }, 20));
}

// Takes its own two options out of the arguments, lets ParseCommandLine read the others, then
// renders, encodes and writes the picture.
int Render(std::vector<std::string> args) {
  int threads = 0;
  int repeats = 1;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a.rfind("--repeat=", 0) == 0) {
      // atoi gives 0 for text that is no number, so --repeat=x means one render, and --threads=x
      // falls through to UsableThreads() below. The offsets 9 and 10 are the lengths of the two
      // prefixes.
      repeats = std::max(1, std::atoi(a.c_str() + 9));
    } else if (a.rfind("--threads=", 0) == 0) {
      threads = std::atoi(a.c_str() + 10);
    } else {
      rest.push_back(a);
    }
  }
  if (threads <= 0) threads = UsableThreads();
  const TRenderOptions o = ParseCommandLine(rest).Options;
  TRenderJob job;
  job.Recipe.Rule = {o.Settings.K, o.Settings.L, o.Settings.M, o.Settings.Modulus};
  job.Range = o.Settings.Range;
  job.Recipe.SetMode(o.Mode);
  job.Recipe.LockOnes = o.LockOnes;
  job.Recipe.Colors = RenderColors(o.Settings.Modulus, o.Drawing, o.BlackZero, {});
  job.Width = o.Width;
  job.Height = o.Height;
  TOutputFile output(o.Output, o.Force);
  // Made outside the timed parts and shared by the renders and the encoder. The lambda below holds
  // it by reference, so it must outlive parallel.
  TWorkers workers(threads);
  if (threads > 1) job.Workers = &workers;
  TShadeParallel parallel;
  parallel.Parts = threads;
  parallel.Run = [&workers](int parts, const std::function<void(int)>& fn) { workers.Run(parts, fn); };
  // Only a placeholder: repeats is at least 1, so a real picture replaces it before encoding.
  TBitmap picture(1, 1);
  double seconds = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    picture = RenderShaded(job, {}, TShadedRows::AsHeld, parallel);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The first time is taken as it is, since the minimum with the initial 0 would stay 0. Times
    // of 1.2, 0.9 and 1.0 leave 0.9.
    seconds = r == 0 ? s : std::min(seconds, s);
  }
  // Encoding is timed once, on the last picture rendered, and the clock is read again before
  // Commit, so writing the file is not counted.
  const auto encodeStart = std::chrono::steady_clock::now();
  const std::vector<std::uint8_t> file = o.Format == TOutputFormat::Png ? EncodePng(picture, &workers) : EncodeBmp(picture, &workers);
  const double encode = std::chrono::duration<double>(std::chrono::steady_clock::now() - encodeStart).count();
  output.Commit(file);
  std::fprintf(stderr, "shade_bench: rendered in %.3f s (fastest of %d) on %d threads, encoded in %.2f s (%zu bytes)\n", seconds,
               repeats, threads, encode, file.size());
  return 0;
}

}  // namespace

// --render counts only as the first argument; otherwise the painter is measured and the arguments
// are ignored.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--render") return Render({args.begin() + 1, args.end()});
  PainterPerCell();
  return 0;
}
