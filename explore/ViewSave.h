#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "explore/ExploreSettings.h"
#include "picture/PixelView.h"
#include "picture/PngEncoder.h"
#include "picture/TriangleView.h"

// What "Save view" writes: the picture of a view as a PNG file with text
// chunks (the location, the colour table).
struct TViewSaveRequest {
  std::filesystem::path Path;
  TTriangleView View;
  TExploreSettings Settings;
  std::vector<TPngText> Texts;
  // Drawn over the painted picture before it is encoded (the legend), on the
  // save's thread; empty: nothing.
  std::function<void(const TPixelView& pixels)> Overlay;
  int Threads = 0;  // for the painting and the encoding; 0: every core
};

// The steps of a save, in order; progress counts within each.
enum class TViewSaveStep { Painting, Encoding, Writing };

// How a save ended. Failed: Message says what failed ("Cannot create file
// /a/b.png", "Not enough memory for a 16384x16384 picture") and Reason why
// ("No space left on device", "File too large"), as the system says it.
struct TViewSaveOutcome {
  enum class TState { Saved, Cancelled, Failed } State = TState::Failed;
  std::string Message;
  std::string Reason;
};

// Paints the view as corvana-render paints its location (the valuation
// colouring as the explorer's window paints it), encodes it and writes it
// through TOutputFile: the file is made beside its name, flushed and given
// the name in one step, replacing an entry of that name (a symbolic link is
// replaced itself, never what it points to), and nothing is left when the
// save fails or is cancelled. The file is created before the painting, so
// that a save that could not be kept fails at once. `progress` is told, on
// this thread, of each step and how far it is (done of total); `cancel`
// is looked at between lines, rows and pieces of the file. Never throws.
using TViewSaveProgress = std::function<void(TViewSaveStep step, std::uint64_t done, std::uint64_t total)>;
TViewSaveOutcome SaveViewPicture(const TViewSaveRequest& request, const TViewSaveProgress& progress,
                                 const std::atomic<bool>& cancel);
