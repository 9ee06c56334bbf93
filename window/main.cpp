// Corvana: the triangle of binomial coefficients, and its generalisation
// K*a(n-1) + L*a(n) + M, reduced by a modulus, and drawn as coloured cells.

#include <cstdio>
#include <exception>
#include <string>

#include "window/ProgramOptions.h"
#include "window/Unit1.h"
#include "platform/Application.h"
#include "platform/Display.h"

int main(int argc, char* argv[]) {
  // Before the application object, which needs a display.
  const TProgramOptions options = ParseProgramOptions(argc, argv);
  switch (options.Action) {
    case TProgramAction::Help:
    case TProgramAction::Version:
      std::fputs(options.Text.c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case TProgramAction::UsageError:
      std::fputs(options.Text.c_str(), stderr);
      return kUsageExitCode;
    case TProgramAction::Run:
      break;
  }
  if (const std::string missing = MissingDisplay(); !missing.empty()) {
    std::fprintf(stderr, "corvana: cannot open a window: %s\nPictures without a window: corvana-render --help\n",
                 missing.c_str());
    return kNoDisplayExitCode;
  }
  try {
    TApplication application(argc, argv);
    try {
      TForm1 form;
      Form1 = &form;
      form.show();
      return TApplication::exec();
    } catch (const std::exception& e) {
      TApplication::ShowException(e);
    }
  } catch (const std::exception& e) {
    // Without the application object no message box can be shown.
    std::fprintf(stderr, "corvana: %s\n", e.what());
  }
  return 0;
}
