/*
 * Parts are handed out by a counter under one mutex, released while a part runs; calls of Run must
 * not overlap, as they share that counter.
 */
#include "picture/ShadeThreads.h"

TShadeThreads::TShadeThreads(int threads) {
  for (int i = 1; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TShadeThreads::~TShadeThreads() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TShadeThreads::Run(int parts, const std::function<void(int part)>& fn) {
  {
    const std::lock_guard lock(mutex_);
    fn_ = &fn;
    parts_ = parts;
    nextPart_ = 0;
    unfinished_ = parts;
    ++round_;
  }
  wake_.notify_all();
  RunParts();
  std::unique_lock lock(mutex_);
  // Workers may still be running the last parts handed out, so this waits for finished parts, not
  // taken ones.
  done_.wait(lock, [this] { return unfinished_ == 0; });
  // A worker that wakes only now finds null and takes nothing.
  fn_ = nullptr;
}

// Takes parts until none is left.
void TShadeThreads::RunParts() {
  std::unique_lock lock(mutex_);
  while (fn_ != nullptr && nextPart_ < parts_) {
    const int part = nextPart_++;
    const std::function<void(int)>& fn = *fn_;
    lock.unlock();
    fn(part);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }
}

void TShadeThreads::Work() {
  unsigned long long seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      // A worker that slept through several rounds joins just the latest.
      seen = round_;
    }
    RunParts();
  }
}
