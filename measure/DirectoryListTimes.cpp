// Prints how long the directory list takes to enter a directory with many
// subdirectories: reading them, sorting them by name and filling the list.
// Usage: directory_list_times [count] [rounds]   (default 10000 subdirectories,
// 20 rounds; they are made in a fresh directory under the system's temporary
// directory, removed at the end). Runs on the offscreen platform.

#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/DirectoryListBox.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 20;

  std::string pattern = (fs::temp_directory_path() / "corvana-list-times-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path many = pattern;
  for (int i = 0; i < count; ++i) fs::create_directory(many / ("Folder " + std::to_string((i * 7919) % count)));

  TDirectoryListBox list;
  list.resize(105, 97);
  list.show();
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    list.SetDirectory(many.parent_path());
    const auto start = Clock::now();
    list.SetDirectory(many);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("entering a directory with %d subdirectories (%d entries listed): median %.1f ms, fastest %.1f ms, "
              "slowest %.1f ms over %d rounds\n",
              count, list.count(), times[times.size() / 2], times.front(), times.back(), rounds);

  std::error_code ec;
  fs::remove_all(many, ec);
  return 0;
}
