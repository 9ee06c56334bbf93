#pragma once

#include <signal.h>

#include <string>

// Removes a temporary file when the program is ended by SIGINT, SIGTERM or
// SIGHUP, then ends it by the same signal. A signal that is ignored when this
// is installed stays ignored. One file at a time; the names are kept where a
// signal handler can reach them without allocating.
void InstallInterruptCleanup();
void RegisterTemporaryFile(int dirFd, const std::string& name);
void UnregisterTemporaryFile();

// Holds SIGINT, SIGTERM and SIGHUP back in the calling thread while it lives,
// so that a temporary file is never made or removed unregistered: one of these
// signals that arrives meanwhile is handled when it ends, with the file
// registered or gone. The other threads of the program must not take these
// signals (the worker pool's threads do not).
class TInterruptsHeld {
 public:
  TInterruptsHeld();
  ~TInterruptsHeld();
  TInterruptsHeld(const TInterruptsHeld&) = delete;
  TInterruptsHeld& operator=(const TInterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};
