// The file a render writes: it appears whole, from bytes given at once or in
// pieces, or not at all, whatever stops it; unnamed until then where the file
// system allows, else under a hidden name that an interrupt never leaves
// behind, also one that arrives while the file is being made.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/UnnamedFiles.h"
#include "files/InterruptCleanup.h"
#include "files/OutputFile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Pieces of 1 MiB, each of its own byte value, so that a piece out of place
// or lost shows.
std::string Pieces(int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all.append(std::size_t{1} << 20, static_cast<char>('a' + i));
  return all;
}

void GivePieces(const TOutputFile::TPieceSink& sink, int count) {
  for (int i = 0; i < count; ++i) sink(Bytes(std::string(std::size_t{1} << 20, static_cast<char>('a' + i))));
}

// Each way of staging: Best is an unnamed file here, Named the fallback where
// the file system has none.
class OutputFile : public testing::TestWithParam<TStaging> {
 protected:
  void SetUp() override {
    if (GetParam() == TStaging::Best && !HasUnnamedFiles(work.Path())) {
      GTEST_SKIP() << "the file system of " << work.Path() << " has no unnamed files";
    }
  }
  // What the directory holds while the file is written: nothing at all for an
  // unnamed file, its hidden temporary one otherwise.
  void ExpectOnlyStaged(const std::string& name, const std::string& besides = {}) const {
    std::set<std::string> entries = EntriesOf(work.Path());
    entries.erase(besides);
    if (GetParam() == TStaging::Best) {
      EXPECT_TRUE(entries.empty()) << *entries.begin();
    } else {
      ASSERT_EQ(entries.size(), 1U);
      EXPECT_TRUE(entries.begin()->starts_with("." + name + ".")) << *entries.begin();
    }
  }
  TTemporaryDirectory work;
};

TEST_P(OutputFile, PiecesMakeTheWholeFileInTheirOrder) {
  const fs::path path = work.Path() / "picture.bmp";
  {
    TOutputFile file(path, false, GetParam());
    ExpectOnlyStaged("picture.bmp");
    file.CommitPieces([&](const TOutputFile::TPieceSink& sink) {
      sink(Bytes("BM"));
      sink({});
      GivePieces(sink, 5);
      ExpectOnlyStaged("picture.bmp");
    });
  }
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{"picture.bmp"});
  EXPECT_EQ(ContentOf(path), "BM" + Pieces(5));
}

TEST_P(OutputFile, PiecesThatCannotAllBeWrittenLeaveNothing) {
  const fs::path path = work.Path() / "picture.bmp";
  TOutputFile file(path, false, GetParam());
  try {
    const TFileSizeLimit limit(3 << 20);
    file.CommitPieces([](const TOutputFile::TPieceSink& sink) { GivePieces(sink, 5); });
    ADD_FAILURE() << "the file was written";
  } catch (const TFileCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path.string());
    EXPECT_EQ(e.ReasonText(), "File too large");
  }
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

TEST_P(OutputFile, AFailureWhilePiecesAreMadeLeavesNothingAndReachesTheCaller) {
  TOutputFile file(work.Path() / "picture.bmp", false, GetParam());
  EXPECT_THROW(file.CommitPieces([](const TOutputFile::TPieceSink& sink) {
    GivePieces(sink, 2);
    throw std::length_error("too large");
  }),
               std::length_error);
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

// Replacing takes a name to rename from: an unnamed file gets its hidden one
// only at the end, and neither is left, whether the replacing works or not.
TEST_P(OutputFile, ReplacingLeavesTheNewFileOrTheOldEntryAndNothingElse) {
  const fs::path path = work.Path() / "picture.bmp";
  WriteText(path, "old");
  {
    TOutputFile file(path, true, GetParam());
    ExpectOnlyStaged("picture.bmp", "picture.bmp");
    file.Commit(Bytes("new"));
  }
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{"picture.bmp"});
  EXPECT_EQ(ContentOf(path), "new");

  // A directory put in the file's place meanwhile is not replaced.
  TOutputFile file(path, true, GetParam());
  fs::remove(path);
  fs::create_directory(path);
  WriteText(path / "inside", "x");
  try {
    file.Commit(Bytes("newer"));
    ADD_FAILURE() << "the directory was replaced";
  } catch (const TFileCreateError& e) {
    EXPECT_EQ(e.ReasonText(), "Is a directory");
  }
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{"picture.bmp"});
  EXPECT_EQ(EntriesOf(path), std::set<std::string>{"inside"});
}

INSTANTIATE_TEST_SUITE_P(Staging, OutputFile, testing::Values(TStaging::Best, TStaging::Named),
                         [](const testing::TestParamInfo<TStaging>& info) {
                           return std::string(info.param == TStaging::Best ? "Unnamed" : "Named");
                         });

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
      file.emplace(work.Path() / "picture.png", false, TStaging::Named);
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
