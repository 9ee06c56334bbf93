#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

// True where the file system of the directory makes unnamed files (O_TMPFILE).
inline bool HasUnnamedFiles(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
