/*
 * Polls for the active modal widget with timers, because a modal window blocks the code that
 * opened it while its own event loop still delivers timer ticks. The answerer keeps one repeating
 * timer for as long as it lives, and each tick records and answers the box then open. The other
 * way is a watch that stops itself at the first modal widget and runs an action on it;
 * answerNextMessageBox is such an action. Both depend on the interface thread running its event
 * loop.
 */
#include "tests/support/message_box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace pelimoor::testing {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        int withIcons = 0;
        for (QAbstractButton *b : box->buttons())
            withIcons += b->icon().isNull() ? 0 : 1;
        // Recorded before the click, because the click ends the box's loop and the caller may then
        // destroy the box.
        seen_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), withIcons});
        QAbstractButton *button = box->button(answer_);
        // A box without the wanted button gets its first one, so that the code under test does not
        // stay blocked in it.
        if (!button)
            button = box->buttons().value(0);
        button->click();
    });
    timer_.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

QObject *onNextModal(std::function<void(QWidget *)> action) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before the action runs: an action that processes events would otherwise be
            // entered again by the next tick. deleteLater() is used because this runs inside the
            // timer's own signal.
            timer->stop();
            timer->deleteLater();
            // Becomes null if the action destroys the modal, so the check below does not touch a
            // deleted widget.
            QPointer<QWidget> open(modal);
            action(modal);
            // A modal that the action left open would keep the code under
            // test waiting for ever: the test fails and the modal is closed.
            if (open && open->isVisible() && QApplication::activeModalWidget() == open) {
                QTest::qFail("the modal window was left open", __FILE__, __LINE__);
                if (auto *dialog = qobject_cast<QDialog *>(open.data()))
                    dialog->reject();
                else
                    open->close();
            }
        }
    });
    timer->start();
    return timer;
}

void enterFileName(QFileDialog *dialog, const QString &path) {
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    // The dialog's selectFile() leaves the name box alone while it has the
    // keyboard focus, so the name goes into the box as typed.
    auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (nameBox)
        nameBox->setText(info.fileName());
    else
        dialog->selectFile(path);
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
