#include "files/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

void TFileDescriptor::Reset(int fd) {
  Close();
  fd_ = fd;
}

// The descriptor is forgotten even when close fails, so it is never closed twice.
int TFileDescriptor::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}
