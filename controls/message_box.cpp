#include "controls/message_box.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace pelimoor {

const char *const messageBoxCaption = "Pelimoor";

namespace {

int ask(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(messageBoxCaption), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // The button texts of a Japanese desktop, whatever the translation loaded.
    if (QAbstractButton *yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("はい(&Y)"));
    if (QAbstractButton *no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("いいえ(&N)"));
    // Text buttons only, whatever icons the desktop's style puts on them.
    for (QAbstractButton *button : box.buttons())
        button->setIcon(QIcon());
    return box.exec();
}

} // namespace

void MsgBox_Ok(QWidget *parent, const QString &text) {
    ask(parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MsgBox_YesNo(QWidget *parent, const QString &text) {
    // Escape counts as No, the box's single button with a rejecting role, and so gives false.
    return ask(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace pelimoor
