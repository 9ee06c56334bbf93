// Prints how long saves take when they all fall within one step of the clock,
// so that each one has to find the next free name: Zor15000.bmp, then -2 ...
// Usage: save_times [directory] [count]   (default: a fresh directory under
// the system's temporary directory, 1000 saves; the directory is emptied
// and removed at the end when it was made here).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bitmap/Bitmap.h"
#include "bitmap/BmpEncoder.h"
#include "bitmap/NewFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  fs::path directory;
  bool made = false;
  if (argc > 1) {
    directory = argv[1];
  } else {
    std::string pattern = (fs::temp_directory_path() / "corvana-save-times-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      return 1;
    }
    directory = pattern;
    made = true;
  }
  const int count = argc > 2 ? std::stoi(argv[2]) : 1000;

  const TBitmap bitmap(593, 507);
  const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);

  std::vector<double> each;
  each.reserve(static_cast<std::size_t>(count));
  const auto start = Clock::now();
  try {
    for (int i = 0; i < count; ++i) {
      const auto before = Clock::now();
      WriteNewFile(directory, "Zor15000", ".bmp", bytes);
      each.push_back(Seconds(Clock::now() - before));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save %zu: %s\n", each.size() + 1, e.what());
  }
  const double total = Seconds(Clock::now() - start);

  const auto mean = [&](std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += each[i];
    return to > from ? sum / static_cast<double>(to - from) : 0.0;
  };
  const std::size_t n = each.size();
  const std::size_t tenth = n / 10;
  std::printf("%zu saves of %zu bytes into %s: %.3f s in all, %.2f ms each\n", n, bytes.size(),
              directory.c_str(), total, n ? 1000 * total / static_cast<double>(n) : 0.0);
  std::printf("first %zu: %.3f ms each; last %zu: %.3f ms each\n", tenth, 1000 * mean(0, tenth), tenth,
              1000 * mean(n - tenth, n));

  if (made) {
    std::error_code ec;
    fs::remove_all(directory, ec);
  }
  return 0;
}
