/*
 * Keeps one progress line up to date on a stream. Rows and Frames turn their counts into a share
 * of the work, Show drops updates that come too early or too soon after the last, and Draw
 * rewrites the line from its start. The first Draw sets shown_, without which Finish prints
 * nothing.
 */
#include "render/ProgressBar.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TProgressBar::TProgressBar(std::ostream& out, std::function<double()> clock)
    : out_(out), clock_(clock ? std::move(clock) : SteadySeconds), start_(clock_()) {}

void TProgressBar::Rows(int row, int range) {
  // Rows 0 to row hold (row+1)(row+2)/2 cells, and the halves cancel in the quotient: after row 49
  // of 100 the share is 2550/10100, about 25%, not 50%.
  const double done = (row + 1.0) * (row + 2.0);
  const double total = static_cast<double>(range) * (range + 1.0);
  Show(done / total);
}

void TProgressBar::Frames(int frame, int frames, double rowShare) {
  const double share = std::min(1.0, (frame + std::clamp(rowShare, 0.0, 1.0)) / frames);
  // "frame 12 of 300, 0:42 left": the time left as the frames so far took it.
  suffix_ = "  frame " + std::to_string(std::min(frame + 1, frames)) + " of " + std::to_string(frames);
  const double spent = clock_() - start_;
  if (share > 0 && share < 1) {
    // Assumes the rest goes at the pace so far: 30 seconds spent at a share of 0.25 leave 90,
    // shown as 1:30. The test above keeps a share of 0 out of the division.
    const auto left = static_cast<long long>(spent * (1 - share) / share + 0.5);
    const std::string seconds = std::to_string(left % 60);
    suffix_ += ", " + std::to_string(left / 60) + ":" + (seconds.size() < 2 ? "0" : "") + seconds + " left";
  }
  suffix_ += "   ";  // over a longer text drawn before
  Show(share);
}

void TProgressBar::Show(double share) {
  const double now = clock_();
  if (now - start_ < kDelaySeconds) return;
  if (shown_ && now - lastDrawn_ < kIntervalSeconds) return;
  Draw(share);
  lastDrawn_ = now;
}

void TProgressBar::Finish() {
  if (!shown_) return;
  Draw(1.0);
  out_ << '\n' << std::flush;
  // A second Finish then does nothing.
  shown_ = false;
}

void TProgressBar::Draw(double share) {
  // Both figures round down, so a share of 0.999 shows 39 marks and 99%.
  const int filled = static_cast<int>(share * kBarWidth);
  const int percent = static_cast<int>(share * 100.0);
  const std::string percentText = std::to_string(percent);
  out_ << "\rcorvana-render: [" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] "
       << std::string(3 - std::min<std::size_t>(3, percentText.size()), ' ') << percentText << '%' << suffix_ << std::flush;
  shown_ = true;
}
