#include "dialogs/dialog_form.h"

#include "controls/svg_icon.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace pelimoor {

DialogForm::DialogForm(MainWindowHost &host, QWidget *parent) : QDialog(parent), host_(host) {
    // A fixed dialog border without minimise, maximise or help buttons; a
    // dialog window does not show in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(svgIcon(QStringLiteral("pelimoor")));
}

void DialogForm::closeEvent(QCloseEvent *event) {
    closeBoxUsed_ = true;
    QDialog::closeEvent(event);
}

void DialogForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled())
            cancelButton_->click();
        event->accept();
        return;
    }
    // Enter presses the button that has the focus, as on Windows; elsewhere
    // the default button, if the dialog has one.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (focused && !focused->autoDefault() && focused->isEnabled()) {
            focused->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace pelimoor
