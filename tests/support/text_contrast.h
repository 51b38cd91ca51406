// How legible a control's text is as drawn: the widget is rendered, its most
// frequent colour taken as the background and its darkest pixel as the text;
// the result is the WCAG contrast ratio of the two (1 to 21).
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <cmath>

namespace pelimoor::testing {

inline double relativeLuminance(QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(QColor a, QColor b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double drawnTextContrast(QWidget *widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ++counts[p];
            if (qGray(p) < qGray(darkest))
                darkest = p;
        }
    }
    QRgb background = darkest;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return contrastRatio(QColor(darkest), QColor(background));
}

} // namespace pelimoor::testing
