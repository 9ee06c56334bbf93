/*
 * Formats counts as fixed-point text and pads it for columns; a whole of 0 gets a plain zero,
 * which avoids dividing by it.
 */
#include "render/ReportFigures.h"

#include <cstdio>

std::string ShareText(TCellCount part, TCellCount whole) {
  if (whole == 0) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.6f",
                static_cast<double>(static_cast<long double>(part) / static_cast<long double>(whole)));
  return text;
}

std::string PercentText(TCellCount part, TCellCount whole) {
  if (whole == 0) return "0%";
  char text[32];
  // 1 of 3 gives 33.3333%; the doubled percent sign prints one.
  std::snprintf(text, sizeof text, "%.4f%%",
                static_cast<double>(100.0L * static_cast<long double>(part) / static_cast<long double>(whole)));
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}
