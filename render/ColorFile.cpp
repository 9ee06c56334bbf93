/*
 * Reads colours, one to a line, into a table where a line's position is the value it colours.
 * ReadColorFile loads the file up to a size limit and passes the text to ParseColorFile, which
 * stops at the first bad line and names it. Failing to read and breaking the rules of the text
 * throw different types.
 */
#include "render/ColorFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "render/UsageError.h"

namespace {

// Larger than any file of kMaxColorFileLines colours with generous spacing.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<TColor> ParseHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int rgb[3] = {};
  for (int channel = 0; channel < 3; ++channel) {
    // After the '#', channel c has its digits at 1 + 2c and 2 + 2c, so green, channel 1, is at 3
    // and 4.
    const int high = HexDigit(text[1 + 2 * static_cast<std::size_t>(channel)]);
    const int low = HexDigit(text[2 + 2 * static_cast<std::size_t>(channel)]);
    if (high < 0 || low < 0) return std::nullopt;
    rgb[channel] = high * 16 + low;
  }
  // Colour values hold red in the lowest byte.
  return rgb[2] * 65536 + rgb[1] * 256 + rgb[0];
}

}  // namespace

TGivenColors ParseColorFile(std::string_view text, const std::string& name) {
  TGivenColors colors;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A newline at the very end leaves an empty rest, so the loop stops and sees no empty last
    // line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    const auto where = [&] { return name + ":" + std::to_string(lineNumber) + ": "; };
    // Tested before adding, so exactly kMaxColorFileLines lines pass.
    if (colors.size() == kMaxColorFileLines) {
      throw TUsageError(where() + "more than " + std::to_string(kMaxColorFileLines) + " colours");
    }
    const std::string_view line = Trimmed(raw);
    if (line.empty()) throw TUsageError(where() + "empty line: give a colour '#RRGGBB' or '-'");
    if (line == "-") {
      // An open colour still takes its place, or later values would shift.
      colors.emplace_back(std::nullopt);
      continue;
    }
    const std::optional<TColor> color = ParseHexColor(line);
    if (!color) throw TUsageError(where() + "'" + std::string(line) + "' is not a colour '#RRGGBB' or '-'");
    colors.emplace_back(*color);
  }
  return colors;
}

TGivenColors ReadColorFile(const std::filesystem::path& path) {
  const auto fail = [&](int error) {
    return TColorFileReadError("cannot read colour file " + path.string() + ": " + std::strerror(error));
  };
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw fail(errno);
  // Cleared so that an old code is not blamed on fread; if none is set, EIO is reported.
  errno = 0;
  std::string text;
  char buffer[4096];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    if (text.size() > kMaxFileBytes) throw fail(EFBIG);
    // A short read is the end or an error, which ferror tells apart below.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get()) != 0) throw fail(errno != 0 ? errno : EIO);
  return ParseColorFile(text, path.string());
}
