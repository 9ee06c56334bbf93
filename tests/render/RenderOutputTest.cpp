// corvana-render end to end: the files it writes, the ones it refuses to
// touch, colour files, and the real program's exit codes, standard streams and
// clean-up when interrupted.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PngChunks.h"
#include "tests/support/RenderProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "picture/BmpEncoder.h"
#include "picture/PngEncoder.h"
#include "palette/RenderPalette.h"
#include "tests/support/RenderRun.h"
#include "render/Run.h"
#include "picture/SampledRender.h"
#include "picture/ShadedRender.h"

// Checks finished files and messages against values worked out beside the run. The first half
// passes options to RenderWith and compares the written file with what the encoder makes of a job
// filled in by JobFor, so a wrongly passed option shows as a difference in bytes. The second half
// spawns the program with Start, collects it with Wait, and only then reads the files that took
// its streams. Fixtures hold their own temporary directories, so a listing of one shows what a run
// left behind.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Turns an encoder's bytes into the type ContentOf is compared with. The range constructor goes by
// the iterators and not by a terminator, so zero bytes inside a picture are kept.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The job that the options of a test should lead to, built without reading any options. What is
// not set here keeps the defaults of TRenderJob, so a test that gives no size also checks that the
// program's default size is the same.
TRenderJob JobFor(int modulus, int range, TColorMode mode) {
  TRenderJob job;
  job.Recipe.Rule.Modulus = modulus;
  job.Range = range;
  job.Recipe.SetMode(mode);
  // The pictures made with these arguments are those whose locations read drawing=1 and
  // black-zero=yes in the PNG tests.
  job.Recipe.Colors = RenderColors(modulus, 1, true, {});
  return job;
}

// GoogleTest makes a new fixture for each test, so the fixed file names used below cannot meet
// those of another test.
class RenderOutput : public testing::Test {
 protected:
  // A path turns into a std::string by itself here, which lets At stand directly among the
  // arguments of RenderWith.
  fs::path At(const char* name) const { return temp.Path() / name; }
  TTemporaryDirectory temp;
};

}  // namespace

TEST_F(RenderOutput, WritesTheBmpThatTheEncoderMakesOfThePicture) {
  const TRun run = RenderWith({"-m", "3", "--mode=remainder", "-r", "50", "-q", At("t.bmp")});
  EXPECT_EQ(run.Code, kExitOk);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ContentOf(At("t.bmp")), Text(EncodeBmp(RenderSampled(JobFor(3, 50, TColorMode::Remainder)))));
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"t.bmp"}));  // no temporary left
}

// The upper-case ending must choose PNG as the lower-case one does. Neither -m nor --mode is
// given, so the expected job spells out the defaults: modulus 2, divisible entries only. A range
// of 300 becomes rows 0 to 299 in the location.
TEST_F(RenderOutput, WritesAShadedPngByTheName) {
  EXPECT_EQ(RenderWith({"--shade", "--size=64x48", "--range=300", At("t.PNG")}).Code, kExitOk);
  TRenderJob job = JobFor(2, 300, TColorMode::DivisibleOnly);
  job.Width = 64;
  job.Height = 48;
  // The picture's location in a text chunk, every other byte the encoder's.
  EXPECT_EQ(ContentOf(At("t.PNG")),
            Text(EncodePng(RenderShaded(job),
                           LocationTexts("corvana:m=2;K=1;L=1;M=0;lock-ones=no;mode=divisible;drawing=1;"
                                         "black-zero=yes;rows=0:299;entries=0:299;size=64x48"))));
}

