/*
 * Sets a control's accessible name, and for a combo box also names its separate drop-down view.
 */
#include "controls/accessible_name.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace pelimoor {

void Accessible_Name(QWidget *control, const QString &name) {
    control->setAccessibleName(name);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->view()->setAccessibleName(name);
}

} // namespace pelimoor
