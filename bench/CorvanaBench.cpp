// Prints how fast Corvana computes and draws:
//  1. the row engine on whole rows, in cells per second, against the plain
//     loop (NextEntry, a % per cell) timed in the same run;
//  2. each row kernel on rows of 500000 entries, against the plain loop;
//  3. the cost of one event pass between rows on an idle window;
//  5. (printed after 2) the row-by-row rules on 1, 2, 4 and all threads, the
//     cost of a call of the worker pool, and where splitting rows pays;
//  4. whole drawings on a real TForm1, from the click on "Draw It" to the
//     finished picture, split into engine, painting and event handling, with
//     the memory they take beyond the idle window;
//  5. cells read straight from n and k (TBinomialModulo, TCellFormula), in
//     queries per second on one thread, one at a time and a row at a time;
//  6. every full-range picture in the window and as a whole corvana-render
//     run, and the rule that needs every row on 1, 2 and all threads;
//  7. shaded posters of the whole triangle, whole corvana-render runs, with
//     their peak memory.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g.
// QT_QPA_PLATFORM=xcb under Xvfb). With --extra it adds slower drawings;
// --window runs sections 3, 4 and 6 only, --full-range section 6 only, --threads the rows on threads only,
// --direct the cells read straight from n and k only, --posters the shaded posters only.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "window/Unit1.h"
#include "platform/Application.h"
#include "platform/SpinEdit.h"
#include "triangle/BinomialModulo.h"
#include "triangle/BinomialSamples.h"
#include "triangle/CellFormula.h"
#include "triangle/RowArithmetic.h"
#include "triangle/RowKernels.h"
#include "triangle/RowRecurrence.h"
#include "picture/DrawTimer.h"
#include "picture/TriangleDrawing.h"
#include "triangle/Workers.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fastest of `repeats` runs.
double BestOf(int repeats, const std::function<void()>& f) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) best = std::min(best, SecondsOf(f));
  return best;
}

// Keeps a computed value alive so that the compiler cannot drop the work.
volatile std::int64_t gSink = 0;

struct TCoefficients {
  const char* Name;
  std::int32_t K, L, M, Modulus;
};

// The coefficients as the program gets them, known only at run time, so that
// the plain loop divides by a modulus the compiler cannot see beforehand.
TCoefficients Opaque(const TCoefficients& c) {
  volatile std::int32_t values[4] = {c.K, c.L, c.M, c.Modulus};
  return {c.Name, values[0], values[1], values[2], values[3]};
}

// Rows 1 ... rows-1 by the plain rule: one NextEntry, and so one %, per cell.
void PlainRows(const TCoefficients& given, int rows) {
  const TCoefficients c = Opaque(given);
  std::vector<std::int32_t> cur(static_cast<std::size_t>(rows) + 1, 0), next(cur.size(), 0);
  cur[0] = 1;
  for (int n = 1; n < rows; ++n) {
    next[0] = NextEntry(c.K, c.L, c.M, c.Modulus, 0, cur[0]);
    for (int i = 1; i <= n; ++i) next[static_cast<std::size_t>(i)] = NextEntry(c.K, c.L, c.M, c.Modulus, cur[static_cast<std::size_t>(i) - 1], cur[static_cast<std::size_t>(i)]);
    cur.swap(next);
  }
  gSink = gSink + cur[static_cast<std::size_t>(rows / 2)];
}

void EngineRows(const TCoefficients& c, int rows, const TRowKernels& kernels) {
  TRowRecurrence engine;
  engine.UseKernels(kernels);
  engine.Start(rows);
  for (int n = 1; n < rows; ++n) engine.Advance(n, c.K, c.L, c.M, c.Modulus, false);
  gSink = gSink + engine.Value(rows / 2);
}

double Cells(int rows) { return static_cast<double>(rows) * (rows + 1) / 2.0 - 1.0; }

