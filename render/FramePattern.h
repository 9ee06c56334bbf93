#pragma once

#include <string>
#include <string_view>

// The names of numbered frames, as --frames gives them: the pattern holds one
// "%d", or "%0Nd" with N from 1 to 9 (the number padded with zeros to N
// digits), and ends in the suffix of a still-picture format (.png, .bmp);
// "%%" stands for "%". Returns the pattern; throws TUsageError otherwise.
std::string CheckFramePattern(std::string_view pattern);

// The name of frame `frame` (from 0) by a checked pattern.
std::string FrameName(std::string_view pattern, int frame);
