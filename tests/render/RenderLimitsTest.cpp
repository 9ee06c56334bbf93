// corvana-render under the system's limits, as the real program in a child
// process: threads that cannot start (RLIMIT_NPROC) and memory that runs out
// while an animation is encoded (RLIMIT_AS). Each failure names what failed
// and why, exits with status 1 and leaves nothing behind.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Nobody.h"
#include "tests/support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

struct TLimitedRun {
  int Status = 0;
  std::string Err;
};

// Runs corvana-render with `args` in `work` under the limit, as nobody when
// `asNobody` and the tests run as root (root is above RLIMIT_NPROC).
TLimitedRun RunLimited(const std::vector<std::string>& args, const fs::path& work, int resource, rlim_t limit,
                       bool asNobody) {
  const TTemporaryDirectory streams;
  const fs::path errFile = streams.Path() / "stderr";
  const bool becomeNobody = asNobody && RunAsRoot();
  // Nobody may not be let into the build tree (a checkout in a private
  // folder): then a copy of the program runs, from a folder anyone may enter.
  const TTemporaryDirectory programs;
  fs::path program = CORVANA_RENDER_PATH;
  if (becomeNobody) {
    fs::permissions(programs.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    const fs::path copy = programs.Path() / program.filename();
    fs::copy_file(program, copy);
    program = copy;
  }
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The environment as it is, except that LeakSanitizer's check at exit,
  // which needs a thread of its own, is off: the limit may forbid it.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("ASAN_OPTIONS=")) environment.emplace_back(*e);
  }
#if defined(__SANITIZE_ADDRESS__)
  environment.emplace_back("ASAN_OPTIONS=detect_leaks=0");
#endif
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (becomeNobody) {
    EXPECT_EQ(::chown(work.c_str(), kNobodyUser, kNobodyGroup), 0);
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(err, 2) < 0 || ::chdir(work.c_str()) != 0) ::_exit(120);
    const rlimit rl{limit, limit};
    if (::setrlimit(resource, &rl) != 0) ::_exit(121);
    if (becomeNobody && !BecomeNobody()) ::_exit(122);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(123);
  }
  TLimitedRun run;
  EXPECT_GT(pid, 0);
  EXPECT_EQ(::waitpid(pid, &run.Status, 0), pid);
  run.Err = ContentOf(errFile);
  return run;
}

}  // namespace

TEST(RenderLimits, ThreadsThatCannotStartAreNamedWithTheirCountAndWhy) {
  const TTemporaryDirectory work;
  // One process for the user: the program itself, and no thread more.
  const TLimitedRun run = RunLimited({"-q", "--threads=64", "--shade", "-r", "20000", "t.png"}, work.Path(),
                                     RLIMIT_NPROC, 1, true);
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Err;
  ASSERT_LT(WEXITSTATUS(run.Status), 120) << "the child could not be set up";
  EXPECT_EQ(WEXITSTATUS(run.Status), 1);
  EXPECT_EQ(run.Err, "corvana-render: cannot start 64 threads: Resource temporarily unavailable\n");
  EXPECT_TRUE(EntriesOf(work.Path()).empty());
}

// Under growing limits on its address space, a WebP animation of large frames
// either is written, or fails for lack of memory for a frame's picture or for
// the encoder, and says which; libwebp's own codes never reach the user. Its
// encoder takes some 50 bytes a pixel, a frame's picture 4, so some limit
// leaves the pictures room and the encoder none.
TEST(RenderLimits, MemoryRunningOutWhileAnAnimationIsEncodedIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here leaves";
#endif
  const std::string animation = "not enough memory to encode the animation (5 frames of 2000x1700 pixels";
  const std::string picture = "corvana-render: not enough memory for a 2000x1700 picture\n";
  bool encoderRanOut = false;
  for (const rlim_t mebibytes : {48, 64, 80, 96, 112, 128, 160, 192, 256, 384}) {
    const TTemporaryDirectory work;
    const TLimitedRun run = RunLimited({"-q", "--threads=1", "--animate=modulus:2:6", "--mode=remainder",
                                        "--size=2000x1700", "m.webp"},
                                       work.Path(), RLIMIT_AS, mebibytes << 20, false);
    ASSERT_TRUE(WIFEXITED(run.Status)) << mebibytes << " MiB: " << run.Err;
    // Too little room to load the program's libraries (FFmpeg's among them): no render at all.
    if (run.Err.find("error while loading shared libraries") != std::string::npos) continue;
    ASSERT_LT(WEXITSTATUS(run.Status), 120) << "the child could not be set up";
    if (WEXITSTATUS(run.Status) == 0) {
      EXPECT_EQ(run.Err, "") << mebibytes << " MiB";
      EXPECT_EQ(EntriesOf(work.Path()), (std::set<std::string>{"m.webp"})) << mebibytes << " MiB";
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(run.Status), 1) << mebibytes << " MiB";
    const bool encoder = run.Err.starts_with("corvana-render: " + animation);
    EXPECT_TRUE(encoder || run.Err == picture) << mebibytes << " MiB: " << run.Err;
    encoderRanOut = encoderRanOut || encoder;
    EXPECT_TRUE(EntriesOf(work.Path()).empty()) << mebibytes << " MiB";
  }
  EXPECT_TRUE(encoderRanOut) << "no limit left the encoder short of memory";
}