void EngineSection() {
  constexpr int kRows = 16384;
  std::printf("\n1. Row engine on whole rows: rows 1 ... %d (%.3g cells), cells per second\n", kRows - 1, Cells(kRows));
  std::printf("   %-32s %12s %12s %12s %9s %9s\n", "case", "plain loop", "portable", "best", "speed-up", "kernels");
  const TCoefficients cases[] = {{"binomial mod 2", 1, 1, 0, 2},
                                 {"binomial mod 9973", 1, 1, 0, 9973},
                                 {"K=3 L=-2 M=5 mod 9973", 3, -2, 5, 9973},
                                 {"K=3 L=5 M=1 mod 97", 3, 5, 1, 97},
                                 {"K=2^31-1 L=3 M=1 mod 10000", 2147483647, 3, 1, 10000}};
  for (const TCoefficients& c : cases) {
    // Rounds of all three one after another, fastest of each: a machine busy
    // with other work slows them alike rather than one of them alone.
    double plain = 1e300;
    double portable = 1e300;
    double best = 1e300;
    for (int round = 0; round < 4; ++round) {
      plain = std::min(plain, SecondsOf([&] { PlainRows(c, kRows); }));
      portable = std::min(portable, SecondsOf([&] { EngineRows(c, kRows, PortableKernels()); }));
      best = std::min(best, BestOf(3, [&] { EngineRows(c, kRows, BestKernels()); }));
    }
    std::printf("   %-32s %12.3g %12.3g %12.3g %8.0fx %9s\n", c.Name, Cells(kRows) / plain, Cells(kRows) / portable,
                Cells(kRows) / best, plain / best, BestKernels().Name);
  }
}

