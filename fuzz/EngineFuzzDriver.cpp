// Seeded random check of the engine against the plain loop: draws cases until
// the asked number of rows has been compared, and the pictures of smaller
// cases against the colour passes done literally. Each case runs twice: row
// by row on one thread, and in blocks of rows on a pool of --threads threads
// (0: the hardware's; default 3).
//
//   engine_fuzz_driver [--rows N] [--pictures N] [--seed S] [--max-range R] [--threads T]
//
// Prints the counts and exits 1 at the first mismatch, naming the case.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngineCheck.h"
#include "triangle/Workers.h"

namespace {

struct TOptions {
  long long Rows = 1000000;
  long long Pictures = 200;
  std::uint64_t Seed = 1;
  int MaxRange = 3000;
  int Threads = 3;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--rows") options.Rows = std::atoll(value);
    else if (name == "--pictures") options.Pictures = std::atoll(value);
    else if (name == "--seed") options.Seed = std::strtoull(value, nullptr, 10);
    else if (name == "--max-range") options.MaxRange = std::atoi(value);
    else if (name == "--threads") options.Threads = std::atoi(value);
    else return false;
  }
  return (argc % 2) == 1 && options.Threads >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--rows N] [--pictures N] [--seed S] [--max-range R] [--threads T]\n", argv[0]);
    return 2;
  }
  std::uint64_t state = options.Seed;
  const TWordSource next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 32);
  };
  const auto started = std::chrono::steady_clock::now();
  TWorkers workers(options.Threads);

  long long rows = 0;
  long long cells = 0;
  long long cases = 0;
  while (rows < options.Rows) {
    const TEngineCase c = DrawCase(next, options.MaxRange);
    for (const bool blocked : {false, true}) {
      const TCheckResult r = blocked ? CheckBlockedRows(c, workers) : CheckRows(c);
      rows += r.Rows;
      cells += r.Cells;
      if (!r.Mismatch.empty()) {
        std::printf("MISMATCH after %lld rows: %s\n", rows, r.Mismatch.c_str());
        return 1;
      }
    }
    ++cases;
  }
  long long pictures = 0;
  for (; pictures < options.Pictures; ++pictures) {
    TEngineCase c = DrawCase(next, 700);
    c.Modulus = 1 + c.Modulus % 64;  // the literal colour passes cost one sweep per colour
    const TCheckResult r = CheckPicture(c, (next() & 1) != 0);
    if (!r.Mismatch.empty()) {
      std::printf("MISMATCH in picture %lld: %s\n", pictures, r.Mismatch.c_str());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("seed %llu: %lld rows (%lld cells) in %lld cases and %lld pictures compared, 0 mismatches, %.1f s\n",
              static_cast<unsigned long long>(options.Seed), rows, cells, cases, pictures, seconds);
  return 0;
}
