/*
 * Caps how far the base style may widen a menu bar entry beyond its contents, leaving other sizes
 * alone.
 */
#include "mainwin/menu_bar_style.h"

#include <QApplication>
#include <QStyleFactory>

namespace pelimoor {

MenuBarStyle::MenuBarStyle(QObject *parent) : QProxyStyle(QApplication::style()->name()) {
    setParent(parent);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // With contents 50 wide, a base result of 66 becomes 54, while 52 stays.
    if (type == CT_MenuBarItem)
        result.setWidth(std::min(result.width(), size.width() + 4));
    return result;
}

} // namespace pelimoor
