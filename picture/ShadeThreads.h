#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/ShadedRender.h"

// A plain pool of threads for RenderShaded's parts, until the program has a
// shared one: Run(parts, fn) hands the parts out to the pool's threads and to
// the calling thread, and returns when all have run.
class TShadeThreads {
 public:
  // threads - 1 threads join the caller's; threads >= 1.
  explicit TShadeThreads(int threads);
  ~TShadeThreads();
  TShadeThreads(const TShadeThreads&) = delete;
  TShadeThreads& operator=(const TShadeThreads&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()) + 1; }
  void Run(int parts, const std::function<void(int part)>& fn);
  // Threads() parts, run by this pool.
  TShadeParallel Parallel() {
    return {Threads(), [this](int parts, const std::function<void(int)>& fn) { Run(parts, fn); }};
  }

 private:
  void Work();
  void RunParts();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* fn_ = nullptr;
  int parts_ = 0;
  int nextPart_ = 0;
  int unfinished_ = 0;
  unsigned long long round_ = 0;
  bool stop_ = false;
};