// One kernel on rows of `length` entries drawn from lo ... hi, against the
// plain rule on the same rows.
template <class T, class Kernel>
void KernelLine(const char* name, const TCoefficients& given, Kernel kernel, std::int64_t lo, std::int64_t hi) {
  const TCoefficients c = Opaque(given);
  constexpr int kLength = 500000;
  constexpr int kRepeats = 40;
  std::mt19937 rng(1);
  std::uniform_int_distribution<std::int64_t> value(lo, hi);
  std::vector<T> above(kLength + 2, 0), below(kLength + 2, 0);
  std::vector<std::int32_t> plainAbove(kLength + 2, 0), plainBelow(kLength + 2, 0);
  for (int i = 1; i < kLength; ++i) {
    above[static_cast<std::size_t>(i)] = static_cast<T>(value(rng));
    plainAbove[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(above[static_cast<std::size_t>(i)]);
  }
  const TStep step = TStep::Of(c.K, c.L, c.M, c.Modulus);
  const double fast = BestOf(3, [&] {
    for (int r = 0; r < kRepeats; ++r) kernel(above, std::span(below).subspan(1, kLength), step);
    gSink = gSink + static_cast<std::int64_t>(below[kLength / 2]);
  });
  const double plain = BestOf(2, [&] {
    for (int r = 0; r < kRepeats / 4; ++r) {
      for (int i = 0; i < kLength; ++i) {
        plainBelow[static_cast<std::size_t>(i) + 1] = NextEntry(c.K, c.L, c.M, c.Modulus, plainAbove[static_cast<std::size_t>(i)],
                                                                plainAbove[static_cast<std::size_t>(i) + 1]);
      }
    }
    gSink = gSink + plainBelow[kLength / 2];
  }) * 4;
  const double cells = static_cast<double>(kLength) * kRepeats;
  std::printf("   %-14s %-26s %9.3f ns %9.4f ns %8.0fx\n", name, c.Name, plain / cells * 1e9, fast / cells * 1e9, plain / fast);
}

void KernelSection() {
  const TRowKernels& k = BestKernels();
  std::printf("\n2. Kernels (%s) on rows of 500000 entries, time per cell\n", k.Name);
  std::printf("   %-14s %-26s %12s %12s %9s\n", "kernel", "case", "plain loop", "kernel", "speed-up");
  {
    // Parity: 500000 entries in bits, against the plain rule on 0/1 entries.
    constexpr int kLength = 500000;
    constexpr int kRepeats = 400;
    std::vector<std::uint64_t> above(kLength / 64 + 3, 0), below(above.size(), 0);
    std::mt19937_64 rng(1);
    for (std::size_t w = 1; w + 1 < above.size(); ++w) above[w] = rng();
    const TStep step = TStep::Of(1, 1, 0, 2);
    const double fast = BestOf(3, [&] {
      for (int r = 0; r < kRepeats; ++r) k.Parity(above, std::span(below).subspan(1, kLength / 64 + 1), step);
      gSink = gSink + static_cast<std::int64_t>(below[100]);
    });
    std::vector<std::int32_t> plainAbove(kLength + 2, 0), plainBelow(kLength + 2, 0);
    for (int i = 0; i < kLength; ++i) plainAbove[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>((above[static_cast<std::size_t>(i) / 64 + 1] >> (i % 64)) & 1U);
    const TCoefficients c = Opaque({"binomial mod 2", 1, 1, 0, 2});
    const double plain = BestOf(2, [&] {
      for (int i = 0; i < kLength; ++i) plainBelow[static_cast<std::size_t>(i) + 1] = NextEntry(c.K, c.L, c.M, c.Modulus, plainAbove[static_cast<std::size_t>(i)], plainAbove[static_cast<std::size_t>(i) + 1]);
      gSink = gSink + plainBelow[100];
    });
    const double cells = static_cast<double>(kLength);
    std::printf("   %-14s %-26s %9.3f ns %9.4f ns %8.0fx\n", "Parity", "binomial mod 2", plain / cells * 1e9,
                fast / (cells * kRepeats) * 1e9, plain / (fast / kRepeats));
  }
  // Binomials read straight from n and k, as a 500000-row drawing reads them:
  // the 592 columns' entries of every row.
  for (const std::int32_t p : {2, 3, 9973}) {
    constexpr int kRows = 500000;
    std::vector<int> samples;
    for (int j = 0; j < 592; ++j) samples.push_back(static_cast<int>(static_cast<std::int64_t>(j) * kRows / 592));
    TBinomialSamples direct;
    direct.Reserve(samples, kRows - 1);
    std::vector<std::int32_t> values(samples.size());
    const double seconds = BestOf(2, [&] {
      direct.Begin(p, 1);
      for (int n = 2; n < kRows; ++n) {
        direct.Next();
        direct.Read(values);
      }
      gSink = gSink + values[300];
    });
    const std::string name = "binomial mod " + std::to_string(p) + ", 592 entries a row";
    std::printf("   %-14s %-26s %12s %9.4f ns per entry read\n", "Lucas", name.c_str(), "",
                seconds / (static_cast<double>(kRows) * 592) * 1e9);
  }
  KernelLine<std::int16_t>("AddReduce16", {"binomial mod 9973", 1, 1, 0, 9973}, k.AddReduce16, 0, 9972);
  KernelLine<std::int16_t>("General16", {"K=3 L=5 M=1 mod 97", 3, 5, 1, 97}, k.General16, 0, 96);
  KernelLine<std::int16_t>("Wide16", {"K=3 L=-2 M=5 mod 9973", 3, -2, 5, 9973}, k.Wide16, -9972, 9972);
  KernelLine<std::int32_t>("General32", {"K=2^31-1 L=3 M=1 mod 10000", 2147483647, 3, 1, 10000}, k.General32, -9999, 9999);
}

// Rows 1 ... rows-1 in blocks, on `threads` threads (1: none but this one).
double BlockedRows(const TCoefficients& c, int rows, bool lockOnes, int threads) {
  TWorkers workers(threads);
  TRowRecurrence engine;
  engine.UseWorkers(&workers);
  engine.Start(rows);
  const std::vector<std::uint8_t> locks(4096, lockOnes ? 1 : 0);
  const double seconds = SecondsOf([&] {
    for (int n = 1; n < rows;) {
      const int count = std::min(rows - n, static_cast<int>(locks.size()));
      engine.AdvanceRows(n, std::span(locks).first(static_cast<std::size_t>(count)), c.K, c.L, c.M, c.Modulus);
      n += count;
    }
  });
  gSink = gSink + engine.Value(rows / 2);
  return seconds;
}

void ThreadSection() {
  const int hardware = TWorkers().Threads();
  std::printf("\n5. Rows on threads (%d on this machine), blocks of rows per meeting of the threads\n", hardware);
  {
    TWorkers workers;
    std::vector<int> counts(static_cast<std::size_t>(hardware), 0);
    constexpr int kCalls = 20000;
    workers.Run(hardware, [](int) {});
    const double hot = SecondsOf([&] {
      for (int i = 0; i < kCalls; ++i) workers.Run(hardware, [&](int part) { ++counts[static_cast<std::size_t>(part)]; });
    });
    std::printf("   a call of TWorkers::Run with %d parts that do nothing, back to back: %.2f us\n", hardware,
                hot / kCalls * 1e6);
  }
  // Where splitting pays: 128 rows from row n, forced onto every thread,
  // against one thread.
  std::printf("   128 rows of K=3 L=5 M=1 mod 97 from row n, %d threads against 1:", hardware);
  for (const int n : {1024, 2048, 4096, 8192, 16384, 65536}) {
    TWorkers workers;
    const auto time = [&](TWorkers* w) {
      TRowRecurrence engine;
      engine.UseWorkers(w, {1, 1, 0});
      const std::vector<std::uint8_t> before(static_cast<std::size_t>(n - 1), 0);
      const std::vector<std::uint8_t> block(128, 0);
      double best = 1e300;
      for (int repeat = 0; repeat < 3; ++repeat) {
        engine.Start(n + 200);
        engine.AdvanceRows(1, before, 3, 5, 1, 97);
        best = std::min(best, SecondsOf([&] { engine.AdvanceRows(n, block, 3, 5, 1, 97); }));
      }
      return best;
    };
    const double one = time(nullptr);
    const double many = time(&workers);
    std::printf(" n=%d %.2fx;", n, one / many);
  }
  std::printf("\n");
  struct TCase {
    const char* Name;
    TCoefficients C;
    bool Lock;
  };
  constexpr int kRows = 500000;
  const TCase cases[] = {{"K=3 L=5 M=1 mod 97", {"", 3, 5, 1, 97}, false},
                         {"binomial M=1 mod 10000", {"", 1, 1, 1, 10000}, false},
                         {"binomial Lock Ones mod 9973", {"", 1, 1, 0, 9973}, true}};
  std::printf("   %-30s %8s %14s %10s %8s\n", "case, 500000 whole rows", "threads", "cells/s", "time", "ratio");
  std::vector<int> counts{1, 2, 4, hardware};
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  for (const TCase& c : cases) {
    double one = 0;
    for (const int threads : counts) {
      const double seconds = BlockedRows(Opaque(c.C), kRows, c.Lock, threads);
      if (threads == 1) one = seconds;
      std::printf("   %-30s %8d %14.3g %8.2f s %7.2fx\n", c.Name, threads, Cells(kRows) / seconds, seconds, one / seconds);
    }
  }
}

std::int64_t StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
  }
  return -1;
}

