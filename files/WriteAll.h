#pragma once

#include <cstdint>
#include <span>

// Writes all of bytes to the file open as fd, going on after interruptions and
// short writes, then flushes it to disk. Returns 0, or the error that stopped
// it (ENOSPC when a write makes no progress).
int WriteAllAndFlush(int fd, std::span<const std::uint8_t> bytes);
