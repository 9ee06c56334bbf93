#pragma once

#include <functional>
#include <ostream>
#include <string>

// A progress bar on a terminal for renders that take longer than a second:
// nothing for the first kDelaySeconds, then one line redrawn in place at most
// every kIntervalSeconds, ended by Finish. The share done counts cells, so it
// grows as the rows grow longer. The clock, in seconds, can be replaced for tests.
class TProgressBar {
 public:
  static constexpr double kDelaySeconds = 1.0;
  static constexpr double kIntervalSeconds = 0.1;
  static constexpr int kBarWidth = 40;

  explicit TProgressBar(std::ostream& out, std::function<double()> clock = {});

  // Rows 0 ... row of range are done.
  void Rows(int row, int range);
  // Frames 0 ... frame-1 of an animation of `frames` are done, and `rowShare`
  // of frame `frame` (0 to 1). The bar then names the frame and the time left.
  void Frames(int frame, int frames, double rowShare = 0);
  // Shows 100% and ends the line, if the bar was shown.
  void Finish();

 private:
  void Show(double share);
  void Draw(double share);

  std::ostream& out_;
  std::function<double()> clock_;
  double start_ = 0;
  double lastDrawn_ = 0;
  bool shown_ = false;
  std::string suffix_;  // after the percentage: the frame and the time left
};
