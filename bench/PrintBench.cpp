// print_bench: the time of corvana-render --print of 1000 entries at row 10^18
// for a few moduli and rules, and of --stats over whole default pictures.

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "render/Run.h"

namespace {

// Mean wall time of one run, in seconds, over `repeats` runs in this process. `repeats` must be at
// least 1, since the total is divided by it. A run that fails is reported on stderr but still
// counts in the mean.
double Seconds(const std::vector<std::string>& args, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) {
    // Fresh streams for each run, so that text neither piles up from one run to the next nor
    // reaches the terminal within the timing.
    std::ostringstream out;
    std::ostringstream err;
    if (RunRender(args, out, err, false) != kExitOk) std::fprintf(stderr, "failed: %s", err.str().c_str());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

}  // namespace

int main() {
  // Row, then first and last entry, both included: ...000 to ...999 makes 1000 entries.
  const std::string deep = "--print=1000000000000000000:400000000000000000:400000000000000999";
  // The first element spells out its type because the list's type can't be deduced from bare
  // braces alone.
  for (const std::vector<std::string>& rule :
       {std::vector<std::string>{"-m", "2"}, {"-m", "9973"}, {"-m", "10000"}, {"-m", "9240"}, {"-m", "997", "-K", "3", "-L", "5"},
        {"-m", "10000", "-M", "7"}}) {
    std::vector<std::string> args = rule;
    args.push_back(deep);
    std::string name;
    for (const std::string& a : rule) name += a + " ";
    std::printf("--print of 1000 entries at row 10^18, %-22s %8.3f ms\n", name.c_str(), 1e3 * Seconds(args, 20));
  }
  for (const std::vector<std::string>& stats :
       {std::vector<std::string>{"--stats", "-m", "9973", "-r", "500000"}, {"--stats", "-m", "6", "-r", "20000"},
        {"--stats", "-m", "10000", "-r", "50000"}, {"--stats", "-m", "6", "-r", "200000"},
        {"--stats", "-m", "6", "-r", "500000"}}) {
    std::string name;
    for (const std::string& a : stats) name += a + " ";
    // One run each, in seconds, where the prints above average 20 and show milliseconds.
    std::printf("%-36s %8.3f s\n", name.c_str(), Seconds(stats, 1));
  }
}
