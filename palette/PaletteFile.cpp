/*
 * Turns palette file text into colours and back. A read loads the whole file, picks a parser by
 * the name's ending, and the parser walks views into that text line by line, sharing the
 * colour-line reader and the size check with the other parser. A rule broken on the way throws
 * with file name and line number, so the caller gets a complete palette or an exception. A write
 * builds its full text in memory before it opens the target.
 */
#include "palette/PaletteFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using std::string_view;

[[noreturn]] void Fail(const std::string& file, std::size_t line, const std::string& what) {
  throw TPaletteFileError(file + ":" + std::to_string(line) + ": " + what);
}

string_view Trimmed(string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lines of the text, a carriage return before each newline dropped.
std::vector<string_view> Lines(string_view text) {
  // The views point into `text`, which must outlive them. A final newline adds no empty last line:
  // "a\n\nb\n" gives "a", "" and "b"; empty text gives none.
  std::vector<string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == string_view::npos ? string_view() : text.substr(end + 1);
  }
  return lines;
}

// The next word of `line` (spaces and tabs between words), removed from it.
string_view NextWord(string_view& line) {
  line = Trimmed(line);
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  // An empty word means the line is used up.
  const string_view word = line.substr(0, end);
  line.remove_prefix(end);
  return word;
}

// "R G B" at the start of the line, each 0 ... 255, as 0x00BBGGRR.
TColor ColorLine(string_view line, const std::string& file, std::size_t number) {
  static constexpr const char* kChannels[] = {"red", "green", "blue"};
  int channel[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    const string_view word = NextWord(line);
    if (word.empty()) {
      Fail(file, number, std::string("the ") + kChannels[c] + " value is missing: a colour line is \"R G B [name]\"");
    }
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end test,
    // "300" by the range and a number too large for int by the error code.
    int value = -1;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > 255) {
      Fail(file, number, std::string("the ") + kChannels[c] + " value '" + std::string(word) +
                             "' is not a whole number from 0 to 255");
    }
    channel[c] = value;
  }
  // The range check keeps each channel in its own byte; "255 128 0" gives 0x0080FF. Text after
  // blue is ignored.
  return channel[0] | channel[1] << 8 | channel[2] << 16;
}

void Add(std::vector<TColor>& colors, TColor c, const std::string& file, std::size_t number) {
  // Tested before the push, so a palette of exactly the limit passes and the next colour's line is
  // named.
  if (colors.size() == kMaxPaletteColors) {
    Fail(file, number, "more than " + std::to_string(kMaxPaletteColors) + " colours");
  }
  colors.push_back(c);
}

bool EndsWith(string_view name, string_view ending) {
  if (name.size() < ending.size()) return false;
  const string_view tail = name.substr(name.size() - ending.size());
  // Lowers the name's characters alone, so `ending` must be lower case. The cast matters because
  // tolower is undefined for most negative char values.
  return std::equal(tail.begin(), tail.end(), ending.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string FileName(const std::filesystem::path& path) { return path.string(); }

}  // namespace

TGimpPalette ParseGimpPalette(string_view text, const std::string& file) {
  const std::vector<string_view> lines = Lines(text);
  // The emptiness test comes first to keep lines[0] valid.
  if (lines.empty() || Trimmed(lines[0]) != "GIMP Palette") {
    Fail(file, 1, "not a GIMP palette: the first line must be \"GIMP Palette\"");
  }
  TGimpPalette palette;
  bool named = false, columned = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    const string_view line = Trimmed(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    // Case matters here: "name:" falls through to the colour reader and fails as a red value.
    if (line.starts_with("Name:")) {
      if (named) Fail(file, number, "a second \"Name:\" line");
      named = true;
      palette.Name = std::string(Trimmed(line.substr(5)));
      continue;
    }
    if (line.starts_with("Columns:")) {
      if (columned) Fail(file, number, "a second \"Columns:\" line");
      columned = true;
      const string_view value = Trimmed(line.substr(8));
      // An empty value also fails, since from_chars finds no digits.
      int columns = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), columns);
      if (error != std::errc() || end != value.data() + value.size() || columns < 0 || columns > 256) {
        Fail(file, number, "the column count '" + std::string(value) + "' is not a whole number from 0 to 256");
      }
      palette.Columns = columns;
      continue;
    }
    Add(palette.Colors, ColorLine(line, file, number), file, number);
  }
  if (palette.Colors.empty()) Fail(file, lines.size(), "the palette holds no colours");
  return palette;
}

std::vector<TColor> ParseFractintMap(string_view text, const std::string& file) {
  const std::vector<string_view> lines = Lines(text);
  std::vector<TColor> colors;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const string_view line = Trimmed(lines[i]);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    Add(colors, ColorLine(line, file, i + 1), file, i + 1);
  }
  // Empty text has zero lines, so the number is raised to 1.
  if (colors.empty()) Fail(file, std::max<std::size_t>(lines.size(), 1), "the map holds no colours");
  return colors;
}

std::string FormatGimpPalette(std::span<const TColor> colors, string_view name) {
  std::ostringstream out;
  out << "GIMP Palette\n";
  out << "Name: " << name << '\n';
  if (colors.size() >= 8) out << "Columns: " << (colors.size() >= 64 ? 16 : 8) << '\n';
  out << "# Written by Corvana: colour i is the colour of value i\n";
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const TColor c = colors[i];
    // The tab ends the blue word for NextWord, so the index label is skipped when the file is read
    // back.
    out << (c & 0xFF) << ' ' << ((c >> 8) & 0xFF) << ' ' << ((c >> 16) & 0xFF) << "\tIndex " << i << '\n';
  }
  return out.str();
}

std::vector<TColor> ReadPaletteFile(const std::filesystem::path& path) {
  const std::string name = FileName(path);
  std::error_code ec;
  // Opening a directory can succeed on POSIX systems and fail later at the read, so it is refused
  // first. The error_code form reports no failure by exception; if the check itself fails, the
  // open below is still tried.
  if (std::filesystem::is_directory(path, ec)) {
    throw TPaletteFileAccessError("cannot read palette file " + name + ": " + std::strerror(EISDIR));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TPaletteFileAccessError("cannot read palette file " + name + ": " + std::strerror(errno));
  // The parsers keep views into `text` while they run and return copies, so this local may die on
  // return.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TPaletteFileAccessError("cannot read palette file " + name + ": " + std::strerror(errno));
  if (EndsWith(name, ".map")) return ParseFractintMap(text, name);
  return ParseGimpPalette(text, name).Colors;
}

void WritePaletteFile(const std::filesystem::path& path, std::span<const TColor> colors) {
  const std::string name = FileName(path);
  const std::string text = FormatGimpPalette(colors, path.stem().string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw TPaletteFileAccessError("cannot write palette file " + name + ": " + std::strerror(errno));
  out << text;
  // Closing flushes buffered bytes, so a full disk may show up here first; the stream is tested
  // after it.
  out.close();
  if (!out) throw TPaletteFileAccessError("cannot write palette file " + name + ": " + std::strerror(errno));
}

bool IsPaletteFileName(string_view name) { return EndsWith(name, ".gpl") || EndsWith(name, ".map"); }
