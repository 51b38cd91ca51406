// The menu bar's style: the platform's, with narrower padding around each
// entry, so that all eight commands fit the window's default width of 6400
// twips on one line (a Windows menu bar would wrap them instead).
#pragma once

#include <QProxyStyle>

namespace pelimoor {

class MenuBarStyle : public QProxyStyle {
    Q_OBJECT
  public:
    // The base is a new instance of the application's style.
    explicit MenuBarStyle(QObject *parent);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};

} // namespace pelimoor
