// Writing a saved picture: a new file, never a replaced one, whole or not at all.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/Nobody.h"
#include "tests/support/TemporaryDirectory.h"
#include "files/NewFile.h"
#include "files/NoReplaceMove.h"

namespace fs = std::filesystem;

namespace {

// Checks that a finished picture gets a name of its own in a directory, or that the attempt raises
// an error and leaves the directory as it was. The tests share one pattern: lay out a temporary
// directory, list its entries, write or move, then compare the listing and contents with what was
// there before. The staged tests repeat this for unnamed and named temporaries, including parallel
// programs and a write cut off by a size limit. The move tests at the end exercise the step that
// gives a file its name without replacing another. Work that changes the user, the signal handling
// or the resource limits for good runs in a child process.
const std::vector<std::uint8_t> kBytes = {'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 0xFF, '\n'};
// Built from the iterator range and not from a C string, so the zero byte in the middle is kept
// and all 10 bytes are compared.
const std::string kText(kBytes.begin(), kBytes.end());

// The name of the i-th picture saved under one stem: Zor15000.bmp, then -2 ...
std::string SavedName(int i) { return i == 1 ? std::string("Zor15000.bmp") : "Zor15000-" + std::to_string(i) + ".bmp"; }

class NewFile : public testing::Test {
 protected:
  // Leaves the staging argument at its default; NewFileStaged has WriteStaged for choosing it.
  fs::path Write(const fs::path& directory, std::span<const std::uint8_t> bytes = kBytes) {
    return WriteNewFile(directory, "Zor15000", ".bmp", bytes);
  }

  // The message of the TFileCreateError that writing into directory raises.
  std::string FailureOf(const fs::path& directory, std::span<const std::uint8_t> bytes = kBytes) {
    // Other exception types are not caught here, so they fail the calling test instead of passing
    // as a creation error. If the write succeeds, its file stays in the directory and the text
    // returned matches no expected message.
    try {
      Write(directory, bytes);
    } catch (const TFileCreateError& e) {
      return e.what();
    }
    return "no failure";
  }

  // The reason, as text, that the TFileCreateError of writing into directory gives.
  std::string ReasonOf(const fs::path& directory) {
    try {
      Write(directory);
    } catch (const TFileCreateError& e) {
      return e.ReasonText();
    }
    return "no failure";
  }

  TTemporaryDirectory temp;
};

TEST_F(NewFile, DirectoryEndingInASeparatorGivesASingleSeparator) {
  // Compared as strings, because fs::path equality goes by components and would take
  // "d//Zor15000.bmp" and "d/Zor15000.bmp" for the same path.
  const fs::path written = Write(temp.Path().string() + "/");
  EXPECT_EQ(written.string(), temp.Path().string() + "/Zor15000.bmp");
  EXPECT_EQ(ContentOf(written), kText);
  // The same when the directory cannot be written into.
  EXPECT_EQ(FailureOf(temp.Path().string() + "/missing/"),
            "Cannot create file " + temp.Path().string() + "/missing/Zor15000.bmp");
}

struct TTakenCase {
  const char* Name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // directory as their argument.
  void (*Prepare)(const fs::path& directory);
  const char* Expected;
};
void PrintTo(const TTakenCase& c, std::ostream* os) { *os << c.Name; }

class NewFileWhenTaken : public NewFile, public testing::WithParamInterface<TTakenCase> {};

TEST_P(NewFileWhenTaken, TakesTheNextFreeNameAndLeavesTheOthersAlone) {
  // Must exist before Prepare runs, since one case links to outside/target. It is also part of the
  // listing taken below.
  const fs::path outside = temp.Path() / "outside";
  fs::create_directory(outside);
  WriteText(outside / "target", "other");
  GetParam().Prepare(temp.Path());
  const std::set<std::string> before = EntriesOf(temp.Path());
  std::vector<std::string> contents;
  // is_regular_file follows links, so a link to the target is recorded with the target's text
  // "other", while directories and dangling links are recorded as empty.
  for (const std::string& name : before) contents.push_back(fs::is_regular_file(temp.Path() / name) ? ContentOf(temp.Path() / name) : "");

  const fs::path written = Write(temp.Path());
  EXPECT_EQ(written, temp.Path() / GetParam().Expected);
  EXPECT_EQ(ContentOf(written), kText);
  // With the expected name taken out, the listing must equal the earlier one, so the write added
  // exactly that entry and no temporary.
  std::set<std::string> after = EntriesOf(temp.Path());
  after.erase(GetParam().Expected);
  EXPECT_EQ(after, before);
  // A std::set iterates in sorted order both times, so the i-th content belongs to the same name
  // as when it was recorded.
  std::size_t i = 0;
  for (const std::string& name : before) {
    EXPECT_EQ(fs::is_regular_file(temp.Path() / name) ? ContentOf(temp.Path() / name) : "", contents[i++]) << name;
  }
  // Would differ if the write had gone through the link at the taken name into the file behind it.
  EXPECT_EQ(ContentOf(outside / "target"), "other");
}

// The lowest free suffix is expected, not one past the highest: with the plain name and -3 taken,
// the result is -2. A dangling link counts as taken too, although a check that follows links would
// report that nothing is there.
INSTANTIATE_TEST_SUITE_P(
    Names, NewFileWhenTaken,
    testing::Values(
        TTakenCase{"FileOfThatName", [](const fs::path& d) { WriteText(d / "Zor15000.bmp", "first"); },
                   "Zor15000-2.bmp"},
        TTakenCase{"FirstTwoNames",
                   [](const fs::path& d) {
                     WriteText(d / "Zor15000.bmp", "first");
                     WriteText(d / "Zor15000-2.bmp", "second");
                   },
                   "Zor15000-3.bmp"},
        TTakenCase{"GapInTheSuffixes",
                   [](const fs::path& d) {
                     WriteText(d / "Zor15000.bmp", "first");
                     WriteText(d / "Zor15000-3.bmp", "third");
                   },
                   "Zor15000-2.bmp"},
        TTakenCase{"DirectoryOfThatName", [](const fs::path& d) { fs::create_directory(d / "Zor15000.bmp"); },
                   "Zor15000-2.bmp"},
        TTakenCase{"LinkToAFileElsewhere",
                   [](const fs::path& d) { fs::create_symlink(d / "outside" / "target", d / "Zor15000.bmp"); },
                   "Zor15000-2.bmp"},
        TTakenCase{"DanglingLink", [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / "Zor15000.bmp"); },
                   "Zor15000-2.bmp"}),
    [](const testing::TestParamInfo<TTakenCase>& info) { return std::string(info.param.Name); });

TEST_F(NewFile, TheLastFreeNameIsFoundThenEveryNameTakenIsAFailureThatLeavesNothing) {
  WriteText(temp.Path() / "Zor15000.bmp", "");
  // The plain name and the suffixes 2 to kMaxSuffix are kMaxSuffix names in all. Leaving out 5000
  // makes it the single free one, which the first write has to find; this needs kMaxSuffix to be
  // at least 5000.
  for (int suffix = 2; suffix <= kMaxSuffix; ++suffix) {
    if (suffix != 5000) WriteText(temp.Path() / ("Zor15000-" + std::to_string(suffix) + ".bmp"), "");
  }
  EXPECT_EQ(Write(temp.Path()), temp.Path() / "Zor15000-5000.bmp");
  // Once every name is taken, the message gives the plain name and not the last one tried. The two
  // failing writes must add no entry, so the count at the end is still kMaxSuffix.
  EXPECT_EQ(FailureOf(temp.Path()), "Cannot create file " + (temp.Path() / "Zor15000.bmp").string());
  EXPECT_EQ(ReasonOf(temp.Path()), "File exists");
  EXPECT_EQ(EntriesOf(temp.Path()).size(), static_cast<std::size_t>(kMaxSuffix));
}

struct TUnwritableCase {
  const char* Name;
  // Returns the directory to write into, made unusable.
  fs::path (*Prepare)(const fs::path& temp);
  // True where the failure comes from permission bits, which do not stop root.
  bool NeedsPermissions;
  const char* Reason;  // the system's text for what went wrong
};
void PrintTo(const TUnwritableCase& c, std::ostream* os) { *os << c.Name; }

class NewFileUnwritable : public NewFile, public testing::WithParamInterface<TUnwritableCase> {};

TEST_P(NewFileUnwritable, FailsWithThePathAndLeavesNothing) {
  const fs::path directory = GetParam().Prepare(temp.Path());
  // Taken after Prepare, so what the case itself creates is not mistaken for something the write
  // left behind.
  const std::set<std::string> before = EntriesOf(temp.Path());
  const std::string expected = "Cannot create file " + (directory / "Zor15000.bmp").string();
  if (GetParam().NeedsPermissions && RunAsRoot()) {
    // Root writes into read-only directories: try as nobody, in a child.
    ASSERT_TRUE(GiveToNobody(directory.c_str(), temp.Path().c_str(), 0555));
    // The change of user stays in the child, so the parent can still inspect the directory
    // afterwards. The child reports both comparisons through its exit code; the empty pattern
    // accepts whatever it prints, which is there to explain a failure.
    EXPECT_EXIT(
        {
          const bool nobody = BecomeNobody();
          const std::string shown = nobody ? FailureOf(directory) : "cannot become nobody";
          const std::string reason = nobody ? ReasonOf(directory) : "";
          std::fprintf(stderr, "%s: %s\n", shown.c_str(), reason.c_str());
          ::_exit(shown == expected && reason == GetParam().Reason ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  } else {
    EXPECT_EQ(FailureOf(directory), expected);
    EXPECT_EQ(ReasonOf(directory), GetParam().Reason);
  }
  EXPECT_EQ(EntriesOf(temp.Path()), before);
  // False for the missing path and for the two cases built on a file, where there is no directory
  // to list.
  if (fs::is_directory(directory)) {
    EXPECT_TRUE(EntriesOf(directory).empty());
  }
}

// A missing last component and a file used as a directory fail with different system errors, hence
// the separate reasons. Mode 0555 still allows listing and searching, so creating an entry is what
// gets refused.
INSTANTIATE_TEST_SUITE_P(
    Directories, NewFileUnwritable,
    testing::Values(TUnwritableCase{"Missing", [](const fs::path& t) { return t / "vanished"; }, false,
                                    "No such file or directory"},
                    TUnwritableCase{"AFileInItsPlace",
                                    [](const fs::path& t) {
                                      WriteText(t / "file", "x");
                                      return t / "file";
                                    },
                                    false, "Not a directory"},
                    TUnwritableCase{"BelowAFile",
                                    [](const fs::path& t) {
                                      WriteText(t / "file", "x");
                                      return t / "file" / "sub";
                                    },
                                    false, "Not a directory"},
                    TUnwritableCase{"ReadOnly",
                                    [](const fs::path& t) {
                                      fs::create_directory(t / "locked");
                                      ::chmod((t / "locked").c_str(), 0555);
                                      return t / "locked";
                                    },
                                    true, "Permission denied"}),
    [](const testing::TestParamInfo<TUnwritableCase>& info) { return std::string(info.param.Name); });

// Whether the file system of the directory has unnamed files (O_TMPFILE).
bool HasUnnamedFiles(const fs::path& directory) {
  // O_TMPFILE takes the directory's path and needs write access in the flags. The file it opens
  // has no name and vanishes when closed, so the probe does not disturb later listings. Any
  // failure to open counts as having no unnamed files.
  const int fd = ::open(directory.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Test names may hold only letters, digits and underscores, so each value is spelled out as a
// word.
std::string StagingName(TStaging staging) {
  switch (staging) {
    case TStaging::Unnamed: return "Unnamed";
    case TStaging::Named: return "Named";
    case TStaging::Best: return "Best";
  }
  return "Unknown";
}

// The same behaviour whichever way the bytes are staged.
class NewFileStaged : public NewFile, public testing::WithParamInterface<TStaging> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. The named way needs no such support and
    // runs everywhere.
    if (GetParam() == TStaging::Unnamed && !HasUnnamedFiles(temp.Path())) {
      GTEST_SKIP() << "the file system of " << temp.Path() << " has no unnamed files";
    }
  }
  fs::path WriteStaged(std::span<const std::uint8_t> bytes = kBytes) {
    return WriteNewFile(temp.Path(), "Zor15000", ".bmp", bytes, GetParam());
  }
};

TEST_P(NewFileStaged, WritesTheBytesUnderTheNameWithOrdinaryPermissions) {
  const fs::path written = WriteStaged();
  EXPECT_EQ(written, temp.Path() / "Zor15000.bmp");
  EXPECT_EQ(ContentOf(written), kText);
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"Zor15000.bmp"}));  // no temporary left
  // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(written.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // A second link would mean that a temporary name for the same file still exists somewhere.
  EXPECT_EQ(st.st_nlink, 1U);
}

// Saves within one step of the clock all get the same stem: each keeps its
// own picture under the next free name, and every file holds the whole of it.
TEST_P(NewFileStaged, AThousandSavesWithOneNameKeepEveryPicture) {
  constexpr int kSaves = 1000;
  const auto picture = [](int i) {
    // The fill byte repeats every 256 pictures, so pictures 1 and 257 share it; the label written
    // over the start tells them apart.
    std::vector<std::uint8_t> bytes(4096, static_cast<std::uint8_t>(i));
    const std::string label = "picture " + std::to_string(i);
    std::copy(label.begin(), label.end(), bytes.begin());
    return bytes;
  };
  std::set<std::string> expected;
  for (int i = 1; i <= kSaves; ++i) {
    ASSERT_EQ(WriteStaged(picture(i)), temp.Path() / SavedName(i));
    expected.insert(SavedName(i));
  }
  EXPECT_EQ(EntriesOf(temp.Path()), expected);
  // Read back after all the saves are done, so damage by a later save to an earlier picture would
  // show as well.
  for (int i = 1; i <= kSaves; ++i) {
    const std::vector<std::uint8_t> bytes = picture(i);
    ASSERT_EQ(ContentOf(temp.Path() / SavedName(i)), std::string(bytes.begin(), bytes.end())) << SavedName(i);
  }
}

// Several programs saving into one directory within the same step of the
// clock: a name taken between the search and the naming is given up for the
// next free one, so that every picture is kept, whole, and the names still
// run without a gap.
TEST_P(NewFileStaged, ProgramsSavingAtOnceEachKeepTheirPictures) {
  constexpr int kPrograms = 4;
  constexpr int kSavesEach = 100;
  const auto picture = [](int program, int i) {
    // The fill byte wraps, as 3 * 100 + 99 = 399 becomes 143, so it is the label with both numbers
    // that makes the 400 pictures distinct.
    std::vector<std::uint8_t> bytes(4096, static_cast<std::uint8_t>(program * kSavesEach + i));
    const std::string label = "program " + std::to_string(program) + " picture " + std::to_string(i) + ";";
    std::copy(label.begin(), label.end(), bytes.begin());
    return bytes;
  };
  std::vector<pid_t> children;
  for (int program = 0; program < kPrograms; ++program) {
    // The child has to leave through _exit: returning would run the rest of the test a second time
    // and destroy its copy of the fixture, whose directory the other programs still use.
    // Exceptions are counted for the same reason, and any failure turns into exit code 1.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int i = 0; i < kSavesEach; ++i) {
        try {
          WriteStaged(picture(program, i));
        } catch (const std::exception&) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  // All the children must have ended before the directory is read, or pictures could still be
  // missing from it.
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // Which program gets which name depends on timing, so the names are checked as a run from 1 to
  // 400 and the contents as a set. Since all 400 pictures differ, a lost, doubled or torn one
  // makes the sets unequal.
  std::set<std::string> expected;
  std::set<std::string> contents;
  for (int i = 1; i <= kPrograms * kSavesEach; ++i) {
    expected.insert(SavedName(i));
    contents.insert(ContentOf(temp.Path() / SavedName(i)));
  }
  EXPECT_EQ(EntriesOf(temp.Path()), expected);
  std::set<std::string> written;
  for (int program = 0; program < kPrograms; ++program) {
    for (int i = 0; i < kSavesEach; ++i) {
      const std::vector<std::uint8_t> bytes = picture(program, i);
      written.insert(std::string(bytes.begin(), bytes.end()));
    }
  }
  EXPECT_EQ(contents, written);
}

// 3 << 20 is 3145728 bytes, far above the limit of 100000 used below, so the write starts and then
// fails part of the way.
const std::vector<std::uint8_t> kLarge(3 << 20, 0xAB);  // several write calls

TEST_P(NewFileStaged, AWriteThatFailsHalfWayLeavesNothing) {
  WriteText(temp.Path() / "Zor15000.bmp", "first");
  std::error_code reason;
  {
    // Lives in its own block so that the limit is gone before the last save of the test, which
    // writes the same large picture.
    const TFileSizeLimit limit(100000);
    try {
      WriteStaged(kLarge);
      ADD_FAILURE() << "the write succeeded";
    } catch (const TFileCreateError& e) {
      // The name it meant to give the picture: the first one is taken.
      EXPECT_EQ(std::string(e.what()), "Cannot create file " + (temp.Path() / "Zor15000-2.bmp").string());
      reason = e.Reason();
      EXPECT_EQ(e.ReasonText(), "File too large");
    }
  }
  // The failed save must not use up its name: the save after it gets -2, the name given in the
  // error message.
  EXPECT_EQ(reason, std::errc::file_too_large);
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"Zor15000.bmp"}));
  EXPECT_EQ(ContentOf(temp.Path() / "Zor15000.bmp"), "first");
  // The next save goes through.
  EXPECT_EQ(WriteStaged(kLarge), temp.Path() / "Zor15000-2.bmp");
}

