/*
 * Renders an SVG resource into a 64 x 64 image on the first request for a name and answers later
 * requests from a cache. A name without a file gives a transparent icon, which is cached as well.
 */
#include "controls/svg_icon.h"

#include "controls/resources.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace pelimoor {

QIcon svgIcon(const QString &name) {
    static QHash<QString, QIcon> drawn;
    const auto found = drawn.constFind(name);
    if (found != drawn.constEnd())
        return *found;
    initControlResources();
    QSvgRenderer renderer(QStringLiteral(":/pelimoor/icons/%1.svg").arg(name));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        renderer.render(&painter);
    }
    const QIcon icon(QPixmap::fromImage(image));
    drawn.insert(name, icon);
    return icon;
}

} // namespace pelimoor
