#include "files/FreeName.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/FileConstants.h"
#include "files/FileCreateError.h"

std::string NameWithSuffix(std::string_view stem, std::string_view extension, int suffix) {
  // Built by appending: each piece is copied once, into a string of its own.
  std::string name(stem);
  if (suffix > 1) {
    name += '-';
    name += std::to_string(suffix);
  }
  name += extension;
  return name;
}

bool TFreeNameSearch::Taken(int suffix) const {
  const std::string name = NameWithSuffix(stem_, extension_, suffix);
  struct stat st {};
  if (::fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  const int error = errno;
  if (error == ENOENT) return false;
  ThrowCannotCreate(directory_ / name, error);
}

int TFreeNameSearch::FirstFree(int from) const {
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
