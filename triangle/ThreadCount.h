#pragma once

#include <functional>
#include <optional>
#include <string>

// How many threads the process can keep busy: the processors of the machine,
// no more than those its affinity mask lets it run on (taskset, a container's
// cpuset), no more than its cgroup's CPU quota allows (cgroup v2's cpu.max, or
// v1's cpu.cfs_quota_us over cpu.cfs_period_us, rounded up), at least 1. Every
// pool made with 0 threads takes this count, so the window, the explorer and
// corvana-render start the same number of threads on the same machine.
int UsableThreads();

// Where UsableThreads reads the machine: the system by default; a test puts
// its own cgroup files and mask here.
struct TCpuSources {
  // The processors of the machine.
  std::function<int()> Hardware;
  // How many processors the affinity mask of the calling thread holds; empty when it cannot be read.
  std::function<std::optional<int>()> Affinity;
  // The text of a file, empty when it cannot be read (/proc/self/cgroup, the
  // cgroup's files under CgroupRoot).
  std::function<std::optional<std::string>(const std::string& path)> ReadFile;
  std::string CgroupRoot = "/sys/fs/cgroup";

  static TCpuSources System();
};
int UsableThreads(const TCpuSources& sources);

// The CPUs a cgroup quota of `quota` microseconds per `period` gives (rounded
// up, at least 1); empty for no quota. For the text of cpu.max ("max 100000",
// "150000 100000").
std::optional<int> QuotaCpus(const std::string& cpuMax);
