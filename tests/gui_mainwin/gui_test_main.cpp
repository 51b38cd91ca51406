// Runs the tests inside one QApplication on the offscreen platform.
#include "controls/font_fallback.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    pelimoor::installJapaneseFontFallbacks();
    return RUN_ALL_TESTS();
}
