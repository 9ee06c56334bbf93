#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// A file could not be created. what() is "Cannot create file " and the path,
// as the user sees it, and nothing more; the reason is kept apart from it:
// Reason() as the system's error, ReasonText() as its text ("Permission
// denied", "No space left on device", "Read-only file system" ...).
class TFileCreateError : public std::runtime_error {
 public:
  TFileCreateError(const std::filesystem::path& path, std::error_code reason);

  const std::filesystem::path& Path() const { return path_; }
  std::error_code Reason() const { return reason_; }
  std::string ReasonText() const { return reason_.message(); }

 private:
  std::filesystem::path path_;
  std::error_code reason_;
};

// Throws TFileCreateError for path, with the errno value error as the reason.
[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path, int error);
