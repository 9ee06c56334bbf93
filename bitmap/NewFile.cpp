/*
 * Writes bytes to a temporary file in the target directory, then moves it to the first free name.
 * WriteNewFile drives the steps: open the directory, create and fill the temporary file, and try
 * one suffix after another. The low-level steps hand back errno values, which Fail turns into
 * TFileCreateError. Cleaning up is left to destructors, so each way out closes the descriptors and
 * removes a file that was not kept.
 */
#include "bitmap/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "bitmap/NoReplaceMove.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTemporaryAttempts = 100;
// At most 1 MiB goes into one write call.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Suffix 1 means the plain name: "a" and ".png" give "a.png" for 1 and "a-3.png" for 3.
std::string NameWithSuffix(std::string_view stem, std::string_view extension, int suffix) {
  std::string name(stem);
  if (suffix > 1) name += "-" + std::to_string(suffix);
  name += extension;
  return name;
}

// Owns one descriptor, with -1 for none. Copying is off because two owners would close the same
// number twice.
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
    // Cleared even when close fails, so that the destructor does not close a number that may have
    // been given out again.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// A hidden file created exclusively in a directory; removed again unless Keep() is called.
class TTemporaryFile {
 public:
  // The directory descriptor is borrowed and must stay open until the destructor has run, which
  // unlinks relative to it.
  TTemporaryFile(int dirFd, std::string_view forName) : dirFd_(dirFd) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      std::string name = "." + std::string(forName) + "." + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++) + ".tmp";
      // O_EXCL makes creation fail with EEXIST when the name exists, even as a symbolic link, so
      // no existing file is opened.
      const int fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_.Reset(fd);
        name_ = std::move(name);
        return;
      }
      // Only a taken name is worth another try.
      if (errno != EEXIST) {
        error_ = errno;
        return;
      }
    }
    error_ = EEXIST;
  }
  ~TTemporaryFile() {
    fd_.Close();
    if (!name_.empty() && !kept_) ::unlinkat(dirFd_, name_.c_str(), 0);
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  // 0 when the file was created, else why not.
  int Error() const { return error_; }
  const std::string& Name() const { return name_; }

  // Writes everything, then flushes it to disk and closes; returns 0 or the error.
  int WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      // write may take fewer bytes than offered, so the loop goes on from what was accepted; after
      // EINTR it offers the same bytes again.
      const ssize_t n = ::write(fd_.Get(), bytes.data(), std::min(bytes.size(), kWriteChunk));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return ENOSPC;  // no progress: treat as a full disk
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    if (::fsync(fd_.Get()) != 0) return errno;
    // The error of close counts too, as some file systems report a failed write only there.
    return fd_.Close();
  }

  // The file now has another name; it stays.
  void Keep() { kept_ = true; }

 private:
  int dirFd_;
  TFileDescriptor fd_;
  std::string name_;
  int error_ = 0;
  bool kept_ = false;
};

[[noreturn]] void Fail(const fs::path& directory, const std::string& name, int error) {
  throw TFileCreateError(directory / name, std::error_code(error, std::generic_category()));
}

}  // namespace

TFileCreateError::TFileCreateError(const fs::path& path, std::error_code reason)
    : std::runtime_error("Cannot create file " + path.string()), path_(path), reason_(reason) {}

fs::path WriteNewFile(const fs::path& directory, std::string_view stem, std::string_view extension,
                      std::span<const std::uint8_t> bytes) {
  const std::string firstName = NameWithSuffix(stem, extension, 1);

  // Declared before the temporary file and so destroyed after it, which keeps the descriptor open
  // for the unlink.
  const TFileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) Fail(directory, firstName, errno);

  TTemporaryFile temporary(dir.Get(), firstName);
  if (temporary.Error() != 0) Fail(directory, firstName, temporary.Error());
  if (const int error = temporary.WriteAll(bytes); error != 0) Fail(directory, firstName, error);

  for (int suffix = 1; suffix <= kMaxSuffix; ++suffix) {
    const std::string name = NameWithSuffix(stem, extension, suffix);
    bool moved = false;
    try {
      // The move itself finds out whether the name is free. Checking first would leave a gap in
      // which another process could take it.
      moved = MoveWithoutReplacing(dir.Get(), temporary.Name(), name);
    } catch (const std::system_error& e) {
      Fail(directory, name, e.code().value());
    }
    if (moved) {
      temporary.Keep();
      return directory / name;
    }
  }
  Fail(directory, firstName, EEXIST);
}
