/*
 * Keeps two capped stacks of views, the newest at the end of each deque; Back and Forward take a
 * view from one and put the current one on the other.
 */
#include "explore/ViewHistory.h"

void TViewHistory::Push(std::deque<TExploreView>& list, const TExploreView& view) {
  list.push_back(view);
  // Views come one at a time, so dropping one is enough to restore the limit.
  if (list.size() > kMaxViews) list.pop_front();
}

void TViewHistory::Leave(const TExploreView& from) {
  Push(back_, from);
  forward_.clear();
}

std::optional<TExploreView> TViewHistory::Back(const TExploreView& current) {
  if (back_.empty()) return std::nullopt;
  const TExploreView previous = back_.back();
  back_.pop_back();
  Push(forward_, current);
  return previous;
}

std::optional<TExploreView> TViewHistory::Forward(const TExploreView& current) {
  if (forward_.empty()) return std::nullopt;
  const TExploreView next = forward_.back();
  forward_.pop_back();
  Push(back_, current);
  return next;
}

void TViewHistory::Resize(int width, int height) {
  for (TExploreView& v : back_) v.Resize(width, height);
  for (TExploreView& v : forward_) v.Resize(width, height);
}
