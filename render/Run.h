#pragma once

#include <ostream>
#include <span>
#include <string>

// Exit codes of corvana-render.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a file could not be read or written
inline constexpr int kExitUsage = 2;    // a wrong command line or colour file

// The whole program after its name: reads the arguments, renders, writes the
// file. Help and version go to `out`, messages and the progress bar to `err`;
// the bar only when `errIsTerminal` and not --quiet. Returns the exit code.
int RunRender(std::span<const std::string> args, std::ostream& out, std::ostream& err, bool errIsTerminal);
