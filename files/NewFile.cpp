#include "files/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "files/NoReplaceMove.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryAttempts = 100;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
constexpr mode_t kFileMode = 0666;  // less the umask
constexpr char kOpenFiles[] = "/proc/self/fd/";

std::string NameWithSuffix(std::string_view stem, std::string_view extension, int suffix) {
  std::string name(stem);
  if (suffix > 1) name += "-" + std::to_string(suffix);
  name += extension;
  return name;
}

[[noreturn]] void Fail(const fs::path& directory, const std::string& name, int error) {
  throw TFileCreateError(directory / name, std::error_code(error, std::generic_category()));
}

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  // Closes now; returns the error of close, 0 when none.
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// Looks up which of the names stem + extension, stem + "-2" + extension ...
// are taken in the directory: by an entry of any kind, a dangling link too.
// Throws TFileCreateError when the directory cannot tell.
class TNameProbe {
 public:
  TNameProbe(int dirFd, const fs::path& directory, std::string_view stem, std::string_view extension)
      : dirFd_(dirFd), directory_(directory), stem_(stem), extension_(extension) {}

  bool Taken(int suffix) const {
    const std::string name = NameWithSuffix(stem_, extension_, suffix);
    struct stat st {};
    if (::fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT) return false;
    Fail(directory_, name, errno);
  }

  // A free suffix from `from` on (kMaxSuffix + 1 when there is none): `from`
  // itself when free, else one just after a run of taken names. Names in use
  // normally run stem, stem-2 ... stem-k without a gap, and then this is k + 1,
  // found in O(log k) lookups by doubling the step, then halving the bracket.
  int FirstFree(int from) const {
    if (from > kMaxSuffix || !Taken(from)) return from;
    int taken = from;
    int free = kMaxSuffix + 1;  // stands for "free" beyond the last name
    for (int step = 1;; step *= 2) {
      const int next = taken + step;
      if (next > kMaxSuffix) break;
      if (!Taken(next)) {
        free = next;
        break;
      }
      taken = next;
    }
    while (free - taken > 1) {
      const int middle = taken + (free - taken) / 2;
      (Taken(middle) ? taken : free) = middle;
    }
    if (free <= kMaxSuffix) return free;
    // The last name is taken: look for a gap among the others.
    for (int suffix = from + 1; suffix <= kMaxSuffix; ++suffix) {
      if (!Taken(suffix)) return suffix;
    }
    return kMaxSuffix + 1;
  }

 private:
  int dirFd_;
  const fs::path& directory_;
  std::string_view stem_;
  std::string_view extension_;
};

// The new file's content while it is being written: an unnamed file of the
// directory where the system has them, which vanishes with the process if it
// dies before the file is named, else a hidden file removed again unless named.
class TStagedFile {
 public:
  // Leaves Error() set when nothing could be created.
  TStagedFile(int dirFd, std::string_view forName, TStaging staging) : dirFd_(dirFd) {
    if (staging != TStaging::Named && OpenUnnamed()) return;
    if (error_ != 0) return;
    if (staging == TStaging::Unnamed) {
      error_ = EOPNOTSUPP;
      return;
    }
    OpenNamed(forName);
  }
  ~TStagedFile() {
    fd_.Close();
    if (!temporaryName_.empty() && !named_) ::unlinkat(dirFd_, temporaryName_.c_str(), 0);
  }
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  // 0 when the file was created, else why not.
  int Error() const { return error_; }

  // Writes everything and flushes it to disk; returns 0 or the error.
  int WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_.Get(), bytes.data(), std::min(bytes.size(), kWriteChunk));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return ENOSPC;  // no progress: treat as a full disk
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    if (::fsync(fd_.Get()) != 0) return errno;
    // A named file is closed now, so that an error of close still counts; an
    // unnamed one stays open until it is linked, and is on disk already.
    return temporaryName_.empty() ? 0 : fd_.Close();
  }

  // Gives the written file its name. Returns false when the name is taken.
  // Throws std::system_error for any other failure.
  bool GiveName(const std::string& name) {
    bool done = false;
    if (temporaryName_.empty()) {
      const std::string self = kOpenFiles + std::to_string(fd_.Get());
      if (::linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        done = true;
      } else if (errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(), "link");
      }
    } else {
      done = MoveWithoutReplacing(dirFd_, temporaryName_, name);
    }
    if (done) {
      named_ = true;
      fd_.Close();
    }
    return done;
  }

 private:
  // False when the system or the file system has no unnamed files; error_ is
  // set when it has them but this one could not be created.
  bool OpenUnnamed() {
    // Naming an unnamed file goes through its entry among the open files.
    if (::access(kOpenFiles, X_OK) != 0) return false;
    const int fd = ::openat(dirFd_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
      fd_.Reset(fd);
      return true;
    }
    if (errno == EOPNOTSUPP || errno == EISDIR) return false;  // none on this file system or kernel
    error_ = errno;
    return false;
  }

  void OpenNamed(std::string_view forName) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      std::string name = "." + std::string(forName) + "." + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + ".tmp";
      const int fd = ::openat(dirFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
      if (fd >= 0) {
        fd_.Reset(fd);
        temporaryName_ = std::move(name);
        return;
      }
      if (errno != EEXIST) {
        error_ = errno;
        return;
      }
    }
    error_ = EEXIST;
  }

  int dirFd_;
  TFileDescriptor fd_;
  std::string temporaryName_;  // empty for an unnamed file
  int error_ = 0;
  bool named_ = false;
};

}  // namespace

TFileCreateError::TFileCreateError(const fs::path& path, std::error_code reason)
    : std::runtime_error("Cannot create file " + path.string()), path_(path), reason_(reason) {}

fs::path WriteNewFile(const fs::path& directory, std::string_view stem, std::string_view extension,
                      std::span<const std::uint8_t> bytes, TStaging staging) {
  const std::string firstName = NameWithSuffix(stem, extension, 1);

  // Only a handle on the place: writing into it needs no right to list it.
  const TFileDescriptor dir(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) Fail(directory, firstName, errno);

  const TNameProbe probe(dir.Get(), directory, stem, extension);
  int suffix = probe.FirstFree(1);
  if (suffix > kMaxSuffix) Fail(directory, firstName, EEXIST);
  std::string name = NameWithSuffix(stem, extension, suffix);

  TStagedFile file(dir.Get(), name, staging);
  if (file.Error() != 0) Fail(directory, name, file.Error());
  if (const int error = file.WriteAll(bytes); error != 0) Fail(directory, name, error);

  for (;;) {
    try {
      if (file.GiveName(name)) return directory / name;
    } catch (const std::system_error& e) {
      Fail(directory, name, e.code().value());
    }
    // Taken since the lookup, by another program or another save.
    suffix = probe.FirstFree(suffix + 1);
    if (suffix > kMaxSuffix) Fail(directory, firstName, EEXIST);
    name = NameWithSuffix(stem, extension, suffix);
  }
}