// Lets the peak resident size start again from the current one.
void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void EventSection(TForm1& form) {
  constexpr int kPasses = 200000;
  const double full = SecondsOf([] {
    for (int i = 0; i < kPasses; ++i) TApplication::ProcessMessages();
  });
  const double between = SecondsOf([&] {
    for (int i = 0; i < kPasses; ++i) {
      form.Canvas.FlushRepaint();
      TApplication::ProcessMessagesBetweenSteps();
    }
  });
  std::printf("\n3. One event pass on the idle window (platform %s)\n", qPrintable(QGuiApplication::platformName()));
  std::printf("   full pass (QCoreApplication::processEvents)        %7.3f us\n", full / kPasses * 1e6);
  std::printf("   pass between rows (repaint check, posted events,\n"
              "   full pass once a millisecond)                       %7.3f us\n",
              between / kPasses * 1e6);
  std::printf("   at 500000 rows: %.2f s with a full pass per row, %.3f s as drawn\n", full / kPasses * 5e5,
              between / kPasses * 5e5);
}

struct TDrawingCase {
  const char* Name;
  std::int32_t K, L, M, Modulus;
  int Range;
  bool Remainder;
};

// One click on "Draw It" and the repaint that shows the result.
double ClickDraw(TForm1& form) {
  QElapsedTimer t;
  t.start();
  QTest::mouseClick(form.DrawButton, Qt::LeftButton);
  TApplication::ProcessMessages();
  return static_cast<double>(t.nsecsElapsed()) * 1e-9;
}

