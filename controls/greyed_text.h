// The text colour of a disabled control on the forms' light grey (#C0C0C0):
// greyed, yet legible (a contrast of 3.6:1 there, 6.4:1 on white), where the
// style's own disabled text nearly vanishes on that grey.
#pragma once

#include <QColor>
#include <QPalette>

namespace pelimoor {

inline QColor greyedText() {
    return QColor(0x5F, 0x5F, 0x5F);
}

// Every text role of the palette's disabled group in the greyed colour.
inline void greyDisabledText(QPalette &palette) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, greyedText());
}

} // namespace pelimoor