INSTANTIATE_TEST_SUITE_P(Staging, NewFileStaged, testing::Values(TStaging::Unnamed, TStaging::Named),
                         [](const testing::TestParamInfo<TStaging>& info) { return StagingName(info.param); });

// A save that the system stops half-way, here by the signal a write beyond the
// file size limit raises where it is not ignored, leaves no file behind, not
// even a hidden one, where the file system has unnamed files.
TEST_F(NewFile, ASaveKilledHalfWayLeavesNothing) {
  // A killed process cannot tidy up after itself. An unnamed file goes away with its last
  // descriptor, whereas a named temporary would stay behind.
  if (!HasUnnamedFiles(temp.Path())) GTEST_SKIP() << "the file system of " << temp.Path() << " has no unnamed files";
  WriteText(temp.Path() / "Zor15000.bmp", "first");
  // Run in a child, which the signal ends. SIGXFSZ is set back to its default action because an
  // ignored signal would make the write return an error instead, and the test would then not see a
  // kill.
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Write(temp.Path(), kLarge);
      },
      testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"Zor15000.bmp"}));
  EXPECT_EQ(ContentOf(temp.Path() / "Zor15000.bmp"), "first");
}

class NoReplaceMove : public testing::TestWithParam<TMoveMethod> {
 protected:
  void SetUp() override {
    // The moves take names relative to this descriptor. It stays open for the whole test and is
    // closed in TearDown, before the temporary directory is destroyed.
    dir = ::open(temp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    WriteText(temp.Path() / "from", "new");
  }
  void TearDown() override { ::close(dir); }

  TTemporaryDirectory temp;
  int dir = -1;
};

TEST_P(NoReplaceMove, MovesToAFreeName) {
  EXPECT_TRUE(MoveWithoutReplacing(dir, "from", "to", GetParam()));
  // The old name has to be gone too, which matters for the method that links: a link alone would
  // leave both "from" and "to".
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"to"}));
  EXPECT_EQ(ContentOf(temp.Path() / "to"), "new");
}

