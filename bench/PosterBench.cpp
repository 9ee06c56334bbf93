// poster_bench: whole corvana-render runs of full-range pictures against
// writing the same picture alone, and banded posters against the same size
// in one bitmap, as medians of repeated runs side by side.
//   poster_bench [--repeats=N] [--shaded]
// --shaded adds shaded 8192x7000 posters of 500000 rows of composite moduli
// and a general rule, against the one of modulus 2 (some seconds each).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/OutputFile.h"
#include "palette/RenderPalette.h"
#include "picture/BmpEncoder.h"
#include "picture/SampledRender.h"
#include "render/Run.h"

namespace {

template <class F>
double Median(int repeats, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Render(std::vector<std::string> args, const std::filesystem::path& file) {
  args.push_back("--force");
  args.push_back("-q");
  args.push_back(file.string());
  std::ostringstream out;
  std::ostringstream err;
  if (RunRender(args, out, err, false) != kExitOk) std::fprintf(stderr, "failed: %s", err.str().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 21;
  bool shaded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.starts_with("--repeats=")) repeats = std::stoi(a.substr(10));
    if (a == "--shaded") shaded = true;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("poster-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "p.bmp";

  // A full-range picture: the whole run against writing its BMP alone.
  for (const int modulus : {2, 9973}) {
    TRenderJob job;
    job.Recipe.Rule = {1, 1, 0, modulus};
    job.Recipe.Colors = RenderColors(modulus, 1, true, {});
    job.Range = 500000;
    const TBitmap picture = RenderSampled(job);
    const double write = Median(repeats, [&] {
      TOutputFile output(file, true);
      output.CommitPieces([&](const TOutputFile::TPieceSink& sink) { WriteBmp(picture, nullptr, sink); });
    });
    const double whole = Median(repeats, [&] { Render({"-r", "500000", "-m", std::to_string(modulus)}, file); });
    std::printf("-r 500000 -m %-5d 592x506 BMP: whole run %7.2f ms, writing alone %7.2f ms, ratio %5.2f\n", modulus,
                1e3 * whole, 1e3 * write, whole / write);
  }
  // Bands against one bitmap, at a size both take: a tile of all the lines.
  for (const std::string format : {"bmp", "png"}) {
    const std::filesystem::path out = dir / ("poster." + format);
    const std::vector<std::string> poster = {"-r", "500000", "-m", "7", "--mode=remainder", "--size=8192x7000"};
    std::vector<std::string> banded = poster;
    banded.push_back("--tile=1/1");
    const int few = std::max(1, repeats / 7);
    const double one = Median(few, [&] { Render(poster, out); });
    const double bands = Median(few, [&] { Render(banded, out); });
    std::printf("8192x7000 -r 500000 -m 7 remainder %s: one bitmap %6.2f s, bands %6.2f s, ratio %5.2f\n",
                format.c_str(), one, bands, bands / one);
  }
  if (shaded) {
    const std::vector<std::string> poster = {"--shade", "--size=8192x7000", "-r", "500000"};
    const auto shadedTime = [&](std::vector<std::string> rule) {
      rule.insert(rule.begin(), poster.begin(), poster.end());
      return Median(3, [&] { Render(rule, dir / "shaded.bmp"); });
    };
    const double two = shadedTime({"-m", "2"});
    std::printf("shaded 8192x7000 -r 500000 -m 2: %6.2f s\n", two);
    for (const std::vector<std::string>& rule :
         {std::vector<std::string>{"-m", "9973"}, {"-m", "9999"}, {"-m", "10000"}, {"-K", "3", "-L", "5", "-M", "1", "-m", "97"},
          {"-m", "10000", "--mode=remainder"}}) {
      std::string name;
      for (const std::string& a : rule) name += a + " ";
      const double t = shadedTime(rule);
      std::printf("shaded 8192x7000 -r 500000 %-24s %6.2f s, %5.1f times modulus 2\n", name.c_str(), t, t / two);
    }
  }
  std::filesystem::remove_all(dir);
}
