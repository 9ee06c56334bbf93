#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "explore/ExploreView.h"

// The views left behind and the views gone back over, kept as a browser
// keeps its pages: going back puts the view left on the forward list, going
// forward takes it from there, and a new move after going back drops the
// forward list. Each list keeps at most kMaxViews views, the oldest going
// first.
class TViewHistory {
 public:
  static constexpr std::size_t kMaxViews = 1000;

  // The view `from` is left for a new one.
  void Leave(const TExploreView& from);
  // The view before `current`, which goes to the forward list; nothing (and
  // nothing changed) when there is none.
  std::optional<TExploreView> Back(const TExploreView& current);
  // The view gone back from last, `current` going to the back list; nothing
  // (and nothing changed) when there is none.
  std::optional<TExploreView> Forward(const TExploreView& current);

  // The oldest view kept on the back list (where a flight of the history starts).
  std::optional<TExploreView> Oldest() const {
    if (back_.empty()) return std::nullopt;
    return back_.front();
  }
  std::size_t BackSize() const { return back_.size(); }
  std::size_t ForwardSize() const { return forward_.size(); }

  // Every kept view as it is in a picture of another size.
  void Resize(int width, int height);

 private:
  static void Push(std::deque<TExploreView>& list, const TExploreView& view);

  std::deque<TExploreView> back_;
  std::deque<TExploreView> forward_;
};
