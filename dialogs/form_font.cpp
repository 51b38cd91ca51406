#include "dialogs/form_font.h"

#include "controls/font_fallback.h"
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
        // The chosen font as the forms draw it: the size within the sizes
        // offered, and the rendering that keeps the voiced marks visible.
        const QFont drawn = formFont(font.family(), s.fontSize > 0 ? s.fontSize : font.pointSizeF(),
                                     s.fontBold, s.fontItalic);
        if (s.fontSize > 0) // a size that cannot be set is skipped
            font.setPointSize(drawn.pointSize());
        font.setBold(s.fontBold);
        font.setItalic(s.fontItalic);
        font.setStyleStrategy(drawn.styleStrategy());
        target->setFont(font);
    }
}

} // namespace pelimoor
