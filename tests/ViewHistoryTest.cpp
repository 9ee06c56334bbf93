// The explorer's history of views, as a browser keeps its pages: scripts of
// moves, backs and forwards held against the views worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explore/ViewHistory.h"

namespace {

// View i: the whole triangle of i + 1 rows (each of them a different view).
TExploreView ViewNumber(int i) { return TExploreView::Whole(static_cast<std::uint64_t>(i) + 1, 592, 506); }

// Plays a script on a history, starting at view 0: 'n' moves to the next
// new view (1, 2, ... in turn), 'b' goes back and 'f' forward where there is
// somewhere to go. Returns the views shown after each step, by number.
struct TPlayed {
  std::vector<int> Shown;
  std::size_t BackSize = 0;
  std::size_t ForwardSize = 0;
};

TPlayed Play(const std::string& script) {
  TViewHistory history;
  int next = 1;
  TExploreView current = ViewNumber(0);
  TPlayed played;
  const auto number = [](const TExploreView& v) {
    for (int i = 0; i < 100; ++i) {
      if (v == ViewNumber(i)) return i;
    }
    return -1;
  };
  for (const char step : script) {
    if (step == 'n') {
      history.Leave(current);
      current = ViewNumber(next++);
    } else if (step == 'b') {
      if (const auto v = history.Back(current)) current = *v;
    } else if (step == 'f') {
      if (const auto v = history.Forward(current)) current = *v;
    }
    played.Shown.push_back(number(current));
  }
  played.BackSize = history.BackSize();
  played.ForwardSize = history.ForwardSize();
  return played;
}

struct THistoryCase {
  const char* Name;
  const char* Script;
  std::vector<int> Shown;
  std::size_t BackSize;
  std::size_t ForwardSize;
};

class ViewHistoryScripts : public testing::TestWithParam<THistoryCase> {};

TEST_P(ViewHistoryScripts, ShowTheViewsWorkedOutByHand) {
  const THistoryCase& c = GetParam();
  const TPlayed played = Play(c.Script);
  EXPECT_EQ(played.Shown, c.Shown);
  EXPECT_EQ(played.BackSize, c.BackSize);
  EXPECT_EQ(played.ForwardSize, c.ForwardSize);
}

INSTANTIATE_TEST_SUITE_P(
    Browser, ViewHistoryScripts,
    testing::Values(
        THistoryCase{"NothingToGoBackOrForwardTo", "bf", {0, 0}, 0, 0},
        THistoryCase{"BackThroughEveryMove", "nnnbbb", {1, 2, 3, 2, 1, 0}, 0, 3},
        THistoryCase{"ForwardRetracesTheBacks", "nnnbbbfff", {1, 2, 3, 2, 1, 0, 1, 2, 3}, 3, 0},
        THistoryCase{"PastTheEndsNothingMoves", "nnbbbfff", {1, 2, 1, 0, 0, 1, 2, 2}, 2, 0},
        // Back to 1, then a new view 3: 2 is gone, forward has nowhere to go.
        THistoryCase{"NewMoveAfterBackDropsTheForwardViews", "nnbnfbb", {1, 2, 1, 3, 3, 1, 0}, 0, 2},
        THistoryCase{"ForwardThenBackAgain", "nnnbbfb", {1, 2, 3, 2, 1, 2, 1}, 1, 2}),
    [](const testing::TestParamInfo<THistoryCase>& info) { return std::string(info.param.Name); });

// A long session keeps the last kMaxViews views, the oldest going first, on
// either list.
TEST(ViewHistory, KeepsTheNewestViewsUpToItsBound) {
  TViewHistory history;
  constexpr int kMoves = static_cast<int>(TViewHistory::kMaxViews) + 5;
  // Views 0 ... kMoves - 1 left in turn, view kMoves shown.
  for (int i = 0; i < kMoves; ++i) history.Leave(TExploreView::Whole(static_cast<std::uint64_t>(i) + 1, 100, 100));
  TExploreView current = TExploreView::Whole(static_cast<std::uint64_t>(kMoves) + 1, 100, 100);
  EXPECT_EQ(history.BackSize(), TViewHistory::kMaxViews);
  int backs = 0;
  while (const auto v = history.Back(current)) {
    current = *v;
    ++backs;
  }
  EXPECT_EQ(backs, static_cast<int>(TViewHistory::kMaxViews));
  // The oldest kept is view 5: views 0 ... 4 went first.
  EXPECT_EQ(current, TExploreView::Whole(6, 100, 100));
  EXPECT_EQ(history.ForwardSize(), TViewHistory::kMaxViews);
}

// After a resize, each view given back is the one kept as it is at the new
// size, whichever list it was on.
TEST(ViewHistory, ResizeReachesBothLists) {
  TViewHistory history;
  TExploreView a = TExploreView::Whole(1000, 592, 506);
  a.CentreOn(500, 250);
  const TExploreView b = TExploreView::Whole(64, 592, 506);
  const TExploreView c = TExploreView::Whole(4096, 592, 506);
  history.Leave(a);
  history.Leave(b);
  const auto backToB = history.Back(c);
  ASSERT_TRUE(backToB);
  history.Resize(300, 200);
  TExploreView aSmall = a, cSmall = c;
  aSmall.Resize(300, 200);
  cSmall.Resize(300, 200);
  const auto backToA = history.Back(*backToB);
  ASSERT_TRUE(backToA);
  EXPECT_EQ(*backToA, aSmall);
  EXPECT_EQ(backToA->Height(), 200);
  history.Forward(*backToA);
  const auto forwardToC = history.Forward(*backToB);
  ASSERT_TRUE(forwardToC);
  EXPECT_EQ(*forwardToC, cSmall);
  EXPECT_EQ(forwardToC->Width(), 300);
}

}  // namespace