TEST_F(RenderOutput, RefusesToReplaceAFileWithoutForce) {
  WriteText(At("t.bmp"), "old");
  const TRun run = RenderWith({At("t.bmp")});
  EXPECT_EQ(run.Code, kExitFailure);
  EXPECT_EQ(run.Err, "corvana-render: cannot create file " + At("t.bmp").string() +
                         ": File exists (use --force to replace it)\n");
  // The old content must survive, not just the name: a program that opened the file for writing
  // before it refused would leave it empty.
  EXPECT_EQ(ContentOf(At("t.bmp")), "old");
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"t.bmp"}));
  // Not even a dangling symbolic link is replaced.
  fs::create_symlink(At("nowhere"), At("link.bmp"));
  // A check that follows links would find nothing at the target and go on to write. The refusal
  // has to come from the link's own name being taken, and is_symlink looks at the link itself.
  EXPECT_EQ(RenderWith({At("link.bmp")}).Code, kExitFailure);
  EXPECT_TRUE(fs::is_symlink(At("link.bmp")));
}

TEST_F(RenderOutput, ForceReplacesAFileWhole) {
  WriteText(At("t.bmp"), "old");
  EXPECT_EQ(RenderWith({"--force", At("t.bmp")}).Code, kExitOk);
  // With no options but --force, the picture is that of modulus 2 and 128 rows. Comparing the
  // whole content also shows that nothing of the old file remains.
  EXPECT_EQ(ContentOf(At("t.bmp")), Text(EncodeBmp(RenderSampled(JobFor(2, 128, TColorMode::DivisibleOnly)))));
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"t.bmp"}));
}

// One way for an output file to be impossible to create. Prepare is a plain function pointer, so
// its lambdas cannot capture anything and get the directory as their argument. Reason is the
// system's text that ends the message.
struct TUnwritable {
  const char* Name;
  void (*Prepare)(const fs::path& dir);
  const char* Output;  // relative to the directory
  bool Force;
  const char* Reason;
};
// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const TUnwritable& c, std::ostream* os) { *os << c.Name; }

class RenderUnwritable : public RenderOutput, public testing::WithParamInterface<TUnwritable> {};

TEST_P(RenderUnwritable, SaysWhyAndLeavesNothing) {
  const TUnwritable& c = GetParam();
  // Permission bits do not hold root back, so the expected error would not come. The case is
  // recognised by its name: renaming it in the table means renaming it here.
  if (std::string(c.Name) == "read-only directory" && ::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  c.Prepare(temp.Path());
  // Taken after Prepare, so that what the case itself puts there is not mistaken for something the
  // run left.
  const std::set<std::string> before = EntriesOf(temp.Path());
  const std::string output = temp.Path().string() + "/" + c.Output;
  std::vector<std::string> args = {output};
  // The option goes before the file name, and only where the case asks for it.
  if (c.Force) args.insert(args.begin(), "--force");
  const TRun run = RenderWith(args);
  EXPECT_EQ(run.Code, kExitFailure);
  EXPECT_EQ(run.Err, "corvana-render: cannot create file " + output + ": " + c.Reason + "\n");
  EXPECT_EQ(EntriesOf(temp.Path()), before);
  // Only the read-only case makes this directory. A failed EXPECT does not end the test, so the
  // permissions are given back even when the check finds a file.
  if (fs::is_directory(temp.Path() / "ro")) {
    EXPECT_TRUE(EntriesOf(temp.Path() / "ro").empty());
    ::chmod((temp.Path() / "ro").c_str(), 0755);
  }
}

// Each case stops at a different point: a directory that is missing, one that is really a file,
// one that may not be written to, and a name held by a directory. The last is forced, so that the
// refusal to replace an existing name is not what is tested.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderUnwritable,
    testing::Values(
        TUnwritable{"missing directory", [](const fs::path&) {}, "none/t.bmp", false, "No such file or directory"},
        TUnwritable{"a file in the directory's place", [](const fs::path& d) { WriteText(d / "file", "x"); },
                    "file/t.bmp", false, "Not a directory"},
        TUnwritable{"read-only directory",
                    [](const fs::path& d) {
                      // Write permission is taken away by a separate chmod, since a mode set that
                      // way is not changed by the umask.
                      fs::create_directory(d / "ro");
                      ::chmod((d / "ro").c_str(), 0555);
                    },
                    "ro/t.bmp", false, "Permission denied"},
        TUnwritable{"a directory of that name, forced", [](const fs::path& d) { fs::create_directory(d / "t.bmp"); },
                    "t.bmp", true, "Is a directory"}));

