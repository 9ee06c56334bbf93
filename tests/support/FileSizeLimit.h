#pragma once

#include <signal.h>
#include <sys/resource.h>

// Lowers the file size limit for one test, so that writes run short and then
// fail as on a full disk; the signal such writes raise is ignored meanwhile.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  sighandler_t oldHandler_ = SIG_DFL;
};
