/*
 * Finds modal windows by polling from timers, which keep firing in the nested event loop where the
 * code under test waits. The answerer goes on polling until it is destroyed; answerNextMessageBox
 * builds on onNextModal, which acts on one modal widget and then ends.
 */
#include "tests/support/message_box_answerer.h"

#include <QAbstractButton>
#include <QApplication>

namespace pelimoor::testing {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        QAbstractButton *button = box->button(answer_);
        if (!button)
            button = box->buttons().value(0);
        button->click();
    });
    timer_.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

void onNextModal(std::function<void(QWidget *)> action) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs, because the action may spin an event loop in which
            // another timeout would call it again. Deletion is deferred since this is the timer's
            // own slot.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void answerNextMessageBox(QMessageBox::StandardButton answer, QString *text) {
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

} // namespace pelimoor::testing