void SetUp(TForm1& form, const TDrawingCase& c) {
  form.ModSpinEdit->SetValue(c.Modulus);
  form.RangeSpinEdit->SetValue(c.Range);
  form.kspinedit->SetValue(c.K);
  form.lspinedit->SetValue(c.L);
  form.mspinedit->SetValue(c.M);
  (c.Remainder ? form.Remainder : form.Divisible)->setChecked(true);
}

void DrawingSection(TForm1& form, bool extra) {
  std::printf("\n4. Whole drawings on the window (platform %s): click on \"Draw It\" to finished picture\n",
              qPrintable(QGuiApplication::platformName()));
  std::printf("   %-36s %9s | %9s %9s %9s | %s\n", "case", "drawing", "rows", "events", "other",
              "peak memory above the idle window");
  std::vector<TDrawingCase> cases{{"defaults: mod 2, range 128", 1, 1, 0, 2, 128, false},
                                  {"binomial mod 2, range 500000", 1, 1, 0, 2, 500000, false},
                                  {"binomial mod 9973 Remainder, 500000", 1, 1, 0, 9973, 500000, true},
                                  {"K=3 L=5 M=1 mod 97, range 200000", 3, 5, 1, 97, 200000, true}};
  if (extra) {
    cases.push_back({"K=3 L=-2 M=5 mod 9973, range 200000", 3, -2, 5, 9973, 200000, true});
    cases.push_back({"Lock Ones K=2 L=3 mod 1000, 500000", 2, 3, 0, 1000, 500000, true});
  }
  // The idle window before any drawing; each drawing's peak is measured from it.
  const std::int64_t idleKb = StatusKb("VmRSS");
  for (const TDrawingCase& c : cases) {
    SetUp(form, c);
    form.LockOnesCheckBox->setChecked(std::string(c.Name).rfind("Lock Ones", 0) == 0);
    // Plain drawings give the time; a second, profiled one gives the split
    // (its clock reads cost a little, shown as part of the split's total).
    const int repeats = c.Range <= 1000 ? 20 : 1;
    ResetPeakMemory();
    double plain = 1e300;
    for (int i = 0; i < repeats; ++i) plain = std::min(plain, ClickDraw(form));
    const std::int64_t peakKb = StatusKb("VmHWM");
    TDrawTimer timer;
    form.DrawTimer = &timer;
    const double profiled = ClickDraw(form);
    form.DrawTimer = nullptr;
    const TDrawProfile& profile = timer.Profile();
    // Rows are computed and painted in one step each (only what stays visible is painted).
    const double rows = static_cast<double>(profile.EngineNs + profile.PaintNs) * 1e-9;
    const double events = static_cast<double>(profile.EventsNs) * 1e-9;
    const auto ms = [](double s) { return s * 1e3; };
    std::printf("   %-36s %7.1f ms | %6.1f ms %6.1f ms %6.1f ms | %5.1f MB\n", c.Name, ms(plain), ms(rows), ms(events),
                ms(profiled - rows - events), static_cast<double>(peakKb - idleKb) / 1024.0);
  }
  form.LockOnesCheckBox->setChecked(false);
}

