#pragma once

#include <QTest>

#include "platform/Application.h"

// A QtTest main that runs the tests inside the program's own application
// object, so that its exception display and settings rules apply.
#define CORVANA_WINDOW_TEST_MAIN(TestClass)           \
  int main(int argc, char** argv) {                   \
    qputenv("QT_QPA_PLATFORM", "offscreen");          \
    TApplication app(argc, argv);                     \
    TestClass test;                                   \
    return QTest::qExec(&test, argc, argv);           \
  }