TEST_F(RenderOutput, ColourFileGivesTheColours) {
  WriteText(At("colors.txt"), "#FFFFFF\n#FF0000\n");
  // Black for residue zero is switched off, so that the first line of the file, white, can be seen
  // in the picture.
  EXPECT_EQ(RenderWith({"--colors", At("colors.txt"), "--no-black-zero", At("t.bmp")}).Code, kExitOk);
  TRenderJob job = JobFor(2, 128, TColorMode::DivisibleOnly);
  job.Recipe.Colors[0] = clWhite;
  // TColor keeps red in its lowest byte, so the file's #FF0000 is 0x0000FF here.
  job.Recipe.Colors[1] = 0x0000FF;
  EXPECT_EQ(ContentOf(At("t.bmp")), Text(EncodeBmp(RenderSampled(job))));
}

// A file that cannot be read is a failure, while one that is read but holds nonsense counts as
// wrong usage and is reported with its line number.
TEST_F(RenderOutput, ColourFileThatCannotBeReadOrMakesNoSense) {
  const TRun missing = RenderWith({"--colors", At("none.txt"), At("t.bmp")});
  EXPECT_EQ(missing.Code, kExitFailure);
  EXPECT_EQ(missing.Err,
            "corvana-render: cannot read colour file " + At("none.txt").string() + ": No such file or directory\n");
  const TRun directory = RenderWith({"--colors", temp.Path(), At("t.bmp")});
  EXPECT_EQ(directory.Code, kExitFailure);
  EXPECT_EQ(directory.Err, "corvana-render: cannot read colour file " + temp.Path().string() + ": Is a directory\n");

  WriteText(At("bad.txt"), "#FFFFFF\nred\n");
  const TRun bad = RenderWith({"--colors", At("bad.txt"), At("t.bmp")});
  EXPECT_EQ(bad.Code, kExitUsage);
  EXPECT_EQ(bad.Err, "corvana-render: " + At("bad.txt").string() + ":2: 'red' is not a colour '#RRGGBB' or '-'\n");
  // None of the three runs may have created t.bmp, so this one listing covers them all.
  EXPECT_EQ(EntriesOf(temp.Path()), (std::set<std::string>{"bad.txt"}));
}

