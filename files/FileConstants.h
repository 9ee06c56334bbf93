#pragma once

#include <cstddef>
#include <sys/types.h>

// The numbers behind writing a file that appears whole or not at all, in one
// place for the new files of the window and the output of the renderer.

// Permissions a new file is created with, less the umask.
inline constexpr mode_t kFileMode = 0666;

// The most handed to one write call.
inline constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Hidden temporary names tried before giving up as if all were taken.
inline constexpr int kTemporaryAttempts = 100;

// Names beyond stem + "-kMaxSuffix" + extension are not tried.
inline constexpr int kMaxSuffix = 9999;

// Where the system lists a process's open files; an unnamed file is given a
// name through its entry there.
inline constexpr char kOpenFiles[] = "/proc/self/fd/";
