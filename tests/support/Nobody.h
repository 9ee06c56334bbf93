#pragma once

// The user and group "nobody", to whom file permissions apply as to any user
// but root. Tests that run as root check permissions as nobody, in a child
// process, since the change cannot be taken back.

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

inline bool RunAsRoot() { return ::geteuid() == 0; }

// Makes this process nobody, with no supplementary groups, for good. True
// when done.
inline bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobodyGroup, kNobodyGroup, kNobodyGroup) == 0 &&
         ::setresuid(kNobodyUser, kNobodyUser, kNobodyUser) == 0 && ::geteuid() == kNobodyUser;
}

// Gives a directory to nobody with the given mode, and lets nobody pass
// through the test's own temporary directory above it to reach it.
inline bool GiveToNobody(const char* directory, const char* temporaryDirectory, mode_t mode) {
  return ::chown(directory, kNobodyUser, kNobodyGroup) == 0 && ::chmod(directory, mode) == 0 &&
         ::chmod(temporaryDirectory, 0711) == 0;
}
