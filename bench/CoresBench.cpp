// cores_bench: what the threads buy, each figure as the ratio it is judged
// by, measured side by side in one run (the median of --repeats runs of each):
//  1. the thread count the process may use (affinity mask, cgroup quota);
//  2. rows computed row by row, in blocks: K=3 L=5 M=1 mod 97 and the 32-bit
//     rule K=123457 L=-98765 M=11 mod 9999, on 1 thread, 2 and all;
//  3. --stats of a modulus counted row by row: -m 6 -r 200000, 1 thread against all;
//  4. residues of whole rows deep under a prime: -m 9973, rows 10^15 ... 10^15+505.
// Each line also says how many threads' worth of processor time the run
// took ("busy"): threads waiting for the others sleep rather than spin.
// --cores=0,1 (or 2-14) pins the whole run to those CPUs first (as taskset -c 0,1
// would), so "all" is then their count; --rows=N shortens section 2.

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "triangle/CellCounts.h"
#include "triangle/RowRecurrence.h"
#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::int64_t gSink = 0;

double SecondsOf(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time the whole process has used so far, every thread's.
double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct TTiming {
  double Seconds = 0;  // the median run's
  double Busy = 0;     // processor time over all runs per second of them: how many threads were kept busy
};

TTiming MedianOf(int repeats, const std::function<void()>& f) {
  std::vector<double> times;
  const double cpuBefore = ProcessorSeconds();
  for (int i = 0; i < repeats; ++i) times.push_back(SecondsOf(f));
  const double cpu = ProcessorSeconds() - cpuBefore;
  double wall = 0;
  for (const double t : times) wall += t;
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], wall > 0 ? cpu / wall : 0};
}

// The thread counts to compare: 1, 2 and all, each once.
std::vector<int> CountsToTry(int all) {
  std::vector<int> counts{1, 2, all};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

struct TRule {
  const char* Name;
  std::int32_t K, L, M, Modulus;
};

// Rows 1 ... rows-1 in blocks, as the pictures compute them.
void BlockedRows(const TRule& r, int rows, TWorkers* workers) {
  TRowRecurrence engine;
  engine.UseWorkers(workers);
  engine.Start(rows);
  const std::vector<std::uint8_t> locks(4096, 0);
  for (int n = 1; n < rows;) {
    const int count = std::min(rows - n, static_cast<int>(locks.size()));
    engine.AdvanceRows(n, std::span(locks).first(static_cast<std::size_t>(count)), r.K, r.L, r.M, r.Modulus);
    n += count;
  }
  gSink = gSink + engine.Value(rows / 2);
}

// Prints one line per thread count: the median time and the ratio to one thread.
void RatioLines(const char* name, const std::string& goal, int all, int repeats,
                const std::function<void(TWorkers*)>& run) {
  double one = 0;
  for (const int threads : CountsToTry(all)) {
    TWorkers workers(threads);
    const TTiming timing = MedianOf(repeats, [&] { run(threads == 1 ? nullptr : &workers); });
    const double t = timing.Seconds;
    if (threads == 1) one = t;
    // "busy": processor seconds per second; below the thread count when
    // waiting threads sleep, at it when they spin.
    std::printf("   %-44s %3d threads %9.3f s %7.2fx  busy %5.1f%s\n", name, threads, t, one / t, timing.Busy,
                threads == all && threads > 1 ? goal.c_str() : "");
  }
}

bool PinTo(const std::string& list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::stringstream in(list);
  // CPUs and ranges of them, as taskset -c takes them: 0,1 or 2-14 or 0,4-7.
  for (std::string part; std::getline(in, part, ',');) {
    const std::size_t dash = part.find('-');
    char* end = nullptr;
    const long first = std::strtol(part.c_str(), &end, 10);
    if (end == part.c_str()) return false;
    long last = first;
    if (dash != std::string::npos) {
      const char* from = part.c_str() + dash + 1;
      last = std::strtol(from, &end, 10);
      if (end == from) return false;
    }
    if (*end != '\0' || first < 0 || last < first || last >= CPU_SETSIZE) return false;
    for (long c = first; c <= last; ++c) CPU_SET(static_cast<int>(c), &set);
  }
  return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 500000;
  int repeats = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--cores=", 0) == 0) {
      if (!PinTo(arg.substr(8))) {
        std::fprintf(stderr, "cores_bench: cannot run on CPUs %s\n", arg.substr(8).c_str());
        return 2;
      }
    } else if (arg.rfind("--rows=", 0) == 0) {
      rows = std::max(1000, std::atoi(arg.c_str() + 7));
    } else if (arg.rfind("--repeats=", 0) == 0) {
      repeats = std::max(1, std::atoi(arg.c_str() + 10));
    } else {
      std::fprintf(stderr, "usage: cores_bench [--cores=LIST] [--rows=N] [--repeats=N]\n");
      return 2;
    }
  }
  const int all = UsableThreads();
  std::printf("1. Threads: %d usable (%u processors on the machine), medians of %d runs\n", all,
              std::thread::hardware_concurrency(), repeats);

  const std::string fifteen = all == 2 ? "  (goal 1.85x on 2)" : "  (goal 11x on 15)";
  std::printf("\n2. %d whole rows in blocks, as the pictures compute them\n", rows);
  for (const TRule& r : {TRule{"K=3 L=5 M=1 mod 97", 3, 5, 1, 97}, TRule{"K=123457 L=-98765 M=11 mod 9999", 123457, -98765, 11, 9999}}) {
    RatioLines(r.Name, fifteen, all, repeats, [&](TWorkers* w) { BlockedRows(r, rows, w); });
  }

  std::printf("\n3. --stats counted row by row\n");
  RatioLines("-m 6 -r 200000, every cell", "  (goal: faster than 1 thread)", all, repeats, [](TWorkers* w) {
    gSink = gSink + static_cast<std::int64_t>(CountRowByRow(1, 1, 0, 6, false, 200000, w).Of(0));
  });
  RatioLines("K=3 L=5 M=1 mod 97 -r 100000, every cell", "", all, repeats, [](TWorkers* w) {
    gSink = gSink + static_cast<std::int64_t>(CountRowByRow(3, 5, 1, 97, false, 100000, w).Of(0));
  });

  std::printf("\n4. Residues of whole rows deep under a prime\n");
  RatioLines("-m 9973 rows 10^15 ... 10^15+505", all >= 15 ? "  (goal 8x on 15)" : "", all, repeats,
             [](TWorkers* w) {
               const std::uint64_t first = 1000000000000000ULL;
               gSink = gSink + static_cast<std::int64_t>(ResidueCountsInRowRange(9973, first, first + 505, w)[1]);
             });
  return 0;
}
