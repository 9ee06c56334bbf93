#pragma once

#include <filesystem>

// The threads this process runs now: the entries of /proc/self/task.
inline int ProcessThreads() {
  int threads = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    static_cast<void>(entry);
    ++threads;
  }
  return threads;
}
