/*
 * Writes and reads colours red first, swapping red and blue on the way because TColor keeps red in
 * its lowest byte.
 */
#include "palette/ColorTableText.h"

#include <charconv>
#include <cstdio>

std::string FormatColorTable(std::span<const TColor> colors) {
  std::string out;
  for (const TColor c : colors) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", static_cast<unsigned>(c & 0xFF), static_cast<unsigned>((c >> 8) & 0xFF),
                  static_cast<unsigned>((c >> 16) & 0xFF));
    if (!out.empty()) out += ',';
    out += hex;
  }
  return out;
}

bool ParseColorTable(std::string_view text, std::vector<TColor>& colors) {
  colors.clear();
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    unsigned rgb = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), rgb, 16);
    // from_chars accepts "FF" or stops early at "12G456", so length and end are both checked; on
    // failure, colours parsed earlier stay in the vector.
    if (item.size() != 6 || ec != std::errc() || end != item.data() + item.size()) return false;
    // "FF8000" becomes 0x0080FF.
    colors.push_back(static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}
