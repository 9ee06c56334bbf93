#include "triangle/Workers.h"

#include "triangle/ThreadCount.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <utility>

#include <pthread.h>
#include <signal.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The pool whose part this thread is running, if any: a Run from inside a
// part runs in place instead of waiting for threads that may all be busy.
thread_local const TWorkers* tRunningPartOf = nullptr;

// How long a thread waiting for work, or the caller waiting for the last
// part, keeps polling before it sleeps. Loops that call Run again and again
// (a block of rows after another) find the threads still awake; a pool left
// idle costs no processor time after this. 200 us, not less: at 50 us the
// threads fell asleep between blocks of rows and waking them made 15-thread
// runs 12-55% slower (cores_bench, side by side).
constexpr std::chrono::microseconds kSpinTime{200};

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Polls `done` for up to kSpinTime; true when it held.
template <class F>
bool SpinUntil(F done) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + kSpinTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      Pause();
    }
    if (Clock::now() >= until) return done();
  }
}

constexpr std::uint64_t kLowHalf = 0xFFFFFFFFULL;

std::atomic<long long> threadsStarted{0};

// Holds back, in the calling thread while it lives, the signals that end a
// program from outside.
class TEndingSignalsHeld {
 public:
  TEndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, s);
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
  }
  ~TEndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  TEndingSignalsHeld(const TEndingSignalsHeld&) = delete;
  TEndingSignalsHeld& operator=(const TEndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

TWorkers::TWorkers(int threads, TThreadStart start) : start_(std::move(start)) {
  if (threads < 0) throw std::invalid_argument("A pool cannot have fewer than 0 threads");
  if (threads == 0) threads = UsableThreads();
  threads_ = threads;
}

TWorkers::~TWorkers() { StopThreads(); }

long long TWorkers::ThreadsStarted() { return threadsStarted.load(std::memory_order_relaxed); }

void TWorkers::StopThreads() {
  if (pool_.empty()) return;
  stop_.store(true);
  generation_.fetch_add(1);
  generation_.notify_all();
  for (std::thread& t : pool_) t.join();
  pool_.clear();
  stop_.store(false);
}

void TWorkers::StartThreads() {
  // The threads leave the signals that end a program from outside to the
  // program's own threads: a handler for them then never runs on a worker in
  // the middle of a part, and a thread that holds them back for a moment (to
  // make a file and note its name, say) holds them back for the whole
  // program. A thread takes its signal mask from the one that starts it, so
  // they are held here while the threads start.
  const TEndingSignalsHeld held;
  pool_.reserve(static_cast<std::size_t>(threads_ - 1));
  try {
    for (int i = 1; i < threads_; ++i) {
      if (start_) {
        pool_.push_back(start_([this] { WorkerLoop(); }));
      } else {
        pool_.emplace_back([this] { WorkerLoop(); });
      }
      threadsStarted.fetch_add(1, std::memory_order_relaxed);
    }
  } catch (const std::system_error& e) {
    // Most often EAGAIN: the limit on a user's threads, or on the system's.
    StopThreads();
    throw TThreadStartError(threads_, e.code());
  }
}

void TWorkers::RunPart(int part) {
  const TWorkers* outer = tRunningPartOf;
  tRunningPartOf = this;
  try {
    call_(fn_, part);
  } catch (...) {
    const std::lock_guard lock(errorMutex_);
    if (!error_) error_ = std::current_exception();
  }
  tRunningPartOf = outer;
  // The last part to finish wakes the caller if it went to sleep. Both sides
  // use sequentially consistent operations: either the caller sees 0 or this
  // thread sees it asleep.
  if (unfinished_.fetch_sub(1) == 1 && callerSleeping_.load()) unfinished_.notify_one();
}

void TWorkers::RunClaimedParts(std::uint32_t generation) {
  std::uint64_t c = claim_.load(std::memory_order_acquire);
  for (;;) {
    if ((c >> 32) != generation || (c & kLowHalf) == 0) return;
    // A successful claim proves the job is still this generation's; the
    // acquire pairs with the release that published it.
    if (claim_.compare_exchange_weak(c, c - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      RunPart(static_cast<int>((c & kLowHalf) - 1));
      c = claim_.load(std::memory_order_acquire);
    }
  }
}

void TWorkers::WorkerLoop() {
  std::uint32_t seen = 0;
  for (;;) {
    if (!SpinUntil([&] { return generation_.load(std::memory_order_acquire) != seen; })) {
      sleepers_.fetch_add(1);
      generation_.wait(seen);
      sleepers_.fetch_sub(1);
    }
    seen = generation_.load(std::memory_order_acquire);
    if (stop_.load()) return;
    RunClaimedParts(seen);
  }
}

void TWorkers::RunParts(int parts, void* fn, TCall call) {
  if (parts <= 0) return;
  if (threads_ == 1 || parts == 1 || tRunningPartOf == this) {
    std::exception_ptr error;
    for (int part = 0; part < parts; ++part) {
      try {
        call(fn, part);
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
    if (error) std::rethrow_exception(error);
    return;
  }
  const std::lock_guard turn(runMutex_);
  if (pool_.empty()) StartThreads();
  fn_ = fn;
  call_ = call;
  error_ = nullptr;
  unfinished_.store(parts, std::memory_order_relaxed);
  const std::uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
  claim_.store((static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(parts),
               std::memory_order_release);
  generation_.store(generation);
  if (sleepers_.load() > 0) generation_.notify_all();

  RunClaimedParts(generation);
  if (!SpinUntil([&] { return unfinished_.load(std::memory_order_acquire) == 0; })) {
    callerSleeping_.store(true);
    for (int left = unfinished_.load(); left != 0; left = unfinished_.load()) unfinished_.wait(left);
    callerSleeping_.store(false);
  }
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    std::rethrow_exception(error);
  }
}
