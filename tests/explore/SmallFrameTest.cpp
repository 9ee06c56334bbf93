// The explorer's render thread paints and counts small views on its own,
// and its saves paint and encode small views on their own, without starting
// the pool; every view, small or not, comes out the same as with no pool.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "explore/ExploreView.h"
#include "explore/FrameRenderer.h"
#include "explore/ViewSave.h"
#include "palette/ColorTable.h"
#include "picture/CellStats.h"
#include "tests/support/TemporaryDirectory.h"
#include "triangle/Workers.h"

namespace {

// The final picture of one request and the copy that brings its share.
struct TFinished {
  std::shared_ptr<TFrame> Picture;
  std::shared_ptr<TFrame> Counted;
  long long ThreadsAtPicture = 0;  // the threads pools had started when the picture was handed over
};

// Renders `view` on a renderer of `threads` threads and waits for its
// final picture and its share; `before` and `after` are the threads pools
// had started (TWorkers::ThreadsStarted) before the request and once the
// share arrived.
TFinished Render(int threads, const TTriangleView& view, const TExploreSettings& settings, long long& before,
                 long long& after) {
  std::mutex mutex;
  std::condition_variable arrived;
  TFinished done;
  TFrameRenderer renderer(threads, [&](std::shared_ptr<TFrame> frame) {
    const long long now = TWorkers::ThreadsStarted();
    std::lock_guard lock(mutex);
    if (!frame->Final) return;
    if (frame->Share) {
      done.Counted = frame;
    } else if (frame->Note.find("could not be counted") == std::string::npos) {
      done.Picture = frame;
      done.ThreadsAtPicture = now;
    } else {
      done.Counted = frame;
    }
    arrived.notify_all();
  });
  before = TWorkers::ThreadsStarted();
  renderer.Request(1, view, settings);
  std::unique_lock lock(mutex);
  arrived.wait_for(lock, std::chrono::seconds(60), [&] { return done.Picture && done.Counted; });
  after = TWorkers::ThreadsStarted();
  return done;
}

TExploreSettings PascalUnder(std::int32_t m, int samples) {
  TExploreSettings s;
  s.Recipe.Rule.Modulus = m;
  s.Recipe.Coloring = TExploreColoring::Residue;
  s.Recipe.Colors = ColorTableOfDrawing(m, 1, true);
  s.Samples = samples;
  return s;
}

TTriangleView Around(std::uint64_t row, TRatio cellsPerPixel, int width, int height) {
  TExploreView v = TExploreView::Of(0, 0, cellsPerPixel, width, height);
  v.CentreOn(row, row / 3);
  return v.View();
}

struct TSmallCase {
  const char* Name;
  TTriangleView View;
  std::int32_t Modulus;
  int Samples;
  bool Small;  // painted and counted without the pool
};

void PrintTo(const TSmallCase& c, std::ostream* os) { *os << c.Name; }

class SmallFrames : public testing::TestWithParam<TSmallCase> {};

TEST_P(SmallFrames, SmallWorkStartsNoThreadsAndEveryViewMatchesOneWithoutAPool) {
  const TSmallCase& c = GetParam();
  const TExploreSettings settings = PascalUnder(c.Modulus, c.Samples);
  long long before = 0;
  long long after = 0;
  const TFinished pooled = Render(4, c.View, settings, before, after);
  ASSERT_NE(pooled.Picture, nullptr);
  ASSERT_NE(pooled.Counted, nullptr);
  if (c.Small) {
    EXPECT_EQ(pooled.ThreadsAtPicture, before) << "the picture started threads";
    EXPECT_EQ(after, before) << "the count started threads";
  } else {
    EXPECT_GT(after, before) << "large work ran without the pool";
  }

  long long unused = 0;
  const TFinished alone = Render(1, c.View, settings, unused, unused);
  ASSERT_NE(alone.Picture, nullptr);
  ASSERT_NE(alone.Counted, nullptr);
  EXPECT_EQ(pooled.Picture->Image.Values, alone.Picture->Image.Values);
  EXPECT_EQ(pooled.Picture->Image.Pixels, alone.Picture->Image.Pixels);
  EXPECT_EQ(pooled.Picture->Samples, alone.Picture->Samples);
  ASSERT_TRUE(pooled.Counted->Share.has_value());
  ASSERT_TRUE(alone.Counted->Share.has_value());
  EXPECT_EQ(NonZeroShareText(*pooled.Counted->Share), NonZeroShareText(*alone.Counted->Share));

  // Under 2 each pixel's cell is odd exactly when the bits of k lie within n's.
  if (c.Modulus == 2 && c.Samples == 1) {
    const TExploreImage& image = pooled.Picture->Image;
    for (int y = 0; y < c.View.Height(); ++y) {
      std::uint64_t n = 0;
      if (!c.View.RowAt(y, n)) continue;
      for (int x = 0; x < c.View.Width(); ++x) {
        std::uint64_t k = 0;
        if (!c.View.EntryAt(x, n, k)) continue;
        ASSERT_EQ(image.Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.View.Width()) +
                               static_cast<std::size_t>(x)],
                  (k & ~n) == 0 ? 1 : 0)
            << "row " << n << " entry " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, SmallFrames,
    testing::Values(
        TSmallCase{"ApexUnder2", TExploreView::Whole(100, 120, 100).View(), 2, 1, true},
        TSmallCase{"CellsAtRow10To12Under2", Around(1000000000000ULL, TRatio{1, 1}, 150, 150), 2, 1, true},
        TSmallCase{"CellsAtRow10To12Under9973", Around(1000000000000ULL, TRatio{1, 1}, 150, 150), 9973, 1, true},
        TSmallCase{"CellsAtRow10To18Under10000", Around(999999999999999000ULL, TRatio{1, 1}, 120, 90), 10000, 1,
                   true},
        TSmallCase{"FourCellsAPixelMixedUnder4", Around(1000000ULL, TRatio{4, 1}, 30, 30), 4, 16, true},
        TSmallCase{"WindowSizedUnder2", Around(1000000ULL, TRatio{1, 1}, 592, 506), 2, 1, false},
        TSmallCase{"WindowSizedAtRow10To12Under10000", Around(1000000000000ULL, TRatio{1, 1}, 400, 300), 10000, 1,
                   false},
        TSmallCase{"FewPixelsOverManyCellsMixedUnder9973", Around(1000000000000ULL, TRatio{64, 1}, 40, 40), 9973,
                   16, false}),
    [](const testing::TestParamInfo<TSmallCase>& info) { return std::string(info.param.Name); });

// A saved view: painted and encoded without starting the pool when it is
// small, and the same bytes with the pool as on one thread either way.
struct TSaveCase {
  const char* Name;
  TTriangleView View;
  TExploreColoring Coloring;
  bool Small;
};

void PrintTo(const TSaveCase& c, std::ostream* os) { *os << c.Name; }

class SmallSaves : public testing::TestWithParam<TSaveCase> {};

std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(SmallSaves, SmallSavesStartNoThreadsAndEverySaveMatchesOneOnOneThread) {
  const TSaveCase& c = GetParam();
  const TTemporaryDirectory dir;
  TViewSaveRequest r;
  r.View = c.View;
  r.Settings = PascalUnder(7, 1);
  r.Settings.Recipe.Coloring = c.Coloring;
  r.Texts = {{"Corvana location", "corvana:m=7"}};
  const std::atomic<bool> cancel{false};
  r.Path = dir.Path() / "pooled.png";
  r.Threads = 4;
  const long long before = TWorkers::ThreadsStarted();
  ASSERT_EQ(SaveViewPicture(r, [](auto...) {}, cancel).State, TViewSaveOutcome::TState::Saved);
  const long long after = TWorkers::ThreadsStarted();
  if (c.Small) {
    EXPECT_EQ(after, before) << "a small save started threads";
  } else {
    EXPECT_GT(after, before) << "a large save ran without the pool";
  }
  r.Path = dir.Path() / "alone.png";
  r.Threads = 1;
  ASSERT_EQ(SaveViewPicture(r, [](auto...) {}, cancel).State, TViewSaveOutcome::TState::Saved);
  const std::vector<char> pooled = Bytes(dir.Path() / "pooled.png");
  EXPECT_GT(pooled.size(), 100U);
  EXPECT_EQ(pooled, Bytes(dir.Path() / "alone.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Views, SmallSaves,
    testing::Values(
        TSaveCase{"SmallByResidue", TTriangleView::OfScale(1000, -100, TRatio{1, 1}, 120, 100),
                  TExploreColoring::Residue, true},
        TSaveCase{"SmallByValuation", TTriangleView::OfScale(1000, -100, TRatio{1, 1}, 120, 100),
                  TExploreColoring::Valuation, true},
        TSaveCase{"LargeByResidue", TTriangleView::OfScale(1000, -1000, TRatio{1, 1}, 640, 480),
                  TExploreColoring::Residue, false}),

    [](const testing::TestParamInfo<TSaveCase>& info) { return std::string(info.param.Name); });

}  // namespace
