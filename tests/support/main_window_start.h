// The one way the tests start a form: the real main window, its load handler
// run with a command line, pending events processed (offscreen, or on the
// display the test was given).
#pragma once

#include "mainwin/frmMain.h"

#include <memory>

namespace pelimoor::testing {

// A started main window; nullptr when its load handler ended the program ("/U").
std::unique_ptr<frmMain> startMainWindow(const QString &commandLine = QString());

} // namespace pelimoor::testing