// One run of the real corvana-render with `arguments` (words parted by
// spaces), writing a file of `suffix` into a temporary directory: its wall
// time and the peak memory of the process.
struct TRenderMeasure {
  double Seconds = 0;
  double PeakMb = 0;
};

TRenderMeasure MeasuredRenderRun(const std::string& arguments, const std::string& suffix = ".bmp") {
  static const std::string dir = [] {
    char name[] = "/tmp/corvana-bench-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  const std::string out = dir + "/out" + suffix;
  std::vector<std::string> words = {CORVANA_RENDER_PATH, "-q", "-f"};
  for (std::size_t at = 0; at < arguments.size();) {
    const std::size_t end = std::min(arguments.find(' ', at), arguments.size());
    if (end > at) words.push_back(arguments.substr(at, end - at));
    at = end + 1;
  }
  words.push_back(out);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // A new file each time, as a user's poster is: replacing one would add the
  // old file's removal to the run.
  std::remove(out.c_str());
  TRenderMeasure measure;
  struct rusage usage {};
  measure.Seconds = SecondsOf([&] {
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("   (failed: %s %s)\n", CORVANA_RENDER_PATH, arguments.c_str());
    }
  });
  measure.PeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KB
  std::remove(out.c_str());
  return measure;
}

double RenderRun(const std::string& arguments, const std::string& suffix = ".bmp") {
  return MeasuredRenderRun(arguments, suffix).Seconds;
}

// The full-range pictures: every binomial modulus and the closed-form rules
// in the window and in the whole corvana-render run, then the rule that needs
// every row on 1, 2 and every thread.
void FullRangeSection(TForm1& form) {
  std::printf("\n6. Full-range pictures, 500000 rows: window (click to finished picture) and a whole\n"
              "   corvana-render run (%s -q -f -r 500000 ... out.bmp), best of 3\n",
              CORVANA_RENDER_PATH);
  std::printf("   %-34s %11s %11s\n", "case", "window", "render");
  struct TCase {
    std::string Name;
    TDrawingCase Drawing;
    std::string Arguments;
  };
  std::vector<TCase> cases;
  for (const int m : {2, 30, 4096, 6561, 9973, 9999, 10000}) {
    for (const bool remainder : {false, true}) {
      const std::string name = "binomial mod " + std::to_string(m) + (remainder ? " Remainder" : " Divisible");
      cases.push_back({name, {"", 1, 1, 0, m, 500000, remainder},
                       "-r 500000 -m " + std::to_string(m) + (remainder ? " --mode=remainder" : "")});
    }
  }
  cases.push_back({"K=2 L=3 M=0 mod 1000", {"", 2, 3, 0, 1000, 500000, true}, "-r 500000 -K 2 -L 3 -m 1000 --mode=remainder"});
  cases.push_back({"K=1 L=2 M=0 mod 9973", {"", 1, 2, 0, 9973, 500000, true}, "-r 500000 -K 1 -L 2 -m 9973 --mode=remainder"});
  cases.push_back({"K=L=1 M=7 mod 10000", {"", 1, 1, 7, 10000, 500000, true}, "-r 500000 -M 7 -m 10000 --mode=remainder"});
  for (const TCase& c : cases) {
    SetUp(form, c.Drawing);
    const double window = BestOf(3, [&] { ClickDraw(form); });
    double render = 1e300;
    for (int i = 0; i < 3; ++i) render = std::min(render, RenderRun(c.Arguments));
    std::printf("   %-34s %8.1f ms %8.1f ms\n", c.Name.c_str(), window * 1e3, render * 1e3);
  }
  const std::string general = "-r 500000 -K 3 -L 5 -M 1 -m 97 --mode=remainder";
  const double one = RenderRun(general + " --threads=1");
  const double two = RenderRun(general + " --threads=2");
  const double all = RenderRun(general);
  std::printf("   K=3 L=5 M=1 mod 97 (every row): 1 thread %.2f s, 2 threads %.2f s (%.2fx), %d threads %.2f s (%.2fx)\n",
              one, two, one / two, static_cast<int>(std::thread::hardware_concurrency()), all, one / all);
}

