/*
 * Converts lengths and rectangles by a twips-per-pixel factor that callers get from
 * twipsPerPixel() and pass in, so one layout can use the same factor throughout.
 */
#include "controls/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace pelimoor {

double twipsPerPixel(double logicalDpi) {
    if (logicalDpi <= 0)
        logicalDpi = 96.0;
    return 1440.0 / logicalDpi;
}

double twipsPerPixel(const QWidget *widget) {
    const QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}

int twipsToPixels(double twips, double perPixel) {
    // An exact half rounds away from zero: at 15 twips per pixel, 22.5 gives 2 and -22.5 gives -2.
    return static_cast<int>(std::lround(twips / perPixel));
}

double pixelsToTwips(int pixels, double perPixel) {
    return pixels * perPixel;
}

QRect twipsToPixels(const TwipsRect &rect, double perPixel) {
    // Width and height are rounded by themselves, not from the far edge: at 15 per pixel, left 8
    // and width 8 give 1 and 1.
    return QRect(twipsToPixels(rect.left, perPixel), twipsToPixels(rect.top, perPixel),
                 twipsToPixels(rect.width, perPixel), twipsToPixels(rect.height, perPixel));
}

TwipsRect pixelsToTwips(const QRect &rect, double perPixel) {
    return {pixelsToTwips(rect.x(), perPixel), pixelsToTwips(rect.y(), perPixel),
            pixelsToTwips(rect.width(), perPixel), pixelsToTwips(rect.height(), perPixel)};
}

double roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    // 2.5 gives 2 and 3.5 gives 4; for -2.5 the floor -3 is odd, so the result is -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

} // namespace pelimoor
