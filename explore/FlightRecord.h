#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "explore/ExploreSettings.h"
#include "explore/ViewSave.h"
#include "picture/TriangleView.h"
#include "picture/VideoCodec.h"

// What "Record flight" writes: a zoom flight from one view to another as a
// video, the frames those of corvana-render --animate=zoom.
struct TFlightRecordRequest {
  std::filesystem::path Path;  // .mp4, .webm or .mkv
  TTriangleView From;          // both of the video's size
  TTriangleView To;
  bool FromHome = false;  // From is the explorer's Home ("home" on the command line)
  int Frames = 150;
  int Fps = 30;
  int Quality = 75;  // .mp4 and .webm
  TExploreSettings Settings;
  int Threads = 0;  // 0: every core
};

// The codec a video's name asks for; nothing for any other name.
std::optional<TVideoCodec> FlightCodecOf(const std::filesystem::path& path);

// The corvana-render command that writes the same video: the flight between
// the two views' locations (FromHome: "home") in Settings' rule and colours.
std::string FlightCommand(const TFlightRecordRequest& request);

// Paints the frames as corvana-render paints --animate=zoom's and encodes them
// (picture/VideoPipeline) into a file made as Save view makes its pictures:
// beside its name, given the name when whole, nothing left on failure or
// cancel. progress(done, frames) is told on this thread after each frame;
// `cancel` is looked at before each. Never throws.
using TFlightProgress = std::function<void(int done, int frames)>;
TViewSaveOutcome RecordFlight(const TFlightRecordRequest& request, const TFlightProgress& progress,
                              const std::atomic<bool>& cancel);
