/*
 * Turns the command line into one action and the text that goes with it. The words are scanned
 * from left to right: a help or version request ends the scan at once, while a wrong word is only
 * remembered, so that a later request can still replace it. Printing and exiting are left to the
 * caller.
 */
#include "window/ProgramOptions.h"

#include <string_view>

#ifndef CORVANA_VERSION
#error "CORVANA_VERSION must name the program's version"
#endif

namespace {

constexpr std::string_view kHelp = R"(Usage: corvana [OPTION]
Show the window that draws Pascal's triangle, and its generalisation
new[i] = K*a[i-1] + L*a[i] + M, reduced by a modulus, as coloured cells.

Set the modulus, the number of rows (Range) and K, L and M, choose a colour
mode, and press "Draw It" (or Return in a number field). "Save It" (Ctrl+S)
writes the picture as a BMP file into the folder chosen in the list.

      --help       display this help and exit
      --version    output version information and exit

Pictures without a window: corvana-render --help
Full documentation: man corvana
)";

}  // namespace

// With no words after the program's name the default, Run, is returned. For "x --help" the result
// is Help; for "a b" the error names b, since each wrong word overwrites the one before.
TProgramOptions ParseProgramOptions(int argc, const char* const* argv) {
  TProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help") {
      return {TProgramAction::Help, std::string(kHelp)};
    }
    if (word == "--version") {
      return {TProgramAction::Version,
              "corvana (Corvana) " CORVANA_VERSION "\nWritten by the Corvana developers.\n"};
    }
    // A lone "-" or an empty word counts as an argument, not an option; the size test also keeps
    // word[0] from being read on an empty word.
    const std::string what = word.size() > 1 && word[0] == '-' ? "unrecognized option '" : "unexpected argument '";
    options = {TProgramAction::UsageError,
               "corvana: " + what + std::string(word) + "'\nTry 'corvana --help' for more information.\n"};
    // Go on: --help or --version anywhere still wins.
  }
  return options;
}
