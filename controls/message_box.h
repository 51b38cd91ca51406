// Message boxes of the program: caption "Pelimoor", no icon, either an OK
// button only or the buttons Yes and No.
#pragma once

#include <QString>

class QWidget;

namespace pelimoor {

extern const char *const messageBoxCaption;

void MsgBox_Ok(QWidget *parent, const QString &text);
// True when the user answered Yes.
bool MsgBox_YesNo(QWidget *parent, const QString &text);

} // namespace pelimoor
