// What "Save view" writes, below the window: the view a saved picture shows
// (SavedView), held against the middle and the scales of the view on screen
// worked out in whole numbers here, and SaveViewPicture's failures: out of
// memory (in a child process under an address space limit) and a cancel,
// each leaving nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <utility>

#include "explore/SaveFraming.h"
#include "explore/ViewSave.h"
#include "palette/ColorTable.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ViewMiddle.h"

namespace {

constexpr std::uint64_t kMaxRow = TTriangleView::kMaxRow;

__extension__ typedef unsigned __int128 u128;

u128 Gcd(u128 a, u128 b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}
// a / b == c / d, each term below 2^127: equal in lowest terms.
bool SameFraction(u128 a, u128 b, u128 c, u128 d) {
  const u128 g = Gcd(a, b), h = Gcd(c, d);
  return a / g == c / h && b / g == d / h;
}

// r a <= q b.
bool AtMost(TRatio r, std::uint64_t a, TRatio q, std::uint64_t b) {
  return static_cast<i128>(r.Num) * a * q.Den <= static_cast<i128>(q.Num) * b * r.Den;
}

struct TFramingCase {
  const char* Name;
  TExploreView Shown;
  int Width;
  int Height;
  TSaveFraming Framing;
  bool FromTheApex;  // the middle lies too near row 0: the picture begins there
  bool Coarsest;     // the scale is past what the size allows: the whole triangle, at the coarsest
};

class SavedViewFraming : public testing::TestWithParam<TFramingCase> {};

TEST_P(SavedViewFraming, KeepsTheMiddleOfTheViewOnScreen) {
  const TFramingCase& c = GetParam();
  const TTriangleView shown = c.Shown.View();
  const TTriangleView v = SavedView(c.Shown, c.Width, c.Height, c.Framing);
  EXPECT_EQ(v.Width(), c.Width);
  EXPECT_EQ(v.Height(), c.Height);
  EXPECT_TRUE(WithinHalf(UMiddle2(v), UMiddle2(shown))) << "the middle across moved";
  if (c.FromTheApex) {
    EXPECT_EQ(v.TopRow(), 0U);
    EXPECT_FALSE(WithinHalf(RowMiddle2(v), RowMiddle2(shown))) << "not a case near the apex";
  } else {
    EXPECT_TRUE(WithinHalf(RowMiddle2(v), RowMiddle2(shown))) << "the middle down moved";
  }
  const TRatio s0 = shown.RowsPerPixel(), u0 = shown.UPerPixel(), s = v.RowsPerPixel(), u = v.UPerPixel();
  // The cells keep their aspect: s / u = s0 / u0.
  if (!c.Coarsest) {
    EXPECT_TRUE(SameFraction(u128{s.Num} * u.Den, u128{s.Den} * u.Num, u128{s0.Num} * u0.Den, u128{s0.Den} * u0.Num))
        << "the cells changed their aspect";
  }
  if (c.Coarsest) {
    // Brought within the bounds by one factor, as the explorer's zoom does,
    // whose halving of terms to 62 bits moves the aspect by up to 1e-4 there.
    const auto ratio = [](TRatio r) { return static_cast<long double>(r.Num) / static_cast<long double>(r.Den); };
    EXPECT_NEAR(static_cast<double>(ratio(s) * ratio(u0) / (ratio(u) * ratio(s0))), 1.0, 1e-4);
    // Finer than on screen, and yet every row to 10^18 is in the picture, whole.
    EXPECT_TRUE(AtMost(s, 1, s0, 1) && !(s == s0));
    EXPECT_EQ(v.LastCoveredRow(), kMaxRow);
    std::uint64_t first = 1, last = 0;
    ASSERT_TRUE(v.CoveredEntries(kMaxRow, first, last));
    EXPECT_EQ(first, 0U);
    EXPECT_EQ(last, kMaxRow);
    return;
  }
  if (c.Framing == TSaveFraming::SameScale) {
    EXPECT_EQ(s, s0);
    EXPECT_EQ(u, u0);
    return;
  }
  // Fitted: the region on screen fits, and fills the picture one way.
  const auto w0 = static_cast<std::uint64_t>(shown.Width()), h0 = static_cast<std::uint64_t>(shown.Height());
  const auto w = static_cast<std::uint64_t>(c.Width), h = static_cast<std::uint64_t>(c.Height);
  EXPECT_TRUE(AtMost(s0, h0, s, h) && AtMost(u0, w0, u, w)) << "the region on screen does not fit";
  EXPECT_TRUE(AtMost(u, w, u0, w0) || AtMost(s, h, s0, h0)) << "the region does not fill the picture";
}

const TFramingCase kFramingCases[] = {
    {"TheStartAt1920x1080", TExploreView::Whole(128, 700, 560), 1920, 1080, TSaveFraming::SameScale, true, false},
    {"TheStartFitted", TExploreView::Whole(128, 700, 560), 1920, 1080, TSaveFraming::FitRegion, false, false},
    {"OneCellAPixelAtRow1e12", TExploreView::Of(1000000000000, -300, TRatio{1, 1}, 592, 506), 1920, 1080,
     TSaveFraming::SameScale, false, false},
    {"OddSizesSmaller", TExploreView::Of(1000000000000, -301, TRatio{3, 1}, 592, 506), 301, 199,
     TSaveFraming::SameScale, false, false},
    {"MagnifiedAtTheLimit", TExploreView::Of(kMaxRow - 100, -7, TRatio{1, 256}, 592, 506), 1001, 777,
     TSaveFraming::SameScale, false, false},
    {"CellsNotSquare", TExploreView::Of(123456789, -2000, TRatio{3, 7}, TRatio{40, 3}, 592, 506), 1280, 720,
     TSaveFraming::SameScale, false, false},
    {"OnePixel", TExploreView::Of(5000, -17, TRatio{5, 3}, 592, 506), 1, 1, TSaveFraming::SameScale, false, false},
    {"FittedTwiceTheSize", TExploreView::Of(1000000000000, -300, TRatio{1, 1}, 592, 506), 1184, 1012,
     TSaveFraming::FitRegion, false, false},
    {"FittedWider", TExploreView::Of(1000000000000, -300, TRatio{1, 1}, 592, 506), 1920, 600,
     TSaveFraming::FitRegion, false, false},
    {"FittedTaller", TExploreView::Of(1000000000000, -300, TRatio{1, 1}, 592, 506), 600, 1000,
     TSaveFraming::FitRegion, false, false},
    {"FittedSmallCellsNotSquare", TExploreView::Of(123456789, -2000, TRatio{3, 7}, TRatio{40, 3}, 592, 506), 16, 9,
     TSaveFraming::FitRegion, false, false},
    {"TheWholeTriangleTo1e18At16384", TExploreView::Whole(kMaxRow, 592, 506), 16384, 16384,
     TSaveFraming::SameScale, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavedViewFraming, testing::ValuesIn(kFramingCases),
                         [](const testing::TestParamInfo<TFramingCase>& info) { return info.param.Name; });

TViewSaveRequest RequestIn(const std::filesystem::path& dir, int width, int height) {
  TViewSaveRequest r;
  r.Path = dir / "view.png";
  r.View = TTriangleView::OfScale(1000, -1000, TRatio{1, 1}, width, height);
  r.Settings.Recipe.Rule.Modulus = 7;
  r.Settings.Recipe.Coloring = TExploreColoring::Residue;
  r.Settings.Recipe.Colors = ColorTableOfDrawing(7, 1, true);
  r.Texts = {{"Corvana location", "corvana:m=7"}};
  return r;
}

// A cancel seen before the painting ends the save with nothing written, and
// an earlier file of that name keeps its bytes.
TEST(SaveViewPicture, ACancelLeavesNothingAndReplacesNothing) {
  const TTemporaryDirectory dir;
  WriteText(dir.Path() / "view.png", "an earlier picture");
  const std::atomic<bool> cancel{true};
  const TViewSaveOutcome outcome = SaveViewPicture(RequestIn(dir.Path(), 640, 480), [](auto...) {}, cancel);
  EXPECT_EQ(outcome.State, TViewSaveOutcome::TState::Cancelled);
  EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{"view.png"});
  EXPECT_EQ(ContentOf(dir.Path() / "view.png"), "an earlier picture");
}

struct TColoringCase {
  const char* Name;
  TExploreColoring Coloring;
  std::int32_t K;
  std::int32_t M;
  std::uint64_t Top;       // deep enough for the cancel to come first
  std::uint64_t ShallowTop;  // quick to save whole
};

const TColoringCase kColoringCases[] = {
    {"Remainders", TExploreColoring::Residue, 1, 0, 1000000000000, 1000000000000},
    {"Valuations", TExploreColoring::Valuation, 1, 0, 1000000000000, 1000000000000},
    {"RemaindersRowByRow", TExploreColoring::Residue, 2, 1, 2000000, 3000},
    {"ValuationsRowByRow", TExploreColoring::Valuation, 2, 1, 2000000, 3000},
};

class SaveViewPictureColorings : public testing::TestWithParam<TColoringCase> {
 protected:
  TViewSaveRequest Request(const std::filesystem::path& dir, int width, int height, std::uint64_t top) const {
    TViewSaveRequest r = RequestIn(dir, width, height);
    r.View = TTriangleView::OfScale(top, -static_cast<std::int64_t>(width), TRatio{1, 1}, width, height);
    r.Settings.Recipe.Rule.Modulus = 12;
    r.Settings.Recipe.Rule.K = GetParam().K;
    r.Settings.Recipe.Rule.M = GetParam().M;
    r.Settings.Recipe.Coloring = GetParam().Coloring;
    r.Settings.Recipe.Prime = 2;
    r.Settings.Recipe.Colors = ColorTableOfDrawing(12, 1, true);
    return r;
  }
};

// A cancel made when the first progress is told (two million rows to
// compute for the rules without a closed form) ends the save there, with
// nothing written and the earlier file as it was.
TEST_P(SaveViewPictureColorings, ACancelDuringThePaintingEndsIt) {
  const TTemporaryDirectory dir;
  WriteText(dir.Path() / "view.png", "an earlier picture");
  std::atomic<bool> cancel{false};
  int told = 0;
  const TViewSaveOutcome outcome = SaveViewPicture(
      Request(dir.Path(), 400, 300, GetParam().Top),
      [&](TViewSaveStep step, std::uint64_t, std::uint64_t) {
        EXPECT_EQ(step, TViewSaveStep::Painting);
        ++told;
        cancel = true;
      },
      cancel);
  EXPECT_EQ(outcome.State, TViewSaveOutcome::TState::Cancelled) << outcome.Message << ": " << outcome.Reason;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{"view.png"});
  EXPECT_EQ(ContentOf(dir.Path() / "view.png"), "an earlier picture");
}

