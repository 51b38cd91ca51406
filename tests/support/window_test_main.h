// The main() of a Qt Test suite on the real main window: settings in a
// temporary folder (never the user's), the offscreen platform unless one is
// chosen, and windows that close without ending the application.
#pragma once

#include "controls/font_fallback.h"
#include "tests/support/pool_threads.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

template <typename Suite> int runWindowTests(int argc, char **argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pelimoor::installJapaneseFontFallbacks();
    // Closing the window in a test must not end the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    Suite suite;
    const int result = QTest::qExec(&suite, argc, argv);
    pelimoor::testing::endPoolThreads();
    return result;
}
