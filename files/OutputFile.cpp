#include "files/OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/NewFile.h"
#include "files/NoReplaceMove.h"
#include "files/InterruptCleanup.h"

namespace {

constexpr int kTemporaryAttempts = 100;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

}  // namespace

TOutputFile::TOutputFile(const std::filesystem::path& path, bool replace)
    : path_(path), name_(path.filename().string()), replace_(replace) {
  if (name_.empty() || name_ == "." || name_ == "..") Fail(EISDIR);
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
  dir_.Fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_.Fd < 0) Fail(errno);

  struct stat existing {};
  if (::fstatat(dir_.Fd, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replace_) Fail(EEXIST);
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
  }

  static unsigned counter = 0;
  for (int attempt = 0; attempt < kTemporaryAttempts && file_.Fd < 0; ++attempt) {
    std::string name = "." + name_ + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    file_.Fd = ::openat(dir_.Fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file_.Fd >= 0) {
      RegisterTemporaryFile(dir_.Fd, name);
      temporary_ = std::move(name);
      break;
    }
    if (errno != EEXIST) Fail(errno);
  }
  if (file_.Fd < 0) Fail(EEXIST);
}

TOutputFile::TDescriptor::~TDescriptor() { Close(); }

int TOutputFile::TDescriptor::Close() {
  if (Fd < 0) return 0;
  const int result = ::close(Fd);
  Fd = -1;
  return result == 0 ? 0 : errno;
}

TOutputFile::~TOutputFile() { RemoveTemporary(); }

void TOutputFile::RemoveTemporary() {
  file_.Close();
  if (!temporary_.empty()) {
    UnregisterTemporaryFile();
    ::unlinkat(dir_.Fd, temporary_.c_str(), 0);
    temporary_.clear();
  }
}

void TOutputFile::Fail(int error) const {
  throw TFileCreateError(path_, std::error_code(error, std::generic_category()));
}

void TOutputFile::Commit(std::span<const std::uint8_t> bytes) {
  if (temporary_.empty()) Fail(EBADF);
  const auto failAndClean = [&](int error) {
    RemoveTemporary();
    Fail(error);
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.Fd, bytes.data(), std::min(bytes.size(), kWriteChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      failAndClean(errno);
    }
    if (n == 0) failAndClean(ENOSPC);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  if (::fsync(file_.Fd) != 0) failAndClean(errno);
  if (const int error = file_.Close(); error != 0) failAndClean(error);

  if (replace_) {
    if (::renameat(dir_.Fd, temporary_.c_str(), dir_.Fd, name_.c_str()) != 0) failAndClean(errno);
  } else {
    bool moved = false;
    try {
      moved = MoveWithoutReplacing(dir_.Fd, temporary_, name_);
    } catch (const std::system_error& e) {
      failAndClean(e.code().value());
    }
    if (!moved) failAndClean(EEXIST);
  }
  UnregisterTemporaryFile();
  temporary_.clear();
}
