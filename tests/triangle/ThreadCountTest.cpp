// UsableThreads: the least of the machine's processors, the affinity mask and
// the cgroup's CPU quota (v2 and v1, on the process's cgroup or one above it),
// from made-up files and masks, and under a real affinity mask of a thread,
// where a pool of 0 threads takes the same count.

#include <sched.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <algorithm>
#include <thread>
#include <vector>

#include "triangle/ThreadCount.h"
#include "triangle/Workers.h"

namespace {

// One row of the table. A Hardware of 0 means the count is not known, an empty Affinity means no
// mask is known, and a path absent from Files reads as a file that cannot be opened.
struct TMachine {
  const char* Name;
  int Hardware;
  std::optional<int> Affinity;
  std::map<std::string, std::string> Files;
  int Expected;
};
// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const TMachine& m, std::ostream* os) { *os << m.Name; }

TCpuSources SourcesOf(const TMachine& m) {
  TCpuSources s;
  // The lambdas here capture copies, so the sources stay valid after the row they were built from
  // is gone.
  s.Hardware = [h = m.Hardware] { return h; };
  s.Affinity = [a = m.Affinity] { return a; };
  s.ReadFile = [files = m.Files](const std::string& path) -> std::optional<std::string> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  // Must match the prefix of the cgroup paths in the table's Files, or no quota would be found.
  s.CgroupRoot = "/cg";
  return s;
}

class UsableThreadsOf : public testing::TestWithParam<TMachine> {};

TEST_P(UsableThreadsOf, IsTheLeastOfHardwareMaskAndQuota) {
  EXPECT_EQ(UsableThreads(SourcesOf(GetParam())), GetParam().Expected);
}

const std::string kV2 = "0::/box/job\n";
// Quotas are quota over period, rounded up: 150000 / 100000 = 1.5 gives 2, and the v1 row's 250000
// / 100000 = 2.5 gives 3. In the parent row the job's own cgroup says max, so the 300000 / 100000
// = 3 one level up decides. Row names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, UsableThreadsOf,
    testing::Values(
        TMachine{"nothing_limits_the_hardware", 16, 16, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "max 100000\n"}}, 16},
        TMachine{"taskset_of_two_cores", 15, 2, {}, 2},
        TMachine{"v2_quota_of_two_cpus", 15, 15, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "200000 100000\n"}}, 2},
        TMachine{"v2_quota_rounds_up", 15, 15, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "150000 100000\n"}}, 2},
        TMachine{"v2_quota_below_one_cpu_is_one", 8, 8, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "5000 100000\n"}}, 1},
        TMachine{"v2_quota_of_a_parent_cgroup", 15, 15,
                 {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "max 100000"}, {"/cg/box/cpu.max", "300000 100000"}}, 3},
        TMachine{"v2_in_a_namespace_at_the_root", 15, 15, {{"/proc/self/cgroup", "0::/\n"}, {"/cg/cpu.max", "400000 100000"}}, 4},
        TMachine{"quota_above_the_mask", 15, 3, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "800000 100000\n"}}, 3},
        TMachine{"quota_above_the_hardware", 4, std::nullopt, {{"/proc/self/cgroup", kV2}, {"/cg/box/job/cpu.max", "800000 100000"}}, 4},
        TMachine{"v1_quota", 15, 15,
                 {{"/proc/self/cgroup", "4:memory:/x\n2:cpu,cpuacct:/docker/abc\n0::/\n"},
                  {"/cg/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n"},
                  {"/cg/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}}, 3},
        TMachine{"v1_no_quota", 15, 15,
                 {{"/proc/self/cgroup", "1:cpu:/\n"}, {"/cg/cpu/cpu.cfs_quota_us", "-1\n"}, {"/cg/cpu/cpu.cfs_period_us", "100000\n"}}, 15},
        TMachine{"unreadable_files_leave_the_mask", 15, 6, {{"/proc/self/cgroup", "garbage"}, {"/cg/cpu.max", "nonsense"}}, 6},
        TMachine{"hardware_not_known_takes_the_mask", 0, 5, {}, 5},
        TMachine{"nothing_known_is_one", 0, std::nullopt, {}, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// No value covers both "no limit" and text that does not parse. One microsecond over a full
// period, 100001 / 100000, already counts as 2.
TEST(QuotaCpus, ReadsCpuMax) {
  EXPECT_EQ(QuotaCpus("max 100000"), std::nullopt);
  EXPECT_EQ(QuotaCpus("max"), std::nullopt);
  EXPECT_EQ(QuotaCpus("100000 100000"), 1);
  EXPECT_EQ(QuotaCpus("100001 100000"), 2);
  EXPECT_EQ(QuotaCpus("1500000 100000\n"), 15);
  EXPECT_EQ(QuotaCpus(""), std::nullopt);
  EXPECT_EQ(QuotaCpus("x 100000"), std::nullopt);
}

// A thread bound to one or two of the CPUs the process may use counts only
// those, whatever the hardware.
TEST(UsableThreads, FollowsTheCallingThreadsRealAffinity) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  // CPU numbers in the mask may have gaps, so the numbers themselves are collected: with CPUs 4
  // and 7 allowed, taking one binds to CPU 4, not 0.
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  ASSERT_FALSE(cpus.empty());
  // Not an equality, because a cgroup quota may lower the count below the mask.
  EXPECT_LE(UsableThreads(), static_cast<int>(cpus.size()));
  for (const std::size_t take : {std::size_t{1}, std::size_t{2}}) {
    if (cpus.size() < take) continue;
    // Zero marks failure: if the mask cannot be set, the thread returns early and limit stays 0,
    // which the assertion after the join catches.
    int seen = 0;
    int limit = 0;
    int pool = 0;
    // The mask is set on a thread of its own, so it ends with that thread and the test's own
    // thread keeps its full mask for the next round.
    std::thread t([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (std::size_t i = 0; i < take; ++i) CPU_SET(cpus[i], &set);
      if (::sched_setaffinity(0, sizeof set, &set) != 0) return;
      seen = UsableThreads();
      pool = TWorkers(0).Threads();
      // What the quota alone allows, with the mask taken away.
      TCpuSources noMask = TCpuSources::System();
      noMask.Affinity = {};
      limit = UsableThreads(noMask);
    });
    t.join();
    ASSERT_GT(limit, 0) << "sched_setaffinity failed";
    // Where a quota allows 1 CPU and 2 are bound, the expected count is min(2, 1) = 1.
    EXPECT_EQ(seen, std::min(static_cast<int>(take), limit)) << take << " CPUs";
    EXPECT_EQ(pool, seen) << "a pool of 0 threads on " << take << " CPUs";
  }
}

}  // namespace
