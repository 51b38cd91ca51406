// Opening a dialog through its menu entry and acting on it while it is shown
// modally, as a user would.
#pragma once

#include "tests/support/message_box_answerer.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace pelimoor::testing {

// Triggers the menu entry and runs `inside` on the dialog once it is shown.
// A dialog that `inside` leaves on screen is hidden afterwards, so the modal
// display always ends. Returns false when no dialog of that type opened (a
// disabled entry opens nothing).
template <typename Dialog> bool whileShown(QAction *entry, const std::function<void(Dialog &)> &inside) {
    if (!entry->isEnabled())
        return false;
    bool opened = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog) {
            modal->hide();
            return;
        }
        opened = true;
        // As a user, act only on a dialog that is on screen: its place is
        // settled when it is first exposed, and a move before that would race it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QApplication::processEvents();
        inside(*dialog);
        if (dialog->isVisible())
            dialog->hide();
    });
    entry->trigger();
    QApplication::processEvents();
    return opened;
}

} // namespace pelimoor::testing
