#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "platform/Application.h"

// The QtTest main of the explorer's window tests: as CORVANA_WINDOW_TEST_MAIN,
// with the user's configuration folder (XDG_CONFIG_HOME) a temporary one for
// the whole run, since the explorer keeps bookmarks and its last place
// there: a test never reads or writes the real ~/.config.
#define CORVANA_EXPLORE_TEST_MAIN(TestClass)                              \
  int main(int argc, char** argv) {                                       \
    QTemporaryDir config;                                                 \
    if (!config.isValid()) {                                              \
      std::fputs("cannot make a temporary configuration folder\n", stderr); \
      return 1;                                                           \
    }                                                                     \
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));         \
    qputenv("QT_QPA_PLATFORM", "offscreen");                              \
    TApplication app(argc, argv);                                         \
    TestClass test;                                                       \
    return QTest::qExec(&test, argc, argv);                               \
  }
