#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "palette/Color.h"

// Palette files: GIMP's .gpl, which Inkscape and Krita share, and Fractint's
// .map.
//
// .gpl: the first line is "GIMP Palette"; then, in any order, "Name: TEXT",
// "Columns: N" (0 ... 256), comments from '#', empty lines, and a colour a
// line: red, green and blue, whole numbers 0 ... 255, separated by spaces or
// tabs, then optionally the colour's name. Colour i is the ith such line.
// .map: a colour a line, "R G B" and anything after it (Fractint writes a
// comment there); empty lines and lines from ';' or '#' are skipped.
// A carriage return before a newline is ignored in both.
inline constexpr std::size_t kMaxPaletteColors = 65536;

// What is wrong with a palette file: the message names the file, the line
// (counting from 1) where there is one, and the fault, as
// "NAME:LINE: what is wrong".
class TPaletteFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be read (or written); the message says which and why.
class TPaletteFileAccessError : public TPaletteFileError {
 public:
  using TPaletteFileError::TPaletteFileError;
};

struct TGimpPalette {
  std::string Name;  // the "Name:" line; empty when there is none
  int Columns = 0;   // the "Columns:" line; 0 when there is none
  std::vector<TColor> Colors;
};

// Parses .gpl text; `file` is the name messages give. Throws TPaletteFileError
// for text that breaks the rules above or holds no colour or more than
// kMaxPaletteColors.
TGimpPalette ParseGimpPalette(std::string_view text, const std::string& file);
// The same for .map text.
std::vector<TColor> ParseFractintMap(std::string_view text, const std::string& file);

// .gpl text of the colours: the header, "Name: name", "Columns: 8" when there
// are 8 colours or more (16 when 64 or more), a comment, then a colour a line,
// named by its number "Index i".
std::string FormatGimpPalette(std::span<const TColor> colors, std::string_view name);

// Reads a palette file: .map by its name's ending (any case), .gpl for every
// other. Throws TPaletteFileAccessError when it cannot be read,
// TPaletteFileError when it breaks the rules.
std::vector<TColor> ReadPaletteFile(const std::filesystem::path& path);

// Writes the colours as a .gpl file named after the file's stem. Throws
// TPaletteFileAccessError, saying why, when the file cannot be written.
void WritePaletteFile(const std::filesystem::path& path, std::span<const TColor> colors);

// Whether the argument names a palette file rather than a palette: it ends in
// .gpl or .map (any case).
bool IsPaletteFileName(std::string_view name);
