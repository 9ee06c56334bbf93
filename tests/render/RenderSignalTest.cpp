// corvana-render under what a shell or a script does to it: a file size
// limit, signals ignored from the start, a SIGKILL in the middle. The program
// runs in a process of its own, as it is used.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/RenderProcess.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"
#include "render/Run.h"

namespace fs = std::filesystem;

namespace {

// A render of a few seconds, so that it is still running when a signal comes:
// a rule with no closed form, every cell shaded, on one thread. Built with the
// sanitizers, the program is some thirty times slower and needs fewer rows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr char kLongRange[] = "--range=40000";
#else
constexpr char kLongRange[] = "--range=200000";
#endif

std::vector<std::string> LongRender(const fs::path& output, const char* threads = "--threads=1") {
  return {kLongRange, "--shade", "-K", "3", "-L", "5", "-M", "1", "-m", "97", threads, "--size=1024x877",
          output.string()};
}

std::string Described(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

class RenderSignals : public testing::Test {
 protected:
  TTemporaryDirectory streams;
  TTemporaryDirectory work;
};

struct TLimitCase {
  const char* Name;
  std::vector<std::string> Options;
  const char* Output;
  bool Existing = false;  // a file of that name is there before, to be replaced
};
void PrintTo(const TLimitCase& c, std::ostream* os) { *os << c.Name; }

class RenderFileSizeLimit : public RenderSignals, public testing::WithParamInterface<TLimitCase> {};

// Past the limit a write fails like one on a full disk, rather than the
// signal ending the program without a word and leaving its partial file.
TEST_P(RenderFileSizeLimit, SaysFileTooLargeNamingTheFileAndLeavesNothing) {
  const TLimitCase& c = GetParam();
  const fs::path output = work.Path() / c.Output;
  std::vector<std::string> args = c.Options;
  args.push_back(output.string());
  if (c.Existing) WriteText(output, "old");
  const std::set<std::string> before = EntriesOf(work.Path());
  TRenderStart start;
  start.FileSizeLimit = 4096;  // each picture below is larger
  const TRenderProcess p = StartRender(CORVANA_RENDER_PATH, args, streams.Path(), start);
  const int status = WaitForEnd(p.Pid);
  ASSERT_TRUE(WIFEXITED(status)) << Described(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitFailure);
  EXPECT_EQ(ContentOf(p.ErrFile), "corvana-render: cannot create file " + output.string() + ": File too large\n");
  EXPECT_EQ(EntriesOf(work.Path()), before);
  if (c.Existing) {
    EXPECT_EQ(ContentOf(output), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderFileSizeLimit,
    testing::Values(TLimitCase{"BmpWrittenInBands", {"-m", "5", "-r", "500", "--size=1000x800"}, "t.bmp"},
                    TLimitCase{"ShadedPng", {"-m", "5", "-r", "500", "--size=1000x800", "--shade"}, "t.png"},
                    TLimitCase{"GifAnimation", {"-r", "500", "--size=1000x800", "--animate=modulus:2:6"}, "t.gif"},
                    TLimitCase{"ReplacingAFile", {"--force", "-m", "5", "-r", "500", "--size=1000x800"}, "t.bmp", true}),
    [](const testing::TestParamInfo<TLimitCase>& info) { return std::string(info.param.Name); });

// The whole picture of LongRender, made once for the tests that compare.
const std::string& WholeLongRender() {
  static const std::string whole = [] {
    const TTemporaryDirectory temp;
    const fs::path path = temp.Path() / "whole.bmp";
    const TRun run = RenderWith(LongRender(path, "--threads=4"));
    return run.Code == kExitOk ? ContentOf(path) : "not rendered: " + run.Err;
  }();
  return whole;
}

class RenderIgnoredSignal : public RenderSignals, public testing::WithParamInterface<int> {};

// nohup, a background job of a script or env --ignore-signal: the signal was
// meant not to end the program, and does not, also while a file is written.
TEST_P(RenderIgnoredSignal, DoesNotStopTheRenderAndTheFileIsWhole) {
  const int signal = GetParam();
  const fs::path output = work.Path() / "big.bmp";
  TRenderStart start;
  start.IgnoredSignal = signal;
  const TRenderProcess p = StartRender(CORVANA_RENDER_PATH, LongRender(output), streams.Path(), start);
  ASSERT_TRUE(WaitUntilRendering(p.Pid, work.Path())) << "the render ended before it was under way";
  ASSERT_EQ(::kill(p.Pid, signal), 0);
  const int status = WaitForEnd(p.Pid);
  ASSERT_TRUE(WIFEXITED(status)) << Described(status);
  EXPECT_EQ(WEXITSTATUS(status), kExitOk) << ContentOf(p.ErrFile);
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{"big.bmp"});
  EXPECT_TRUE(ContentOf(output) == WholeLongRender()) << "the file is not the whole picture";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, RenderIgnoredSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Nothing can catch SIGKILL: the file being rendered has no name until the
// end, so nothing of it is left, hidden or not.
TEST_F(RenderSignals, AKilledRenderOfAPosterLeavesNothing) {
  const fs::path output = work.Path() / "poster.bmp";
  std::vector<std::string> args = LongRender(output);
  args[args.size() - 2] = "--size=4096x3510";
  const TRenderProcess p = StartRender(CORVANA_RENDER_PATH, args, streams.Path());
  ASSERT_TRUE(WaitUntilRendering(p.Pid, work.Path())) << "the render ended before it was under way";
  ASSERT_EQ(::kill(p.Pid, SIGKILL), 0);
  const int status = WaitForEnd(p.Pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << Described(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{});
}

}  // namespace
