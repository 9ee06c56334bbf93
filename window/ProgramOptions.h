#pragma once

#include <string>

// What the command line of `corvana` asks for. The window takes no options;
// --help and --version are answered on standard output without a display,
// before the application object exists, and anything else is an error.
enum class TProgramAction { Run, Help, Version, UsageError };

struct TProgramOptions {
  TProgramAction Action = TProgramAction::Run;
  std::string Text;  // what to print: the help, the version, or the error
};

TProgramOptions ParseProgramOptions(int argc, const char* const* argv);

// The exit code of a wrong command line, as GNU tools use it.
inline constexpr int kUsageExitCode = 2;
