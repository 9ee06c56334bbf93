#pragma once

// corvana-render as a separate process, started as a shell or a script would
// start it: under a file size limit, with a signal ignored from the start.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

struct TRenderStart {
  rlim_t FileSizeLimit = RLIM_INFINITY;  // ulimit -f, in bytes
  int IgnoredSignal = 0;                 // ignored when it starts, as under nohup; 0 for none
};

struct TRenderProcess {
  pid_t Pid = -1;
  std::filesystem::path ErrFile;
};

// Starts the program with args, its standard output and error in files of
// the directory streams. The ending signals and SIGXFSZ start at their
// defaults, whatever this test program does with them, but for the one
// ignored on purpose.
inline TRenderProcess StartRender(const std::string& program, const std::vector<std::string>& args,
                                  const std::filesystem::path& streams, const TRenderStart& start = {}) {
  TRenderProcess p;
  p.ErrFile = streams / "stderr";
  const std::string outFile = (streams / "stdout").string();
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  p.Pid = ::fork();
  if (p.Pid != 0) return p;
  // The child: only calls that are safe between fork and exec.
  const auto into = [](const char* path, int flags, int target) {
    const int fd = ::open(path, flags, 0644);
    if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(126);
    ::close(fd);
  };
  into("/dev/null", O_RDONLY, STDIN_FILENO);
  into(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  into(p.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    action.sa_handler = s == start.IgnoredSignal ? SIG_IGN : SIG_DFL;
    ::sigaction(s, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (start.FileSizeLimit != RLIM_INFINITY) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = start.FileSizeLimit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// True when the process has a file of the directory open, named or unnamed
// ("/dir/#12345 (deleted)"), but not the directory itself.
inline bool HoldsFileIn(pid_t pid, const std::filesystem::path& directory) {
  const std::string prefix = directory.string() + "/";
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    if (std::filesystem::read_symlink(fd.path(), linkError).string().starts_with(prefix)) return true;
  }
  return false;
}

// True while the process has not ended (it is not waited for here).
inline bool StillRunning(pid_t pid) {
  siginfo_t info {};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits until the render has made its output file in the directory: it is
// made before the rendering starts, so the render is under way then. False
// when the program ended first (or after a minute, as if it had).
inline bool WaitUntilRendering(pid_t pid, const std::filesystem::path& directory) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline && StillRunning(pid)) {
    if (HoldsFileIn(pid, directory)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The status waitpid gives when the process ends.
inline int WaitForEnd(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}
