/*
 * One scanner serves both the check and the naming: it copies literal text to a string and passes
 * the width of a conversion to a callback. CheckFramePattern ignores the text and judges the count
 * and the suffix. FrameName ignores the count, so its pattern must have passed the check first.
 */
#include "render/FramePattern.h"

#include "picture/OutputFormats.h"
#include "render/UsageError.h"

namespace {

// Walks the pattern; calls number(width) at the one conversion. Returns how
// many conversions there were, or -1 for a "%" that is neither "%%" nor one.
template <class F>
int Scan(std::string_view pattern, std::string& out, F&& number) {
  int conversions = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Width 0 means no padding. "%04d" gives width 4 and leaves j on the 'd'; "%0d", "%12d" and
    // "%012d" end in -1.
    int width = 0;
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '0') {
      if (j + 1 < pattern.size() && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') {
        width = pattern[j + 1] - '0';
        j += 2;
      } else {
        return -1;
      }
    }
    if (j >= pattern.size() || pattern[j] != 'd') return -1;
    number(width);
    ++conversions;
    i = j;
  }
  return conversions;
}

}  // namespace

std::string CheckFramePattern(std::string_view pattern) {
  std::string ignored;
  const int conversions = Scan(pattern, ignored, [](int) {});
  if (conversions != 1) {
    throw TUsageError("invalid --frames '" + std::string(pattern) +
                      "': must hold one %d or %0Nd for the frame number, as in frame-%04d.png");
  }
  const TOutputFormatInfo* format = OutputFormatOfName(pattern);
  if (format == nullptr || format->Animation) {
    throw TUsageError("invalid --frames '" + std::string(pattern) + "': must end in .png or .bmp");
  }
  return std::string(pattern);
}

std::string FrameName(std::string_view pattern, int frame) {
  std::string out;
  Scan(pattern, out, [&](int width) {
    std::string digits = std::to_string(frame);
    // Frame 7 at width 4 becomes "0007"; frame 12345 keeps its five digits, since the width only
    // ever adds zeros.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
  });
  return out;
}
