// corvana-render: the pictures of the Corvana window, made without a window.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "files/InterruptCleanup.h"
#include "render/Run.h"

int main(int argc, char** argv) {
  // A write beyond the file size limit (ulimit -f) raises SIGXFSZ, which would
  // end the program without a word; ignored, the write fails with EFBIG and
  // the render says that it could not create its file, and why.
  std::signal(SIGXFSZ, SIG_IGN);
  InstallInterruptCleanup();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = RunRender(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  // What was printed must have reached standard output (think of --help > /dev/full).
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0) {
    std::cerr << "corvana-render: write error\n";
    if (code == 0) code = 1;
  }
  return code;
}
