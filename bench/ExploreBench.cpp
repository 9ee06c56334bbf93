// explore_bench: how long the explorer takes for a whole 592 x 506 picture
// at rows 10^3, 10^6, 10^12 and 10^18 for moduli 2, 9973 and 10000, at one
// cell a pixel and zoomed out (eight cells a pixel), on every core, the
// coarse first pass beside it; a rule without a closed form, row by row from
// row 0; through the render thread, from the request to the final picture
// and to its share of non-zero cells, counted after it, zoomed out also with
// the window's 16 samples a pixel mixed (kFrameSamples); and, on a real
// window, the longest the event loop is held while a drag pans deep down
// (also over a whole triangle with samples mixed), exact density under
// powers of small primes at row 10^12, and the longest repaint
// with every overlay on (values in cells, numbers, block grid, outline).
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#include "explore/ExploreWindow.h"
#include "explore/FrameRenderer.h"
#include "explore/PixelSamples.h"
#include "palette/ColorTable.h"
#include "platform/Application.h"
#include "triangle/Workers.h"

namespace {

using TClock = std::chrono::steady_clock;

TExploreSettings SettingsOf(std::int32_t m, std::int32_t K = 1, std::int32_t L = 1, std::int32_t M = 0) {
  TExploreSettings s;
  s.Recipe.Rule.Modulus = m;
  s.Recipe.Rule.K = K;
  s.Recipe.Rule.L = L;
  s.Recipe.Rule.M = M;
  s.Recipe.Coloring = TExploreColoring::Residue;
  s.Recipe.Colors = ColorTableOfDrawing(m, 1, true);
  return s;
}

// The median of `runs` paintings, in milliseconds.
double FrameMs(TViewPainter& painter, const TTriangleView& view, int step, TWorkers& workers, int runs = 7) {
  std::vector<double> ms;
  TExploreImage image;
  for (int i = 0; i < runs; ++i) {
    const auto start = TClock::now();
    painter.Paint(view, step, image, &workers);
    ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

TTriangleView ViewAt(std::uint64_t row, TRatio scale) {
  TExploreView v = TExploreView::Of(0, 0, scale, 592, 506);
  v.CentreOn(row, row / 3);
  return v.View();
}

void PaintingTimes() {
  TWorkers workers;
  std::printf("Whole 592 x 506 pictures on %d threads, median of 7 (ms): full picture / coarse first pass\n",
              workers.Threads());
  std::printf("%-8s %-6s %20s %20s\n", "modulus", "row", "1 cell a pixel", "8 cells a pixel");
  for (const std::int32_t m : {2, 9973, 10000}) {
    TViewPainter painter(SettingsOf(m));
    for (const std::uint64_t row : {1000ULL, 1000000ULL, 1000000000000ULL, 1000000000000000000ULL}) {
      const TTriangleView fine = ViewAt(row, TRatio{1, 1});
      const TTriangleView wide = ViewAt(row, TRatio{8, 1});
      std::printf("%-8d 10^%-3d %11.2f / %6.2f %11.2f / %6.2f\n", m,
                  row == 1000 ? 3 : row == 1000000 ? 6 : row == 1000000000000ULL ? 12 : 18,
                  FrameMs(painter, fine, 1, workers), FrameMs(painter, fine, TFrameRenderer::kCoarseStep, workers),
                  FrameMs(painter, wide, 1, workers), FrameMs(painter, wide, TFrameRenderer::kCoarseStep, workers));
    }
  }
  std::printf("\nRow by row (K = 2, L = 3, M = 1, modulus 7: no closed form), from row 0, then the view\n"
              "an eighth higher up, from the rows kept (ms):\n");
  for (const std::uint64_t row : {1000ULL, 100000ULL, 490000ULL, 1000000ULL}) {
    TViewPainter painter(SettingsOf(7, 2, 3, 1));
    auto start = TClock::now();
    TExploreImage image;
    painter.Paint(ViewAt(row, TRatio{1, 1}), 1, image, &workers);
    const double first = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    start = TClock::now();
    painter.Paint(ViewAt(row - 506 / 8, TRatio{1, 1}), 1, image, &workers);
    const double higher = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    std::printf("  row %-8llu %10.1f %10.1f\n", static_cast<unsigned long long>(row), first, higher);
  }
}

// From a request to the final picture, and to the copy that brings its share
// of non-zero cells, median of 7 (ms).
void RenderThreadTimes() {
  std::printf("\nThrough the render thread, request to the final picture / to its share of non-zero cells, "
              "median of 7 (ms):\n");
  struct TCase {
    std::uint64_t Scale;  // cells a pixel
    int Samples;          // mixed where a pixel covers several cells
  };
  for (const std::int32_t m : {2, 9973, 10000}) {
    for (const std::uint64_t row : {1000000ULL, 1000000000000ULL}) {
      std::printf("%-8d 10^%-3d", m, row == 1000000 ? 6 : 12);
      for (const TCase c : {TCase{1, 1}, TCase{8, 1}, TCase{8, kFrameSamples}}) {
        std::mutex mutex;
        std::condition_variable arrived;
        std::uint64_t generation = 0;
        TClock::time_point pictureAt;
        TClock::time_point shareAt;
        bool picture = false;
        bool share = false;
        TFrameRenderer renderer(0, [&](std::shared_ptr<TFrame> frame) {  // every core, as the window
          std::lock_guard lock(mutex);
          if (frame->Generation != generation || !frame->Final) return;
          (frame->Share ? shareAt : pictureAt) = TClock::now();
          (frame->Share ? share : picture) = true;
          arrived.notify_all();
        });
        std::vector<double> toPicture;
        std::vector<double> toShare;
        for (int i = 0; i < 7; ++i) {
          std::unique_lock lock(mutex);
          picture = share = false;
          ++generation;
          const auto start = TClock::now();
          TExploreSettings settings = SettingsOf(m);
          settings.Samples = c.Samples;
          renderer.Request(generation, ViewAt(row, TRatio{c.Scale, 1}), settings);
          arrived.wait(lock, [&] { return picture && share; });
          toPicture.push_back(std::chrono::duration<double, std::milli>(pictureAt - start).count());
          toShare.push_back(std::chrono::duration<double, std::milli>(shareAt - start).count());
        }
        std::sort(toPicture.begin(), toPicture.end());
        std::sort(toShare.begin(), toShare.end());
        std::printf(" %9.2f / %7.2f", toPicture[3], toShare[3]);
      }
      std::printf("   (1 and 8 cells a pixel, 8 mixing %d samples)\n", kFrameSamples);
    }
  }
}

// Exact density (TViewPass::Density) of whole 592 x 506 pictures at row
// 10^12 by divisibility under powers of small primes, 8, 2^20 and 2*10^9
// (the whole triangle) cells a pixel, beside the coarse first pass
// (one point a pixel, every fourth line) shown before it, median of 5 (ms);
// and by the valuation of 2 and of 7.
void ExactDensityTimes() {
  TWorkers workers;
  std::printf("\nExact density at row 10^12 on %d threads, median of 5 (ms): 8 / 2^20 / 2*10^9 cells a pixel, "
              "coarse first pass\n",
              workers.Threads());
  // Moduli by divisibility, then (as -p) by the valuation of p: every exponent a class.
  for (const std::int32_t m : {2, 3, 4, 5, 7, 8, 9, 25, 27, -2, -7}) {
    TExploreSettings settings = SettingsOf(m < 0 ? -m : m);
    settings.Recipe.Coloring = m < 0 ? TExploreColoring::Valuation : TExploreColoring::Divisibility;
    if (m < 0) settings.Recipe.Prime = static_cast<std::uint32_t>(-m);
    TViewPainter painter(settings);
    if (m < 0) {
      std::printf("v%-7d", -m);
    } else {
      std::printf("%-8d", m);
    }
    for (const std::uint64_t scale : {8ULL, 1ULL << 20, 2000000000ULL}) {
      const TTriangleView view = ViewAt(1000000000000ULL, TRatio{scale, 1});
      TExploreImage image;
      image.Resize(view.Width(), view.Height());
      TViewPass pass;
      pass.Density = true;
      pass.Samples = kFrameSamples;
      pass.Workers = &workers;
      std::vector<double> ms;
      for (int i = 0; i < 5; ++i) {
        const auto start = TClock::now();
        painter.Paint(view, image.PixelLines(), {}, pass);
        ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
      }
      std::sort(ms.begin(), ms.end());
      std::printf(" %9.1f", ms[2]);
    }
    std::printf(" %9.2f\n", FrameMs(painter, ViewAt(1000000000000ULL, TRatio{1ULL << 20, 1}), TFrameRenderer::kCoarseStep,
                                    workers, 5));
  }
}

// `location` empty: at row 10^12 mod 10000, one cell a pixel; else that view.
void EventLoopHold(const char* what, const QString& location = {}) {
  TExploreWindow window;
  window.Canvas()->setFixedSize(592, 506);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::printf("(window not exposed)\n");
  if (location.isEmpty()) {
    window.ModulusEdit()->setValue(10000);
    window.ColoringBox()->setCurrentIndex(1);
    window.GoTo(QStringLiteral("1e12"), QString());
  } else {
    QString error;
    if (!window.OpenLocation(location, error)) std::printf("(%s)\n", qPrintable(error));
  }
  if (!QTest::qWaitFor([&] { return window.Canvas()->FrameCurrent(); }, 10000)) std::printf("(no picture)\n");
  TExploreCanvas* c = window.Canvas();
  const auto send = [c](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), c->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(c, &e);
  };
  double longest = 0;
  double total = 0;
  int steps = 0;
  QElapsedTimer timer;
  send(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
  for (int i = 0; i < 400; ++i) {
    timer.start();
    send(QEvent::MouseMove, QPoint(300 - (i % 50), 300 - i / 2), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();  // pictures handed over, repaints
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    longest = std::max(longest, ms);
    total += ms;
    ++steps;
    QTest::qWait(4);
  }
  send(QEvent::MouseButtonRelease, QPoint(250, 100), Qt::LeftButton, Qt::NoButton);
  std::printf("\nDragging %s (%s platform): %d moves, event handling %.2f ms a move on "
              "average, %.2f ms at most\n",
              what, qPrintable(QGuiApplication::platformName()), steps, total / steps, longest);
}

// Repaints of the canvas with the numbers, the grid and the outline on, the
// values written in magnified cells: the median and longest of 20 at each scale (ms).
void OverlayRepaints() {
  TExploreWindow window;
  window.Canvas()->setFixedSize(592, 506);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) std::printf("(window not exposed)\n");
  window.ModulusEdit()->setValue(10000);
  window.ColoringBox()->setCurrentIndex(1);
  TExploreCanvas* c = window.Canvas();
  c->SetOverlays({.Numbers = true, .Grid = true, .Pointer = true});
  std::printf("\nRepaints at row 10^12, modulus 10000, every overlay on (%s platform), median / longest of 20 (ms):\n",
              qPrintable(QGuiApplication::platformName()));
  for (const std::uint64_t pixels : {48ULL, 16ULL, 1ULL}) {
    // `pixels` pixels a row: 48 holds every value, 16 only those of one digit, 1 none.
    TExploreView v = TExploreView::Of(0, 0, TRatio::Of(1, pixels), TRatio::Of(2, pixels), 592, 506);
    v.CentreOn(1000000000000ULL, 1000000000000ULL / 3);
    c->SetView(v);
    if (!QTest::qWaitFor([&] { return c->FrameCurrent(); }, 10000)) std::printf("(no picture)\n");
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 250), c->mapToGlobal(QPointF(300, 250)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &move);
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < 20; ++i) {
      timer.start();
      c->repaint();
      ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %3llu pixels a row: %7.2f / %7.2f\n", static_cast<unsigned long long>(pixels), ms[ms.size() / 2],
                ms.back());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  // --density: only the exact density section.
  if (argc > 1 && std::string_view(argv[1]) == "--density") {
    ExactDensityTimes();
    return 0;
  }
  PaintingTimes();
  RenderThreadTimes();
  ExactDensityTimes();
  EventLoopHold("at row 10^12, modulus 10000");
  EventLoopHold("over the whole triangle of 2^20 rows mod 4, mixed (in exact density)",
                QStringLiteral("corvana:m=4;rows=0:1048575;size=592x506"));
  OverlayRepaints();
  return 0;
}
