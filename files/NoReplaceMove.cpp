#include "files/NoReplaceMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void ThrowErrno(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

// errno values by which renameat2 says that it, or the flag, is not available here.
bool RenameUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

bool MoveByLink(int dirFd, const std::string& from, const std::string& to) {
  if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno, "link");
  }
  if (::unlinkat(dirFd, from.c_str(), 0) != 0) {
    // Undo the new name rather than leave the file under two names.
    const int error = errno;
    ::unlinkat(dirFd, to.c_str(), 0);
    ThrowErrno(error, "unlink");
  }
  return true;
}

}  // namespace

bool MoveWithoutReplacing(int dirFd, const std::string& from, const std::string& to, TMoveMethod method) {
  if (method == TMoveMethod::Link) return MoveByLink(dirFd, from, to);
  if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int error = errno;
  if (error == EEXIST) return false;
  if (method == TMoveMethod::Best && RenameUnsupported(error)) return MoveByLink(dirFd, from, to);
  ThrowErrno(error, "rename");
}
