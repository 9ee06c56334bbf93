#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "explore/PaletteState.h"

// Undo and redo of the palette: the states before each change (Shuffle, a
// swatch, a palette chosen or recalled, cycling started), the newest last,
// at most kMaxSteps; a change after going back drops the states gone back from.
class TPaletteHistory {
 public:
  static constexpr std::size_t kMaxSteps = 200;

  // `before` is the state a change leaves; one equal to the newest state kept is no new step.
  void Record(const TPaletteState& before);
  // The state to go back to from `current` (which redo then gives back);
  // nothing when there is none.
  std::optional<TPaletteState> Undo(const TPaletteState& current);
  std::optional<TPaletteState> Redo(const TPaletteState& current);
  bool CanUndo() const { return !back_.empty(); }
  bool CanRedo() const { return !forward_.empty(); }

 private:
  std::vector<TPaletteState> back_;
  std::vector<TPaletteState> forward_;
};
