// The name a screen reader says for a control of a form. Forms name their
// lists and text boxes after the label above them; a combo box (the drive
// list) also gives the name to the list its drop-down opens.
#pragma once

#include <QString>

class QWidget;

namespace pelimoor {

void Accessible_Name(QWidget *control, const QString &name);

} // namespace pelimoor
