#include "files/InterruptCleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr std::size_t kMaxName = 4096;

// Written outside the handler only while `armed` is false.
char temporaryName[kMaxName];
int temporaryDirFd = -1;
std::atomic<bool> armed{false};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int signal) {
  if (armed.exchange(false)) ::unlinkat(temporaryDirFd, temporaryName, 0);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) sigaddset(&action.sa_mask, s);
  for (const int s : kSignals) {
    // One ignored when the program started (nohup, a background job of a
    // shell script) was meant not to end it: it stays ignored.
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void RegisterTemporaryFile(int dirFd, const std::string& name) {
  armed = false;
  if (name.size() >= kMaxName) return;
  std::memcpy(temporaryName, name.c_str(), name.size() + 1);
  temporaryDirFd = dirFd;
  armed = true;
}

void UnregisterTemporaryFile() { armed = false; }

TInterruptsHeld::TInterruptsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kSignals) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

TInterruptsHeld::~TInterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
