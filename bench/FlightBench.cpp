// flight_bench: frames a second of 1920x1080 zoom flights from the apex (home)
// to row 10^12, painted only (kept nowhere), as lossless .mkv
// and as H.264 .mp4, under moduli 2 and 10000, against real time at 30 frames
// a second. Each run is a whole corvana-render run in this process.
//
//   flight_bench [FRAMES]     (default 150: five seconds of video)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "palette/RenderPalette.h"
#include "picture/FlightPath.h"
#include "picture/RegionRender.h"
#include "picture/ViewLocation.h"
#include "render/Run.h"
#include "triangle/Workers.h"

namespace {

constexpr double kRealTimeFps = 30;

double Seconds(const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  std::ostringstream out;
  std::ostringstream err;
  if (RunRender(args, out, err, false) != kExitOk) std::fprintf(stderr, "failed: %s", err.str().c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The frames painted alone, one after another on every thread, kept nowhere.
double PaintSeconds(const std::string& to, int frames) {
  const TViewLocation target = ParseLocation(to);
  const TFlightPath path(HomeView(128, 1920, 1080), target.View, frames);
  TWorkers workers;
  TRegionJob job;
  job.Recipe = target.Recipe;
  job.Recipe.Colors = RenderColors(target.Recipe.Rule.Modulus, 1, true, {});
  job.Workers = &workers;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) (void)RenderRegion(path.Frame(i), job);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 150;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvana-flight-bench";
  std::filesystem::create_directories(dir);
  std::printf("%d frames of 1920x1080 from home to row 10^12 (one cell a pixel); x real time at %.0f fps\n", frames,
              kRealTimeFps);
  for (const char* modulus : {"2", "10000"}) {
    const std::string to = std::string("corvana:m=") + modulus +
                           ";mode=remainder;rows=1000000000000:1000000001079;entries=400000000000:400000000959;"
                           "size=1920x1080";
    const std::string zoom = "--animate=zoom:home:" + to + ":" + std::to_string(frames);
    struct TOutput {
      const char* Name;
      std::vector<std::string> Args;
    };
    const double paint = PaintSeconds(to, frames);
    std::printf("  m=%-5s %-26s %6.2f s  %6.1f fps  %5.2fx real time\n", modulus, "painted only", paint,
                frames / paint, frames / paint / kRealTimeFps);
    const std::vector<TOutput> outputs = {
        {"lossless .mkv (FFV1)", {(dir / "flight.mkv").string()}},
        {"H.264 .mp4", {(dir / "flight.mp4").string()}},
    };
    for (const TOutput& o : outputs) {
      std::vector<std::string> args = {"-q", "-f", zoom};
      args.insert(args.end(), o.Args.begin(), o.Args.end());
      const double s = Seconds(args);
      std::printf("  m=%-5s %-26s %6.2f s  %6.1f fps  %5.2fx real time\n", modulus, o.Name, s, frames / s,
                  frames / s / kRealTimeFps);
    }
  }
  std::filesystem::remove_all(dir);
}
