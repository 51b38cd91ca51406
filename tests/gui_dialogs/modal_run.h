// Opening a modal window through a menu command and acting in it while the
// command waits: the action runs once the window is open; a window that the
// action leaves open is closed, so that a failing test cannot hang.
#pragma once

#include "tests/support/message_box_answerer.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace pelimoor::testing {

template <typename Window>
void runModal(QAction *command, const std::function<void(Window &)> &action, bool *opened = nullptr) {
    bool seen = false;
    onNextModal([&](QWidget *modal) {
        QPointer<QWidget> guard(modal);
        auto *window = qobject_cast<Window *>(modal);
        seen = window != nullptr;
        if (window)
            action(*window);
        if (guard && guard->isVisible())
            guard->hide(); // left open: end the modal loop
    });
    command->trigger();
    if (opened)
        *opened = seen;
    else
        EXPECT_TRUE(seen) << "the command opened no " << Window::staticMetaObject.className();
}

} // namespace pelimoor::testing