// The steps come in order, each one's progress rising to its end.
TEST_P(SaveViewPictureColorings, ProgressGoesThroughTheStepsInOrder) {
  const TTemporaryDirectory dir;
  const std::atomic<bool> cancel{false};
  std::vector<TViewSaveStep> steps;
  std::uint64_t lastDone = 0, lastTotal = 0;
  const TViewSaveOutcome outcome = SaveViewPicture(
      Request(dir.Path(), 300, 200, GetParam().ShallowTop),
      [&](TViewSaveStep step, std::uint64_t done, std::uint64_t total) {
        if (steps.empty() || steps.back() != step) {
          if (!steps.empty() && steps.back() != TViewSaveStep::Encoding) {
            EXPECT_EQ(lastDone, lastTotal);
          }
          steps.push_back(step);
          lastDone = 0;
        }
        EXPECT_GE(done, lastDone);
        EXPECT_LE(done, total);
        lastDone = done;
        lastTotal = total;
      },
      cancel);
  ASSERT_EQ(outcome.State, TViewSaveOutcome::TState::Saved) << outcome.Message << ": " << outcome.Reason;
  EXPECT_EQ(steps, (std::vector{TViewSaveStep::Painting, TViewSaveStep::Encoding, TViewSaveStep::Writing}));
  EXPECT_EQ(lastDone, lastTotal);
  EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{"view.png"});
}

