// Conversion between twips (1/1440 inch), the unit of every stored position
// and size, and the logical pixels of Qt widgets. 15 twips make one pixel at
// 96 dpi; other logical resolutions scale the same way.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace pelimoor {

// Twips per logical pixel for a screen of the given logical dpi.
double twipsPerPixel(double logicalDpi);
// The same for the screen a widget is on (the primary screen before it is shown).
double twipsPerPixel(const QWidget *widget);

int twipsToPixels(double twips, double perPixel);
double pixelsToTwips(int pixels, double perPixel);

// A rectangle in twips, with fractional values while a layout computes.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect &) const = default;
};

QRect twipsToPixels(const TwipsRect &rect, double perPixel);
TwipsRect pixelsToTwips(const QRect &rect, double perPixel);

// Rounds to the nearest integer, an exact half to the even neighbour: the
// rounding of the layout rules and of a chosen font size.
double roundHalfEven(double value);

} // namespace pelimoor
