#include "controls/focus_cue.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace pelimoor {

void drawEmptyFocusCue(QAbstractItemView *view) {
    if (!view->hasFocus() || !view->model() || view->model()->rowCount(view->rootIndex()) > 0)
        return;
    QWidget *viewport = view->viewport();
    QPainter painter(viewport);
    QStyleOptionFocusRect option;
    option.initFrom(view);
    option.rect = QRect(0, 0, viewport->width(), view->fontMetrics().height() + 2);
    option.backgroundColor = view->palette().color(QPalette::Base);
    // Shown however the focus came (styles draw it after a key press only).
    option.state |= QStyle::State_KeyboardFocusChange;
    view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, view);
}

} // namespace pelimoor
