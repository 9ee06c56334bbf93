// An interrupt never leaves a render's temporary file behind: one that
// arrives while the file is being made waits until its name is noted, then
// removes it and ends the program by the same signal.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "TemporaryDirectory.h"
#include "files/InterruptCleanup.h"
#include "files/OutputFile.h"

namespace fs = std::filesystem;

namespace {

TEST(InterruptCleanup, AnInterruptWhileTheFileIsMadeWaitsThenRemovesIt) {
  TTemporaryDirectory work;
  TTemporaryDirectory marks;
  const fs::path alive = marks.Path() / "alive";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallInterruptCleanup();
    std::optional<TOutputFile> file;
    {
      const TInterruptsHeld held;
      file.emplace(work.Path() / "picture.png", false);
      ::kill(::getpid(), SIGINT);
      // Still running, the file still there: the signal waits while
      // interrupts are held.
      if (!fs::is_empty(work.Path())) std::ofstream(alive) << "x";
    }
    ::_exit(3);  // not reached: the signal ends the program here
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

}  // namespace