INSTANTIATE_TEST_SUITE_P(Colorings, SaveViewPictureColorings, testing::ValuesIn(kColoringCases),
                         [](const testing::TestParamInfo<TColoringCase>& info) { return info.param.Name; });

// Without the memory for the picture the save says so, names the size, and
// leaves nothing (std::bad_alloc never reaches the user).
TEST(SaveViewPicture, OutOfMemoryIsSaidAndLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit would leave";
#else
  const TTemporaryDirectory dir;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 256 MB of address space beyond what the process has: far below the
    // 1 GB bitmap of 16384x16384 pixels.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    struct rlimit limit {};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    TViewSaveRequest request = RequestIn(dir.Path(), 16384, 16384);
    request.Threads = 1;
    const std::atomic<bool> cancel{false};
    const TViewSaveOutcome outcome = SaveViewPicture(request, [](auto...) {}, cancel);
    const std::string said = std::to_string(static_cast<int>(outcome.State)) + "\n" + outcome.Message + "\n" + outcome.Reason;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child died: " << status;
  const std::string path = (dir.Path() / "view.png").string();
  EXPECT_EQ(said, std::to_string(static_cast<int>(TViewSaveOutcome::TState::Failed)) + "\nCannot save " + path +
                      ": not enough memory for a 16384x16384 picture\nchoose a smaller size");
  EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{});
#endif
}

}  // namespace
