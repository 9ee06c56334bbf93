#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "render/Run.h"

// One run of corvana-render's code in this process: its exit code and what it
// wrote to standard output and standard error (not a terminal).
struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

inline TRun RenderWith(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  TRun run;
  run.Code = RunRender(args, out, err, false);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

// The exit code of one run, and what it wrote to standard error when err is given.
inline int RenderCode(const std::vector<std::string>& args, std::string* err = nullptr) {
  const TRun run = RenderWith(args);
  if (err != nullptr) *err = run.Err;
  return run.Code;
}
