#include "files/StagedFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "files/FileConstants.h"
#include "files/NoReplaceMove.h"
#include "files/TemporaryName.h"
#include "files/WriteAll.h"

TStagedFile::TStagedFile(int dirFd, std::string_view forName, TStaging staging) : dirFd_(dirFd) {
  if (staging != TStaging::Named && OpenUnnamed()) return;
  if (error_ != 0) return;
  if (staging == TStaging::Unnamed) {
    error_ = EOPNOTSUPP;
    return;
  }
  OpenNamed(forName);
}

// False when the system or the file system has no unnamed files; error_ is
// set when it has them but this one could not be created.
bool TStagedFile::OpenUnnamed() {
  // Naming an unnamed file goes through its entry among the open files.
  if (::access(kOpenFiles, X_OK) != 0) return false;
  const int fd = ::openat(dirFd_, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, kFileMode);
  if (fd >= 0) {
    file_.Reset(fd);
    return true;
  }
  if (errno == EOPNOTSUPP || errno == EISDIR) return false;  // none on this file system or kernel
  error_ = errno;
  return false;
}

void TStagedFile::OpenNamed(std::string_view forName) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = TemporaryNameFor(forName);
    const int fd = ::openat(dirFd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
      file_.Reset(fd);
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

int TStagedFile::Write(std::span<const std::uint8_t> bytes) {
  if (const int error = Append(bytes); error != 0) return error;
  return Finish();
}

int TStagedFile::Append(std::span<const std::uint8_t> bytes) {
  if (!file_.Valid()) return EBADF;
  return WriteAll(file_.Get(), bytes);
}

int TStagedFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!file_.Valid()) return EBADF;
  return WriteAllAt(file_.Get(), offset, bytes);
}

int TStagedFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes, std::size_t& got) {
  got = 0;
  if (!file_.Valid()) return EBADF;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(file_.Get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int TStagedFile::Finish() {
  if (!file_.Valid()) return EBADF;
  if (::fsync(file_.Get()) != 0) return errno;
  // An unnamed file stays open until it is linked, and is on disk already.
  return temporaryName_.empty() ? 0 : file_.Close();
}

int TStagedFile::GiveName(const std::string& name, TNaming naming) {
  if (named_ || (temporaryName_.empty() && !file_.Valid())) return EBADF;  // nothing to name
  const int error = !temporaryName_.empty()                 ? MoveNamed(name, naming)
                    : naming == TNaming::KeepExisting ? LinkUnnamed(name)
                                                      : ReplaceByUnnamed(name);
  if (error == 0) {
    named_ = true;
    file_.Close();
  }
  return error;
}

int TStagedFile::LinkUnnamed(const std::string& name) const {
  std::string self = kOpenFiles;
  self += std::to_string(file_.Get());
  return ::linkat(AT_FDCWD, self.c_str(), dirFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Replacing an entry in one step takes a rename, and a rename a name to move
// from: the hidden one, linked only now that the file is whole. From then on
// the file is staged under that name (an unnamed file that has had a name
// cannot be linked again).
int TStagedFile::ReplaceByUnnamed(const std::string& name) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string temporary = TemporaryNameFor(name);
    const int linked = LinkUnnamed(temporary);
    if (linked == EEXIST) continue;
    if (linked != 0) return linked;
    temporaryName_ = std::move(temporary);
    return MoveNamed(name, TNaming::ReplaceExisting);
  }
  return EEXIST;
}

int TStagedFile::MoveNamed(const std::string& name, TNaming naming) const {
  if (naming == TNaming::ReplaceExisting) {
    return ::renameat(dirFd_, temporaryName_.c_str(), dirFd_, name.c_str()) == 0 ? 0 : errno;
  }
  try {
    return MoveWithoutReplacing(dirFd_, temporaryName_, name) ? 0 : EEXIST;
  } catch (const std::system_error& e) {
    return e.code().value();
  }
}

void TStagedFile::Discard() {
  file_.Close();
  if (!temporaryName_.empty() && !named_) ::unlinkat(dirFd_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
}
