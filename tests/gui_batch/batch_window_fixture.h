// Shared pieces of the batch-window tests: answering the next modal dialog,
// holding a library call on the worker until the test lets it go.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSemaphore>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

namespace pelimoor::testing {

// Runs `action` on the interface thread as soon as a modal widget is open
// (a message box, the save dialog), while the code under test waits in it.
inline void onNextModal(std::function<void(QWidget *)> action) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Clicks a standard button of the next message box and reports its text.
inline void answerNextMessageBox(QMessageBox::StandardButton answer, QString *text = nullptr) {
    onNextModal([answer, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        if (text)
            *text = box->text();
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    });
}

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
