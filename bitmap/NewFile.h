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

// Writes bytes as a new file in directory, named stem + extension or, when that
// name is taken, stem + "-2" + extension, stem + "-3" + extension and so on. No
// existing entry is ever replaced. The file is written and flushed to disk
// under a temporary name first and then given its name, so it appears whole or
// not at all. Returns the path written. Throws TFileCreateError, naming the
// path it tried, when the file cannot be created or written; nothing is left
// behind then.
std::filesystem::path WriteNewFile(const std::filesystem::path& directory, std::string_view stem,
                                   std::string_view extension, std::span<const std::uint8_t> bytes);
