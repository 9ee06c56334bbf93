#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

#include "explore/ExploreWindow.h"
#include "platform/Application.h"

namespace {

constexpr const char* kUsage =
    "Usage: corvana-explore [--location=STRING] [--colors=RRGGBB,...]\n"
    "An interactive, exact deep zoom into the triangle of binomial coefficients\n"
    "mod m and its generalisations, to row 10^18.\n"
    "  --location=STRING  open a place copied with \"Copy location\" or \"Save view\"\n"
    "                     (the same strings corvana-render --location opens)\n"
    "  --colors=LIST      the colour table, RRGGBB hex values separated by commas\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv) {
  QString location;
  std::vector<TColor> colors;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strncmp(arg, "--location=", 11) == 0) {
      location = QString::fromUtf8(arg + 11);
    } else if (std::strncmp(arg, "--colors=", 9) == 0) {
      if (!ParseColorTable(arg + 9, colors)) {
        std::fprintf(stderr, "corvana-explore: --colors takes RRGGBB hex values separated by commas\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "corvana-explore: unknown argument '%s'\n%s", arg, kUsage);
      return 2;
    }
  }
  TApplication app(argc, argv);
  TExploreWindow window;
  window.show();
  if (!location.isEmpty()) {
    QString error;
    if (!window.OpenLocation(location, error)) {
      std::fprintf(stderr, "corvana-explore: %s\n", error.toUtf8().constData());
      return 2;
    }
  }
  if (!colors.empty()) window.SetColors(colors);
  return app.exec();
}