// Shaded posters of the whole triangle, 8192 x 7000 pixels, each the mean of
// the 1.25e11 cells it covers: whole corvana-render runs, best of 3 (one run
// for the slow ones).
void PosterSection() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::printf("\n7. Shaded posters: a whole corvana-render run (%s -q -f --shade --size=8192x7000\n"
              "   -r 500000 ... out.png), best of 3 where it says so\n",
              CORVANA_RENDER_PATH);
  const std::string poster = "--shade --size=8192x7000 -r 500000 ";
  const auto best = [](const std::string& arguments, const std::string& suffix) {
    TRenderMeasure fastest{1e300, 0};
    for (int i = 0; i < 3; ++i) {
      const TRenderMeasure m = MeasuredRenderRun(arguments, suffix);
      if (m.Seconds < fastest.Seconds) fastest = m;
    }
    return fastest;
  };
  for (const char* suffix : {".png", ".bmp"}) {
    const double one = RenderRun(poster + "-m 2 --threads=1", suffix);
    const double two = RenderRun(poster + "-m 2 --threads=2", suffix);
    const TRenderMeasure all = best(poster + "-m 2", suffix);
    std::printf("   mod 2 as %s: 1 thread %.2f s, 2 threads %.2f s (%.2fx), %d threads %.3f s (%.2fx), best of 3,"
                " peak %.0f MB\n",
                suffix + 1, one, two, one / two, cores, all.Seconds, one / all.Seconds, all.PeakMb);
  }
  const TRenderMeasure prime = MeasuredRenderRun(poster + "-m 9973", ".png");
  std::printf("   mod 9973: %d threads %.2f s, peak %.0f MB\n", cores, prime.Seconds, prime.PeakMb);
  const TRenderMeasure general = MeasuredRenderRun(poster + "-K 3 -L 5 -M 1 -m 97", ".png");
  std::printf("   K=3 L=5 M=1 mod 97 (every row): %d threads %.2f s, peak %.0f MB\n", cores, general.Seconds,
              general.PeakMb);
}

// Queries per second of `value(n, k)` over the cells `cells`, one at a time,
// and of `row(n, ks, out)` over rows of 592 random entries (a picture's columns).
template <class Value, class Row>
void DirectLine(const char* name, std::uint64_t depth, Value value, Row row) {
  constexpr int kCells = 200000;
  constexpr int kRowLength = 592;
  std::mt19937_64 rng(depth);
  std::vector<std::uint64_t> ns(kCells), ks(kCells);
  for (int i = 0; i < kCells; ++i) {
    ns[static_cast<std::size_t>(i)] = depth + rng() % 1000;
    ks[static_cast<std::size_t>(i)] = rng() % (ns[static_cast<std::size_t>(i)] + 1);
  }
  const double single = BestOf(3, [&] {
    std::int64_t sum = 0;
    for (int i = 0; i < kCells; ++i) sum += value(ns[static_cast<std::size_t>(i)], ks[static_cast<std::size_t>(i)]);
    gSink = gSink + sum;
  });
  std::vector<std::int32_t> out(kRowLength);
  constexpr int kRows = kCells / kRowLength;
  const double rows = BestOf(3, [&] {
    for (int r = 0; r < kRows; ++r) {
      const std::uint64_t n = ns[static_cast<std::size_t>(r) * kRowLength];
      std::vector<std::uint64_t>::const_iterator first = ks.begin() + static_cast<std::ptrdiff_t>(r) * kRowLength;
      // Entries of row n: the random k's folded into 0 ... n.
      std::uint64_t rowKs[kRowLength];
      for (int j = 0; j < kRowLength; ++j) rowKs[j] = first[j] % (n + 1);
      row(n, std::span<const std::uint64_t>(rowKs, kRowLength), std::span<std::int32_t>(out));
      gSink = gSink + out[static_cast<std::size_t>(r % kRowLength)];
    }
  });
  std::printf("   %-34s row ~%-8.0e %10.3g %10.3g\n", name, static_cast<double>(depth), kCells / single,
              static_cast<double>(kRows) * kRowLength / rows);
}

