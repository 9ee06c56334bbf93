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
