// region_bench: the time of region pictures read straight from n and k, on
// one thread and on all, best of several runs.
//   region_bench            592x506 of rows 10^15 ... 10^15+505 under 10000, plain and shaded
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "picture/RegionRender.h"
#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

namespace {

double BestSeconds(const TTriangleView& view, const TRegionJob& job, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const TBitmap picture = RenderRegion(view, job);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  const TTriangleView view = TTriangleView::OfRows(1000000000000000ULL, 1000000000000505ULL, 592, 506);
  TRegionJob job;
  job.Recipe.Rule = {1, 1, 0, 10000};
  job.Recipe.Coloring = TColoring::Residue;
  for (int i = 0; i < 10000; ++i) job.Recipe.Colors.push_back(static_cast<TColor>((i * 2654435761U) & 0xFFFFFFU));
  const int all = UsableThreads();
  std::printf("592x506, rows 10^15 ... 10^15+505, modulus 10000, remainder colours (best of 5)\n");
  for (const int samples : {1, 16}) {
    for (const int threads : {1, all}) {
      TWorkers workers(threads);
      job.Workers = threads > 1 ? &workers : nullptr;
      job.Samples = samples;
      std::printf("  %-22s %2d thread%s  %8.1f ms\n", samples == 1 ? "one entry a pixel" : "--shade, 16 samples",
                  threads, threads == 1 ? " " : "s", 1000 * BestSeconds(view, job, 5));
    }
  }
}