// The real program, as a shell runs it.
namespace {

struct TProcess {
  pid_t Pid = -1;
  fs::path OutFile;
  fs::path ErrFile;
};

// Starts the program and returns at once; the caller has to Wait for it before reading its
// streams. Calls with the same `streams` directory truncate the same two files, so the content
// must be read before the next Start. With stdoutPath, standard output goes there instead.
TProcess Start(const std::vector<std::string>& args, const fs::path& streams, const char* stdoutPath = nullptr) {
  TProcess p;
  p.OutFile = stdoutPath != nullptr ? fs::path(stdoutPath) : streams / "stdout";
  p.ErrFile = streams / "stderr";
  std::vector<std::string> words = {CORVANA_RENDER_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // By reference, because argv points into the strings of `words`, which must stay unchanged until
  // the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, p.OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, p.ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The ending signals at their defaults, also when the tests run where they
  // are ignored (a background job of a script).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t ending;
  sigemptyset(&ending);
  // An ignored signal stays ignored across exec, unlike a handled one, which goes back to its
  // default.
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  posix_spawnattr_setsigdefault(&attributes, &ending);
  // Without this flag the set of signals above has no effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // posix_spawn returns the error number itself, so zero is the only success.
  EXPECT_EQ(posix_spawn(&p.Pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return p;
}

// Returns the raw status, which callers must test with WIFEXITED or WIFSIGNALED before they take a
// code or signal from it.
int Wait(const TProcess& p) {
  int status = 0;
  EXPECT_EQ(::waitpid(p.Pid, &status, 0), p.Pid);
  return status;
}

// The streams have a directory of their own, so that a listing of `work` shows only what the
// program wrote there.
class RenderProgram : public testing::Test {
 protected:
  TTemporaryDirectory streams;
  TTemporaryDirectory work;
};

}  // namespace

TEST_F(RenderProgram, ExitCodesAndStreams) {
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* OutStart;
    // Compared whole, but an empty text means not compared: the case of the existing file checks
    // only the exit code.
    const char* Err;
  };
  const std::string existing = (work.Path() / "exists.bmp").string();
  WriteText(existing, "x");
  const TCase cases[] = {
      {{"--help"}, 0, "Usage: corvana-render [OPTION]... FILE\n", ""},
      {{"--version"}, 0, "corvana-render (Corvana) 1.2\n", ""},
      {{"--bogus"},
       2,
       "",
       "corvana-render: unrecognized option '--bogus'\nTry 'corvana-render --help' for more information.\n"},
      {{existing}, 1, "", ""},
  };
  for (const TCase& c : cases) {
    const TProcess p = Start(c.Args, streams.Path());
    const int status = Wait(p);
    ASSERT_TRUE(WIFEXITED(status)) << c.Args[0];
    EXPECT_EQ(WEXITSTATUS(status), c.Code) << c.Args[0];
    EXPECT_TRUE(ContentOf(p.OutFile).starts_with(c.OutStart)) << c.Args[0];
    if (*c.Err != '\0') {
      EXPECT_EQ(ContentOf(p.ErrFile), c.Err) << c.Args[0];
    }
  }
}

TEST_F(RenderProgram, WritesTheLibrarysPictureAndNothingOnTheStreams) {
  const fs::path out = work.Path() / "t.png";
  const TProcess p = Start({"-m", "3", "--mode", "remainder", "-r", "50", out}, streams.Path());
  const int status = Wait(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The size was not asked for, so 592x506 is the default, and -r 50 gives rows 0 to 49.
  EXPECT_EQ(ContentOf(out), Text(EncodePng(RenderSampled(JobFor(3, 50, TColorMode::Remainder)),
                                           LocationTexts("corvana:m=3;K=1;L=1;M=0;lock-ones=no;mode=remainder;"
                                                         "drawing=1;black-zero=yes;rows=0:49;entries=0:49;"
                                                         "size=592x506"))));
  EXPECT_EQ(ContentOf(p.OutFile), "");
  EXPECT_EQ(ContentOf(p.ErrFile), "");  // not a terminal: no progress bar
}

// Every write to /dev/full fails for lack of space. A short help text may sit in a buffer until
// the end, so the program has to notice a failed flush as well.
TEST_F(RenderProgram, AFullStandardOutputIsAnError) {
  const TProcess p = Start({"--help"}, streams.Path(), "/dev/full");
  const int status = Wait(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ContentOf(p.ErrFile), "corvana-render: write error\n");
}

TEST_F(RenderProgram, InterruptedRenderLeavesNothing) {
  // A render of some twenty seconds, so that it is still running when interrupted:
  // a rule with no closed form, every cell shaded, on one thread.
  const TProcess p = Start({"--range=500000", "--shade", "-K", "3", "-L", "5", "-M", "1", "-m", "97", "--threads=1",
                            (work.Path() / "big.png").string()},
                           streams.Path());
  // The file it writes is made before the render starts, without a name.
  ASSERT_TRUE(WaitUntilRendering(p.Pid, work.Path())) << "the render ended before it was under way";
  EXPECT_TRUE(EntriesOf(work.Path()).empty());
  ASSERT_EQ(::kill(p.Pid, SIGINT), 0);
  const int status = Wait(p);
  // The program must die of the signal rather than exit with a code, so that a calling shell can
  // tell that it was interrupted.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_TRUE(EntriesOf(work.Path()).empty());
}
