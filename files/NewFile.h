#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

// A file could not be created. The message is "Cannot create file " and the
// path, as the user sees it; Reason() keeps the system's error.
class TFileCreateError : public std::runtime_error {
 public:
  TFileCreateError(const std::filesystem::path& path, std::error_code reason);

  const std::filesystem::path& Path() const { return path_; }
  std::error_code Reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::error_code reason_;
};

// Names beyond stem + "-kMaxSuffix" + extension are not tried.
inline constexpr int kMaxSuffix = 9999;

// Where a new file's bytes are written before it gets its name.
enum class TStaging {
  Unnamed,  // an unnamed file of the directory (O_TMPFILE); fails where there is none
  Named,    // a hidden file beside it, removed again on failure
  Best,     // Unnamed, or Named where the system or the file system has no unnamed files
};

// Writes bytes as a new file in directory, named stem + extension or, when that
// name is taken, stem + "-2" + extension, stem + "-3" + extension and so on: the
// name after those in use, found in a few lookups however many there are. No
// existing entry is ever replaced. The file is written and flushed to disk
// before it is given its name, so it appears whole or not at all; with
// unnamed staging nothing is left even when the process dies half-way.
// Returns the path written. Throws TFileCreateError, naming the path it meant
// to create, when the file cannot be created or written; nothing is left
// behind then.
std::filesystem::path WriteNewFile(const std::filesystem::path& directory, std::string_view stem,
                                   std::string_view extension, std::span<const std::uint8_t> bytes,
                                   TStaging staging = TStaging::Best);
