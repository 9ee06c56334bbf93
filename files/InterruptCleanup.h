#pragma once

#include <string>

// Removes a temporary file when the program is ended by SIGINT, SIGTERM or
// SIGHUP, then ends it by the same signal. One file at a time; the names are
// kept where a signal handler can reach them without allocating.
void InstallInterruptCleanup();
void RegisterTemporaryFile(int dirFd, const std::string& name);
void UnregisterTemporaryFile();
