// Prints how long saves take when they all fall within one step of the clock,
// so that each one has to find the next free name: Zor15000.bmp, then -2 ...
// Each save does what "Save It" does: the shrinking copy of the drawing area
// into a new 593 x 507 bitmap, its BMP encoding, and the writing of the file.
// Usage: save_times [directory] [count]   (default: a fresh directory under
// the system's temporary directory, removed again at the end, and 1000
// saves; a directory given keeps the pictures).

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "picture/Bitmap.h"
#include "picture/BmpEncoder.h"
#include "files/NewFile.h"
#include "picture/StretchCopy.h"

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

  TBitmap window(800, 600);  // stands for the window's canvas
  std::size_t size = 0;

  std::vector<double> each;   // whole saves
  std::vector<double> writes;  // of which WriteNewFile: name search, write, flush to disk, naming
  each.reserve(static_cast<std::size_t>(count));
  writes.reserve(static_cast<std::size_t>(count));
  const auto start = Clock::now();
  try {
    for (int i = 0; i < count; ++i) {
      const auto before = Clock::now();
      TBitmap bitmap(593, 507);
      StretchCopy(window.View(), TRect{160, 10, 752, 516}, bitmap.View(), TRect{1, 1, 592, 506});
      const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);
      size = bytes.size();
      const auto writing = Clock::now();
      WriteNewFile(directory, "Zor15000", ".bmp", bytes);
      const auto after = Clock::now();
      each.push_back(Seconds(after - before));
      writes.push_back(Seconds(after - writing));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save %zu: %s\n", each.size() + 1, e.what());
  }
  const double total = Seconds(Clock::now() - start);

  const auto mean = [](const std::vector<double>& times, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += times[i];
    return to > from ? 1000 * sum / static_cast<double>(to - from) : 0.0;
  };
  const std::size_t n = each.size();
  const std::size_t tenth = n / 10;
  std::printf("%zu saves of %zu bytes into %s: %.3f s in all, %.2f ms each\n", n, size,
              directory.c_str(), total, n ? 1000 * total / static_cast<double>(n) : 0.0);
  std::printf("whole save: first %zu %.3f ms each, last %zu %.3f ms each\n", tenth, mean(each, 0, tenth), tenth,
              mean(each, n - tenth, n));
  std::printf("of which writing the file: first %zu %.3f ms each, last %zu %.3f ms each, %.3f s in all\n", tenth,
              mean(writes, 0, tenth), tenth, mean(writes, n - tenth, n),
              mean(writes, 0, n) * static_cast<double>(n) / 1000);

  if (made) {
    std::error_code ec;
    fs::remove_all(directory, ec);
  }
  return 0;
}
