#include "dialogs/form_font.h"

#include "engine/app_settings.h"

#include <QWidget>

namespace pelimoor {

void Font_Apply(const QList<QWidget *> &targets) {
    const AppSettings &s = appSettings();
    for (QWidget *target : targets) {
        if (!target)
            continue;
        QFont font = target->font();
        if (!s.fontName.isEmpty())
            font.setFamily(s.fontName);
        if (s.fontSize > 0)
            font.setPointSize(s.fontSize);
        font.setBold(s.fontBold);
        font.setItalic(s.fontItalic);
        target->setFont(font);
    }
}

} // namespace pelimoor
