// The one way files are written whole: staged without a name, written, then
// named in one step, keeping or replacing what has that name already.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"
#include "files/StagedFile.h"

namespace fs = std::filesystem;

namespace {

// The zero byte in the middle and the 0xFF make a write that stops at a NUL, or changes bytes as
// text, show when the content is compared.
const std::vector<std::uint8_t> kBytes = {'n', 'e', 'w', 0, 0xFF, '\n'};
// Built from the iterator range, so the zero byte is kept and all six bytes take part in the
// comparison.
const std::string kText(kBytes.begin(), kBytes.end());

class StagedFile : public testing::TestWithParam<TStaging> {
 protected:
  void SetUp() override {
    // O_PATH gives a descriptor that can only serve as the base for names relative to it, which is
    // how the staged files below use it.
    dir = ::open(temp.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    if (GetParam() == TStaging::Unnamed) {
      // A trial unnamed file shows whether this file system has them; if not, the Unnamed round is
      // skipped. The trial file has no name, so closing it leaves the directory empty.
      const int fd = ::openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
      if (fd < 0) GTEST_SKIP() << "the file system of " << temp.Path() << " has no unnamed files";
      ::close(fd);
    }
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, where dir may still be -1.
    if (dir >= 0) ::close(dir);
  }

  TTemporaryDirectory temp;
  int dir = -1;
};

TEST_P(StagedFile, ATakenNameIsRefusedUntouchedAndTheNextFreeOneGetsTheWholeFile) {
  WriteText(temp.Path() / "taken", "old");
  // The link's target does not exist. Naming that followed the link would create "nowhere", which
  // is checked below.
  fs::create_symlink(temp.Path() / "nowhere", temp.Path() / "dangling");
  TStagedFile file(dir, "taken", GetParam());
  ASSERT_EQ(file.Error(), 0);
  ASSERT_EQ(file.Write(kBytes), 0);
  // A refusal leaves the staged file usable: the same object, with its bytes already written,
  // takes the name "free" further down.
  EXPECT_EQ(file.GiveName("taken", TNaming::KeepExisting), EEXIST);
  EXPECT_EQ(file.GiveName("dangling", TNaming::KeepExisting), EEXIST);
  EXPECT_EQ(ContentOf(temp.Path() / "taken"), "old");
  EXPECT_FALSE(fs::exists(temp.Path() / "nowhere"));

  EXPECT_EQ(file.GiveName("free", TNaming::KeepExisting), 0);
  EXPECT_EQ(ContentOf(temp.Path() / "free"), kText);
  EXPECT_EQ(file.GiveName("again", TNaming::KeepExisting), EBADF);  // named once only
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"dangling", "free", "taken"}));
}

TEST_P(StagedFile, AFileNeverNamedLeavesNothing) {
  {
    TStagedFile file(dir, "never", GetParam());
    ASSERT_EQ(file.Error(), 0);
    // With Named the hidden name exists from construction on; with Unnamed there is none yet.
    EXPECT_EQ(file.TemporaryName().empty(), GetParam() == TStaging::Unnamed);
    ASSERT_EQ(file.Write(kBytes), 0);
  }
  // The inner scope has ended, so the destructor has removed whatever the staging made.
  EXPECT_TRUE(EntriesOf(temp.Path()).empty());
  TStagedFile discarded(dir, "never", GetParam());
  // Discard takes effect at once, while the object still lives. Afterwards GiveName answers EBADF,
  // just as it does after a successful naming.
  discarded.Discard();
  EXPECT_TRUE(EntriesOf(temp.Path()).empty());
  EXPECT_EQ(discarded.GiveName("never", TNaming::KeepExisting), EBADF);
  EXPECT_TRUE(EntriesOf(temp.Path()).empty());
}

// Either file takes the place of another in one step: an unnamed one through
// a hidden name it is given only then, and keeps when the entry in its place
// cannot be replaced. Nothing else is left once it is named or discarded.
TEST_P(StagedFile, ReplacingAFileTakesItsPlaceWhole) {
  WriteText(temp.Path() / "picture", "old");
  fs::create_directory(temp.Path() / "folder");
  WriteText(temp.Path() / "folder" / "inside", "x");
  {
    TStagedFile refused(dir, "folder", GetParam());
    ASSERT_EQ(refused.Write(kBytes), 0);
    // A directory is not replaced. The hidden name this attempt leaves goes with the object at the
    // end of the scope, so the next listing shows only the two entries.
    EXPECT_EQ(refused.GiveName("folder", TNaming::ReplaceExisting), EISDIR);
  }
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"folder", "picture"}));

  TStagedFile file(dir, "picture", GetParam());
  ASSERT_EQ(file.Error(), 0);
  ASSERT_EQ(file.Write(kBytes), 0);
  EXPECT_EQ(file.GiveName("folder", TNaming::ReplaceExisting), EISDIR);
  // After the failed replacement both stagings have a hidden name, and the file can still be
  // named: the next GiveName puts it in place of "picture" and the hidden entry is gone.
  const std::string hidden = file.TemporaryName();
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"folder", hidden, "picture"}));
  EXPECT_EQ(file.GiveName("picture", TNaming::ReplaceExisting), 0);
  EXPECT_EQ(ContentOf(temp.Path() / "picture"), kText);
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"folder", "picture"}));
  EXPECT_EQ(EntriesOf(temp.Path() / "folder"), (std::set<std::string>{"inside"}));
}

INSTANTIATE_TEST_SUITE_P(Staging, StagedFile, testing::Values(TStaging::Unnamed, TStaging::Named),
                         [](const testing::TestParamInfo<TStaging>& info) {
                           return std::string(info.param == TStaging::Unnamed ? "Unnamed" : "Named");
                         });

}  // namespace
