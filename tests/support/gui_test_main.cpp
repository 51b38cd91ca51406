// The main() of a GoogleTest suite of forms: one QApplication, on the offscreen
// platform unless the test was given one, with the Japanese font fallbacks.
#include "controls/font_fallback.h"
#include "tests/support/pool_threads.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    pelimoor::installJapaneseFontFallbacks();
    const int result = RUN_ALL_TESTS();
    pelimoor::testing::endPoolThreads();
    return result;
}
