// Holding a library call of a batch-window test on the worker until the test
// lets it go.
#pragma once

#include "tests/support/message_box_answerer.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

namespace pelimoor::testing {

// A gate inside the library call: the worker enters it and waits until the
// interface thread has done what the test wants done meanwhile.
class LibraryGate {
  public:
    // Put into ScriptedLibrary::onExtract (runs on the worker).
    void enterAndWait() {
        entered_.release();
        released_.acquire();
    }
    // Polls on the interface thread; once a call waits in the gate, runs
    // `whileHeld` and lets the call go. Lets go after 20 s in any case.
    void whenHeld(std::function<void()> whileHeld) {
        auto *timer = new QTimer;
        timer->setInterval(5);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, whileHeld, clock] {
            const bool held = entered_.tryAcquire();
            if (!held && clock->elapsed() < 20000)
                return;
            timer->stop();
            timer->deleteLater();
            if (held) {
                heldSeen = true;
                whileHeld();
            }
            released_.release();
        });
        timer->start();
    }
    std::atomic<bool> heldSeen = false;

  private:
    QSemaphore entered_;
    QSemaphore released_;
};

} // namespace pelimoor::testing