void DirectSection() {
  std::printf("\n5. Cells straight from n and k, random entries of rows near the given one, queries per second\n");
  std::printf("   %-34s %-12s %10s %10s\n", "case", "", "one a time", "592 a row");
  for (const std::int32_t m : {2, 30, 4096, 6561, 9973, 9999, 10000}) {
    TBinomialModulo binomial;
    binomial.Build(m);
    for (const std::uint64_t depth : {std::uint64_t{500000}, std::uint64_t{1000000000000}, std::uint64_t{1000000000000000000}}) {
      char name[40];
      std::snprintf(name, sizeof name, "C(n, k) mod %d", static_cast<int>(m));
      DirectLine(
          name, depth, [&](std::uint64_t n, std::uint64_t k) { return binomial.Value(n, k); },
          [&](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) { binomial.Row(n, ks, out); });
    }
  }
  const TCoefficients rules[] = {{"K=2 L=3 M=0 mod 1000", 2, 3, 0, 1000}, {"K=1 L=1 M=7 mod 10000", 1, 1, 7, 10000}};
  for (const TCoefficients& c : rules) {
    const std::optional<TCellFormula> formula = TCellFormula::For(c.K, c.L, c.M, c.Modulus, false);
    if (!formula) continue;
    for (const std::uint64_t depth : {std::uint64_t{500000}, std::uint64_t{1000000000000}, std::uint64_t{1000000000000000000}}) {
      DirectLine(
          c.Name, depth, [&](std::uint64_t n, std::uint64_t k) { return formula->Value(n, k); },
          [&](std::uint64_t n, std::span<const std::uint64_t> ks, std::span<std::int32_t> out) { formula->Row(n, ks, out); });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  bool extra = false;
  bool windowOnly = false;
  bool fullRangeOnly = false;
  bool threadsOnly = false;
  bool directOnly = false;
  bool postersOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--extra") extra = true;
    if (arg == "--window") windowOnly = true;
    if (arg == "--full-range") fullRangeOnly = true;
    if (arg == "--threads") threadsOnly = true;
    if (arg == "--direct") directOnly = true;
    if (arg == "--posters") postersOnly = true;
  }
  TApplication app(argc, argv);
  std::printf("Corvana benchmarks; row kernels: %s\n", BestKernels().Name);
  if (threadsOnly) {
    ThreadSection();
    return 0;
  }
  if (directOnly) {
    DirectSection();
    return 0;
  }
  if (postersOnly) {
    PosterSection();
    return 0;
  }
  if (!windowOnly && !fullRangeOnly) {
    EngineSection();
    KernelSection();
    ThreadSection();
  }
  TForm1 form;
  form.show();
  static_cast<void>(QTest::qWaitForWindowExposed(&form));
  if (fullRangeOnly) {
    FullRangeSection(form);
    return 0;
  }
  EventSection(form);
  DrawingSection(form, extra);
  FullRangeSection(form);
  if (!windowOnly) {
    DirectSection();
    PosterSection();
  }
  return 0;
}
