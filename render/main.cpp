// corvana-render: the pictures of the Corvana window, made without a window.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "files/InterruptCleanup.h"
#include "render/Run.h"

int main(int argc, char** argv) {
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
