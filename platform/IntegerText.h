#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The integer a spin edit's text holds: optional spaces around an optional sign
// and ASCII decimal digits. Anything else, and any value outside the 32-bit
// range, is not an integer.
constexpr std::optional<std::int32_t> ParseInt32(std::u16string_view text) {
  std::size_t i = 0;
  std::size_t end = text.size();
  while (i < end && text[i] == u' ') ++i;
  while (end > i && text[end - 1] == u' ') --end;
  bool negative = false;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == end) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - u'0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
