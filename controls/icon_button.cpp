/*
 * Builds an icon-only button around a shared icon from svgIcon() and refits the icon size whenever
 * the button is resized.
 */
#include "controls/icon_button.h"
#include "controls/resources.h"
#include "controls/svg_icon.h"

#include <QResizeEvent>
#include <algorithm>

namespace pelimoor {

IconButton::IconButton(const QString &iconName, const QString &toolTip, QWidget *parent)
    : QToolButton(parent) {
    initControlResources();
    setIcon(svgIcon(iconName));
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(toolTip);
    // The button shows no text: a screen reader says its tooltip.
    setAccessibleName(toolTip);
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
}

void IconButton::resizeEvent(QResizeEvent *event) {
    QToolButton::resizeEvent(event);
    // The shorter side less 6 pixels, held between 8 and 32: a 30 x 40 button gets a 24-pixel
    // icon.
    const int side = std::clamp(std::min(event->size().width(), event->size().height()) - 6, 8, 32);
    setIconSize(QSize(side, side));
}

} // namespace pelimoor
