/*
 * Creates the main window, runs its load handler and settles pending events before the caller gets
 * it.
 */
#include "tests/support/main_window_start.h"

#include <QApplication>

namespace pelimoor::testing {

std::unique_ptr<frmMain> startMainWindow(const QString &commandLine) {
    auto window = std::make_unique<frmMain>();
    if (!window->Form_Load(commandLine))
        return nullptr;
    QApplication::processEvents();
    return window;
}

} // namespace pelimoor::testing
