#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "palette/Color.h"
#include "palette/RenderPalette.h"
#include "triangle/Limits.h"

// The colours a colour file gives, by value: entry i is line i of the file
// (counting from 0). A line is "#RRGGBB" in hexadecimal, red first as on the
// web, or "-" for a value whose colour the file leaves open; spaces around it
// and a carriage return before the newline are ignored. Empty lines are not
// allowed (they would shift every colour after them), except that the last
// line may end with a newline. At most kMaxColorFileLines lines.
inline constexpr std::size_t kMaxColorFileLines = kMaxModulus;  // the largest colour table

// Throws TUsageError naming `name` and the line for text that breaks the rules.
TGivenColors ParseColorFile(std::string_view text, const std::string& name);

// The file could not be read; the message says which and why.
class TColorFileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and parses the file. Throws TColorFileReadError when it cannot be read,
// TUsageError when its text breaks the rules.
TGivenColors ReadColorFile(const std::filesystem::path& path);