TEST_P(NoReplaceMove, RefusesATakenNameAndKeepsBoth) {
  WriteText(temp.Path() / "file", "old");
  // The dangling link must count as a taken name, and the move must not create the file it points
  // to, which the last check confirms.
  fs::create_symlink(temp.Path() / "nowhere", temp.Path() / "dangling");
  EXPECT_FALSE(MoveWithoutReplacing(dir, "from", "file", GetParam()));
  EXPECT_FALSE(MoveWithoutReplacing(dir, "from", "dangling", GetParam()));
  EXPECT_EQ(ContentOf(temp.Path() / "file"), "old");
  EXPECT_EQ(ContentOf(temp.Path() / "from"), "new");
  EXPECT_FALSE(fs::exists(temp.Path() / "nowhere"));
}

TEST_P(NoReplaceMove, OtherFailuresThrowAndCreateNothing) {
  // A taken name is reported by returning false; a missing source is a different kind of failure
  // and has to arrive as an exception, so callers do not go on to try the next name.
  EXPECT_THROW(MoveWithoutReplacing(dir, "missing", "to", GetParam()), std::system_error);
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"from"}));
}

INSTANTIATE_TEST_SUITE_P(Methods, NoReplaceMove,
                         testing::Values(TMoveMethod::Rename, TMoveMethod::Link, TMoveMethod::Best),
                         [](const testing::TestParamInfo<TMoveMethod>& info) {
                           switch (info.param) {
                             case TMoveMethod::Rename: return std::string("Rename");
                             case TMoveMethod::Link: return std::string("Link");
                             case TMoveMethod::Best: return std::string("Best");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
