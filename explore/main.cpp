/*
 * Starts the explorer: it checks the arguments, then the display, and only then builds the
 * application, the window and the session and enters the event loop. The argument loop just
 * collects values into locals, which reach the session together in one Start call. A bad argument
 * or a refused start ends with code 2, a missing display with kNoDisplayExitCode, and help or
 * version text that cannot be written with 1.
 */
#include <QString>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "explore/ExploreConfig.h"
#include "explore/ExploreSession.h"
#include "explore/ExploreWindow.h"
#include "explore/MarkArgument.h"
#include "explore/StartHint.h"
#include "palette/ColorTableText.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "platform/Application.h"
#include "platform/Display.h"

#ifndef CORVANA_VERSION
#error "CORVANA_VERSION must name the program's version"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: corvana-explore [--location=STRING] [--colors=RRGGBB,...] [--mark=N,K]\n"
    "                       [--home]\n"
    "An interactive, exact deep zoom into the triangle of binomial coefficients\n"
    "mod m and its generalisations, to row 10^18.\n"
    "  --location=STRING  open a place copied with \"Copy location\" or \"Save view\"\n"
    "                     (the same strings corvana-render --location opens)\n"
    "  --colors=LIST      the colour table, RRGGBB hex values separated by commas\n"
    "  --mark=N,K         outline entry K of row N and show it at the middle\n"
    "  --home             start at the whole triangle, not at the view kept at the\n"
    "                     last close (a --location wins over both)\n"
    "  --help             this text\n"
    "  --version          output version information and exit\n";

// CORVANA_VERSION has to be a string literal, since it is joined to its neighbours by adjacency.
constexpr const char* kVersion = "corvana-explore (Corvana) " CORVANA_VERSION "\nWritten by the Corvana developers.\n";

constexpr int kUsageExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
  // The whole command line is checked before the application object, which
  // needs a display.
  QString location;
  std::vector<TColor> colors;
  bool home = false;
  // Empty means no --mark was given, which a plain cell could not tell apart from entry 0 of row
  // 0.
  std::optional<TMarkedCell> mark;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      // Output is buffered, so a full disk or closed pipe may show only at the flush; the exit
      // code then tells a calling script.
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::fputs(kVersion, stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (std::strncmp(arg, "--location=", 11) == 0) {
      location = QString::fromUtf8(arg + 11).trimmed();
      try {
        // Parsed only for the exception a bad string throws; the text itself is what goes on to
        // the session.
        static_cast<void>(ParseLocation(location.toStdString()));
      } catch (const TViewError& e) {
        std::fprintf(stderr, "corvana-explore: %s\n", e.what());
        return kUsageExitCode;
      }
    } else if (std::strncmp(arg, "--mark=", 7) == 0) {
      try {
        mark = ParseMark(arg + 7);
      } catch (const TViewError& e) {
        std::fprintf(stderr, "corvana-explore: %s\n", e.what());
        return kUsageExitCode;
      }
    } else if (std::strcmp(arg, "--home") == 0) {
      home = true;
    } else if (std::strncmp(arg, "--colors=", 9) == 0) {
      if (!ParseColorTable(arg + 9, colors)) {
        std::fprintf(stderr, "corvana-explore: --colors takes RRGGBB hex values separated by commas\n");
        return kUsageExitCode;
      }
    } else {
      // An option without its equals sign, such as a bare --mark, matches no prefix above and ends
      // here too.
      std::fprintf(stderr, "corvana-explore: unknown argument '%s'\n%s", arg, kUsage);
      return kUsageExitCode;
    }
  }
  if (const std::string missing = MissingDisplay(); !missing.empty()) {
    std::fprintf(stderr, "corvana-explore: cannot open a window: %s\n", missing.c_str());
    return kNoDisplayExitCode;
  }
  TApplication app(argc, argv);
  TExploreWindow window;
  // The hint to the help is for a first start: none once a place was kept.
  QString unread;
  if (TExploreConfig::Session(unread)) window.Actions().Hint->hide();
  // Kept again at the close.
  auto* session = new TExploreSession(window);
  QString error;
  // Start can still refuse after the checks above; returning here keeps the event loop from
  // running.
  if (!session->Start({home, location, colors, mark}, error)) {
    std::fprintf(stderr, "corvana-explore: %s\n", error.toUtf8().constData());
    return kUsageExitCode;
  }
  return app.exec();
}
