/*
 * Loops over write and pwrite until the span is empty, with at most kWriteChunk bytes a call.
 * Empty input returns 0 without a system call.
 */
#include "files/WriteAll.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/FileConstants.h"

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;  // no progress: treat as a full disk
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data(), std::min(bytes.size(), kWriteChunk), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    // pwrite takes its place from the argument, so offset must move with the span: if 100 of 300
    // bytes go out at 50, the next call writes 200 at 150.
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}
