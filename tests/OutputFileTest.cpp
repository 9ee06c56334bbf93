// The file a render writes: it appears whole, from bytes given at once or in
// pieces, or not at all, whatever stops it; an interrupt never leaves its
// temporary file behind, also one that arrives while the file is being made.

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

#include "FileSizeLimit.h"
#include "TemporaryDirectory.h"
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

TEST(OutputFile, PiecesMakeTheWholeFileInTheirOrder) {
  TTemporaryDirectory work;
  const fs::path path = work.Path() / "picture.bmp";
  {
    TOutputFile file(path, false);
    file.CommitPieces([](const TOutputFile::TPieceSink& sink) {
      sink(Bytes("BM"));
      sink({});
      GivePieces(sink, 5);
    });
  }
  EXPECT_EQ(EntriesOf(work.Path()), std::set<std::string>{"picture.bmp"});
  EXPECT_EQ(ContentOf(path), "BM" + Pieces(5));
}

TEST(OutputFile, PiecesThatCannotAllBeWrittenLeaveNothing) {
  TTemporaryDirectory work;
  const fs::path path = work.Path() / "picture.bmp";
  TOutputFile file(path, false);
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

TEST(OutputFile, AFailureWhilePiecesAreMadeLeavesNothingAndReachesTheCaller) {
  TTemporaryDirectory work;
  TOutputFile file(work.Path() / "picture.bmp", false);
  EXPECT_THROW(file.CommitPieces([](const TOutputFile::TPieceSink& sink) {
    GivePieces(sink, 2);
    throw std::length_error("too large");
  }),
               std::length_error);
  EXPECT_TRUE(fs::is_empty(work.Path()));
}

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
