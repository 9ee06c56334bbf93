#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

// A fixed set of threads for data-parallel loops: Run(parts, fn) calls fn(0)
// ... fn(parts-1), spread over the threads and the caller, and returns once
// every part is done. The threads start at the first Run that has work for
// them and live as long as the pool.
//
// Built on std::thread and C++20 atomic wait/notify rather than OpenMP or
// oneTBB: the engine needs one thing, a parallel-for whose call costs a few
// microseconds, and a small spin-then-sleep hand-off does that with no new
// dependency (bench/corvana_bench prints the cost of a call). OpenMP would
// tie the pool to compiler flags and its own thread set, which
// ThreadSanitizer does not understand without an instrumented runtime; oneTBB
// would add a library for a scheduler we do not need (every part here takes
// about as long as the next).
//
// A Run from inside a part (of this pool) runs its parts in the calling
// thread; Runs from different threads take turns. The pool's threads never
// take SIGINT, SIGTERM, SIGHUP or SIGQUIT: those go to the program's own
// threads.
// What a Run throws when the pool's threads cannot all start (the system's
// limit on threads or processes, or its memory): says how many threads and
// why; the threads that did start are ended, and the next Run tries again.
class TThreadStartError : public std::runtime_error {
 public:
  TThreadStartError(int threads, const std::error_code& why)
      : std::runtime_error("cannot start " + std::to_string(threads) + " threads: " + why.message()), code_(why) {}
  const std::error_code& code() const { return code_; }

 private:
  std::error_code code_;
};

class TWorkers {
 public:
  // How a pool starts one of its threads, running `body`: std::thread's own
  // way unless a test stands in for a system that runs out of threads.
  using TThreadStart = std::function<std::thread(std::function<void()> body)>;

  // threads: how many threads share the work, the caller included; 0 takes
  // UsableThreads() (ThreadCount.h). 1 starts no thread at all.
  explicit TWorkers(int threads = 0, TThreadStart start = {});
  ~TWorkers();
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  int Threads() const { return threads_; }
  // The threads every pool of this process has started so far: what tests
  // read to see that work ran without starting a pool.
  static long long ThreadsStarted();

  // Calls fn(part) for every part in 0 ... parts-1, each once, in no set order
  // and on any of the threads. An exception from a part is rethrown here once
  // every part has finished (the first one, when several throw).
  template <class F>
  void Run(int parts, F&& fn) {
    using TFn = std::remove_reference_t<F>;
    RunParts(parts, const_cast<void*>(static_cast<const void*>(&fn)),
             [](void* f, int part) { (*static_cast<TFn*>(f))(part); });
  }

 private:
  using TCall = void (*)(void*, int);

  void RunParts(int parts, void* fn, TCall call);
  void StartThreads();
  void StopThreads();
  void WorkerLoop();
  // Claims and runs parts of the job of `generation` while there are any.
  void RunClaimedParts(std::uint32_t generation);
  void RunPart(int part);

  int threads_ = 1;
  TThreadStart start_;
  std::vector<std::thread> pool_;
  std::mutex runMutex_;  // one Run at a time

  // The job, written only while no part of the previous job is unclaimed or
  // running.
  void* fn_ = nullptr;
  TCall call_ = nullptr;
  std::exception_ptr error_;
  std::mutex errorMutex_;

  // High 32 bits: the job's generation; low 32: parts not yet claimed. A part
  // is claimed by counting the low half down, and so is index low-1.
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<int> unfinished_{0};          // parts not yet finished
  std::atomic<std::uint32_t> generation_{0};  // what the threads wait on
  std::atomic<int> sleepers_{0};            // threads asleep on generation_
  std::atomic<bool> callerSleeping_{false};  // the caller asleep on unfinished_
  std::atomic<bool> stop_{false};
};
