#pragma once

#include <string>

enum class TMoveMethod {
  Rename,  // renameat2 with RENAME_NOREPLACE
  Link,    // link the new name, then unlink the old one
  Best,    // Rename, or Link where the file system cannot rename that way
};

// Gives the file `from` in the directory open as dirFd the name `to`, unless an
// entry (file, directory, symbolic link, dangling or not) of that name exists.
// Returns false when `to` is taken, true when moved. Throws std::system_error for
// any other failure. Either way, on failure `from` is still there and `to` is
// not created.
bool MoveWithoutReplacing(int dirFd, const std::string& from, const std::string& to,
                          TMoveMethod method = TMoveMethod::Best);
