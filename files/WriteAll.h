#pragma once

#include <cstdint>
#include <span>

// Writes all of bytes to the file open as fd, going on after interruptions and
// short writes. Returns 0, or the error that stopped it (ENOSPC when a write
// makes no progress).
int WriteAll(int fd, std::span<const std::uint8_t> bytes);

// The same at `offset`, leaving the file position alone (pwrite).
int WriteAllAt(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);
