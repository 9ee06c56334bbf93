/*
 * Takes the least of three limits: the processors present, the affinity mask and the cgroup CPU
 * quota. Each is read through a function in TCpuSources, and one that gives no value drops out.
 * For the quota, /proc/self/cgroup names the cgroups, their folders are walked up to the root, and
 * quota over period is rounded up to whole CPUs. Nothing is remembered between calls, so a later
 * call sees a changed mask or quota.
 */
#include "triangle/ThreadCount.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// Reads the number the text starts with and ignores what follows, so "12ab" gives 12. An empty
// text, a leading space or a value past 64 bits gives no number.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc{} || p == text.data()) return std::nullopt;
  return v;
}

std::optional<int> CpusOf(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;  // -1 in v1: no quota
  // Adding period - 1 first rounds up: 150000 over 100000 becomes 249999 / 100000 = 2.
  const std::int64_t cpus = (quota + period - 1) / period;
  // The upper bound keeps a huge quota within int.
  return static_cast<int>(std::clamp<std::int64_t>(cpus, 1, 1 << 20));
}

std::string FirstWord(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  in >> word;
  return word;
}

// The folders of a cgroup and of every cgroup above it, the deepest first:
// "/a/b" gives "/a/b", "/a", "". A quota on any of them holds for the process.
std::vector<std::string> FoldersUp(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::vector<std::string> folders;
  for (;;) {
    // The root goes in as an empty string because callers append "/cpu.max" and the like, slash
    // included.
    if (path == "/" || path.empty()) {
      folders.emplace_back();
      return folders;
    }
    folders.push_back(path);
    const auto slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
}

// The least quota over a cgroup and those above it; `quotaOf` reads one folder's.
template <class F>
std::optional<int> LeastQuota(const std::string& path, F quotaOf) {
  std::optional<int> least;
  for (const std::string& folder : FoldersUp(path)) {
    const std::optional<int> q = quotaOf(folder);
    if (q && (!least || *q < *least)) least = q;
  }
  return least;
}

// The quota from /proc/self/cgroup: "0::/path" for v2, "N:...cpu...:/path" for v1.
std::optional<int> CgroupCpus(const TCpuSources& s) {
  const std::optional<std::string> cgroups = s.ReadFile("/proc/self/cgroup");
  if (!cgroups) return std::nullopt;
  std::optional<int> least;
  const auto keep = [&](std::optional<int> q) {
    if (q && (!least || *q < *least)) least = q;
  };
  std::istringstream lines(*cgroups);
  for (std::string line; std::getline(lines, line);) {
    // The first two colons alone split the line, so a path with colons stays whole:
    // "4:cpu,cpuacct:/a" gives controllers "cpu,cpuacct" and path "/a".
    const auto a = line.find(':');
    const auto b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string controllers = line.substr(a + 1, b - a - 1);
    const std::string path = line.substr(b + 1);
    if (controllers.empty()) {
      keep(LeastQuota(path, [&](const std::string& folder) -> std::optional<int> {
        const auto text = s.ReadFile(s.CgroupRoot + folder + "/cpu.max");
        return text ? QuotaCpus(*text) : std::nullopt;
      }));
      continue;
    }
    std::istringstream names(controllers);
    bool cpu = false;
    // Whole names are compared, so "cpuset" or "cpuacct" alone does not count.
    for (std::string name; std::getline(names, name, ',');) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    // v1 mounts the controller under its own name, often with cpuacct beside it.
    for (const std::string& mount : {controllers, std::string("cpu"), std::string("cpu,cpuacct")}) {
      keep(LeastQuota(path, [&](const std::string& folder) -> std::optional<int> {
        const std::string dir = s.CgroupRoot + "/" + mount + folder;
        const auto quota = s.ReadFile(dir + "/cpu.cfs_quota_us");
        const auto period = s.ReadFile(dir + "/cpu.cfs_period_us");
        if (!quota || !period) return std::nullopt;
        const auto q = WholeNumber(FirstWord(*quota));
        const auto p = WholeNumber(FirstWord(*period));
        return q && p ? CpusOf(*q, *p) : std::nullopt;
      }));
    }
  }
  return least;
}

}  // namespace

std::optional<int> QuotaCpus(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  // Stays in force when the text holds a quota alone: "250000" is then 250000 over 100000, 3 CPUs.
  std::string period = "100000";
  in >> quota >> period;
  if (quota.empty() || quota == "max") return std::nullopt;
  const auto q = WholeNumber(quota);
  const auto p = WholeNumber(period);
  return q && p ? CpusOf(*q, *p) : std::nullopt;
}

TCpuSources TCpuSources::System() {
  TCpuSources s;
  s.Hardware = [] { return static_cast<int>(std::thread::hardware_concurrency()); };
  s.Affinity = []() -> std::optional<int> {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 is the calling thread. The call also fails where the kernel's mask is larger than
    // cpu_set_t.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
    const int cpus = CPU_COUNT(&set);
    return cpus > 0 ? std::optional<int>(cpus) : std::nullopt;
  };
  s.ReadFile = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    // Read to the end of the stream, not by file size: files under /proc report size 0.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  return s;
}

int UsableThreads(const TCpuSources& s) {
  int threads = s.Hardware ? s.Hardware() : 0;
  if (threads < 1) threads = 1 << 20;  // not known: the other limits decide
  if (s.Affinity) {
    if (const auto cpus = s.Affinity()) threads = std::min(threads, *cpus);
  }
  if (s.ReadFile) {
    if (const auto cpus = CgroupCpus(s)) threads = std::min(threads, *cpus);
  }
  // A count still at 1 << 20 means no limit lowered it, hence one thread. With 16 processors, a
  // mask of 8 and a quota of 2, the result is 2.
  return threads == 1 << 20 ? 1 : std::max(1, threads);
}

int UsableThreads() { return UsableThreads(TCpuSources::System()); }
