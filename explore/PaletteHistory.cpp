/*
 * Keeps two stacks of palette states; undo and redo each pop from one and push the current state
 * on the other.
 */
#include "explore/PaletteHistory.h"

void TPaletteHistory::Record(const TPaletteState& before) {
  forward_.clear();
  // The redo states are already dropped by now, even when nothing is added.
  if (!back_.empty() && back_.back() == before) return;
  back_.push_back(before);
  // The oldest state is at the front.
  if (back_.size() > kMaxSteps) back_.erase(back_.begin());
}

std::optional<TPaletteState> TPaletteHistory::Undo(const TPaletteState& current) {
  if (back_.empty()) return std::nullopt;
  TPaletteState state = std::move(back_.back());
  back_.pop_back();
  forward_.push_back(current);
  return state;
}

std::optional<TPaletteState> TPaletteHistory::Redo(const TPaletteState& current) {
  if (forward_.empty()) return std::nullopt;
  TPaletteState state = std::move(forward_.back());
  forward_.pop_back();
  back_.push_back(current);
  return state;
}
