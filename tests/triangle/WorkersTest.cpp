// TWorkers: every part runs once, whatever the thread count, with the
// caller waiting for all of them; exceptions reach the caller; calls from
// inside a part and from several threads at once work; the pool's threads
// leave the signals that end a program to the program's own threads.

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

namespace {

class WorkersByCount : public ::testing::TestWithParam<int> {};

// 1, 2, 3 and the count the process may use, each once.
std::vector<int> ThreadCountsToTry() {
  std::vector<int> counts{1, 2, 3, UsableThreads()};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

TEST_P(WorkersByCount, EveryPartRunsOnceAndIsDoneOnReturn) {
  TWorkers workers(GetParam());
  for (const int parts : {0, 1, 2, 3, 7, 16, 100, 1000}) {
    // Plain (not atomic) counters: the return of Run must make every part's
    // writes visible to the caller, which ThreadSanitizer checks.
    std::vector<int> runs(static_cast<std::size_t>(parts), 0);
    for (int repeat = 0; repeat < 20; ++repeat) {
      workers.Run(parts, [&](int part) { ++runs[static_cast<std::size_t>(part)]; });
    }
    for (int part = 0; part < parts; ++part) ASSERT_EQ(runs[static_cast<std::size_t>(part)], 20) << "part " << part;
  }
}

TEST_P(WorkersByCount, SpreadsPartsOverTheThreadsItWasGiven) {
  const int threads = GetParam();
  TWorkers workers(threads);
  ASSERT_EQ(workers.Threads(), threads);
  // Parts that wait for one another can only finish when `threads` run at once.
  std::atomic<int> arrived{0};
  std::vector<std::thread::id> ids(static_cast<std::size_t>(threads));
  workers.Run(threads, [&](int part) {
    ids[static_cast<std::size_t>(part)] = std::this_thread::get_id();
    arrived.fetch_add(1);
    while (arrived.load() < threads) std::this_thread::yield();
  });
  EXPECT_EQ(std::set<std::thread::id>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(threads));
}

TEST_P(WorkersByCount, RethrowsAPartsExceptionAfterEveryPartFinished) {
  TWorkers workers(GetParam());
  for (int repeat = 0; repeat < 10; ++repeat) {
    std::atomic<int> finished{0};
    EXPECT_THROW(workers.Run(50,
                             [&](int part) {
                               finished.fetch_add(1);
                               if (part % 7 == 3) throw std::runtime_error("part failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 50);
  }
  // The pool stays usable.
  std::atomic<int> sum{0};
  workers.Run(10, [&](int part) { sum.fetch_add(part); });
  EXPECT_EQ(sum.load(), 45);
}

TEST_P(WorkersByCount, RunFromInsideAPartRunsInPlace) {
  TWorkers workers(GetParam());
  std::vector<int> cells(8 * 8, 0);
  workers.Run(8, [&](int row) {
    workers.Run(8, [&](int column) { cells[static_cast<std::size_t>(row * 8 + column)] = row * 8 + column; });
  });
  for (int i = 0; i < 64; ++i) ASSERT_EQ(cells[static_cast<std::size_t>(i)], i);
}

TEST_P(WorkersByCount, RunsFromSeveralThreadsTakeTurns) {
  TWorkers workers(GetParam());
  std::vector<std::thread> callers;
  std::vector<long long> sums(4, 0);
  for (std::size_t c = 0; c < sums.size(); ++c) {
    callers.emplace_back([&, c] {
      for (int repeat = 0; repeat < 50; ++repeat) {
        std::vector<long long> partial(13, 0);
        workers.Run(13, [&](int part) { partial[static_cast<std::size_t>(part)] = part + 1; });
        for (const long long p : partial) sums[c] += p;
      }
    });
  }
  for (std::thread& t : callers) t.join();
  for (const long long s : sums) EXPECT_EQ(s, 50 * 91);
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkersByCount,
                         ::testing::ValuesIn(ThreadCountsToTry()),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

TEST(Workers, ZeroTakesTheUsableCount) {
  EXPECT_EQ(TWorkers(0).Threads(), UsableThreads());
  EXPECT_THROW(TWorkers(-1), std::invalid_argument);
}

TEST(Workers, OneThreadRunsEverythingInTheCaller) {
  TWorkers workers(1);
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  workers.Run(20, [&](int) { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
}

// The termination signals must reach a thread that handles them, not a
// worker: the renderer holds them back in its own thread while it makes a
// temporary file and notes its name, and a worker taking one meanwhile would
// leave the file behind.
TEST(Workers, ThreadsNeverTakeTheSignalsThatEndTheProgram) {
  constexpr int kThreads = 4;
  const auto held = [] {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    std::vector<bool> held;
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) held.push_back(sigismember(&mask, s) == 1);
    return held;
  };
  const std::vector<bool> none(4, false);
  const std::vector<bool> all(4, true);
  ASSERT_EQ(held(), none);
  TWorkers workers(kThreads);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::vector<bool>> heldInPart(kThreads);
  std::vector<std::thread::id> ids(kThreads);
  std::atomic<int> arrived{0};
  workers.Run(kThreads, [&](int part) {
    ids[static_cast<std::size_t>(part)] = std::this_thread::get_id();
    heldInPart[static_cast<std::size_t>(part)] = held();
    arrived.fetch_add(1);
    while (arrived.load() < kThreads) std::this_thread::yield();
  });
  for (int part = 0; part < kThreads; ++part) {
    const std::size_t i = static_cast<std::size_t>(part);
    EXPECT_EQ(heldInPart[i], ids[i] == caller ? none : all) << "part " << part;
  }
  EXPECT_EQ(held(), none);  // the caller's own mask is as it was
}

// A system out of threads, as std::thread meets it: the threads after the
// first `allowed` fail to start with EAGAIN.
struct TFailingStart {
  int Allowed = 0;
  std::atomic<int>* Started;
  std::atomic<int>* Ended;
  std::thread operator()(std::function<void()> body) const {
    if (Started->load() >= Allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    Started->fetch_add(1);
    return std::thread([body = std::move(body), ended = Ended] {
      body();
      ended->fetch_add(1);
    });
  }
};

TEST(Workers, ThreadsThatCannotStartAreReportedWithTheirCountAndReason) {
  for (const int allowed : {0, 1, 5}) {
    std::atomic<int> started{0};
    std::atomic<int> ended{0};
    TWorkers workers(8, TFailingStart{allowed, &started, &ended});
    std::atomic<int> ran{0};
    try {
      workers.Run(8, [&](int) { ran.fetch_add(1); });
      ADD_FAILURE() << "no error with " << allowed << " threads allowed";
    } catch (const TThreadStartError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot start 8 threads: Resource temporarily unavailable") << allowed;
      EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
    }
    EXPECT_EQ(ran.load(), 0) << "no part runs on a pool that did not start";
    EXPECT_EQ(ended.load(), started.load()) << "the threads that started are ended";
    // The next Run tries again, and fails again the same way.
    EXPECT_THROW(workers.Run(8, [](int) {}), TThreadStartError);
  }
}

TEST(Workers, APoolWhoseThreadsAllStartThroughTheStandInRuns) {
  std::atomic<int> started{0};
  std::atomic<int> ended{0};
  {
    TWorkers workers(4, TFailingStart{3, &started, &ended});
    std::atomic<int> ran{0};
    workers.Run(40, [&](int) { ran.fetch_add(1); });
    EXPECT_EQ(ran.load(), 40);
    EXPECT_EQ(started.load(), 3);
  }
  EXPECT_EQ(ended.load(), 3);
}

}  // namespace
