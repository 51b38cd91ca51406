/*
 * Draws the Windows faces named by stored settings with other fonts, all driven by one table.
 * installJapaneseFontFallbacks() gives Qt the replacements of each row under both spellings, so a
 * font made with the stored name resolves by itself. formFont() builds such a font and consults
 * the same table to decide whether to switch smoothing off.
 */
#include "controls/font_fallback.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace pelimoor {

namespace {

struct FaceMapping {
    const char *listed;       // the name a Japanese Windows lists
    const char *latin;        // its Latin spelling
    const char *standIn;      // the metric-compatible face drawn for it
    const char *notoBehind;   // the Noto CJK face behind the stand-in
    const char *elsewhere[2]; // the faces of other systems
};

// Row order matters: windowsJapaneseFaces() offers the first kListedFaces rows, so a further face
// to be offered goes before the last row and the count grows with it.
const FaceMapping kFaces[] = {
    {"ＭＳ 明朝", "MS Mincho", "IPAMincho", "Noto Serif CJK JP", {"IPAexMincho", "Yu Mincho"}},
    {"ＭＳ Ｐ明朝", "MS PMincho", "IPAPMincho", "Noto Serif CJK JP", {"IPAexMincho", "Yu Mincho"}},
    {"ＭＳ ゴシック", "MS Gothic", "IPAGothic", "Noto Sans CJK JP", {"IPAexGothic", "Yu Gothic"}},
    {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Noto Sans CJK JP", {"IPAexGothic", "Yu Gothic"}},
    {"ＭＳ ＵＩ Gothic", "MS UI Gothic", "IPAPGothic", "Noto Sans CJK JP", {"IPAexGothic", "Yu Gothic"}},
};

constexpr int kListedFaces = 4; // "ＭＳ ＵＩ Gothic" is not offered, only understood

// The largest size, in device pixels, at which the Windows faces drew bitmaps.
constexpr double kBitmapPixels = 16.5;

// Without a screen, 96 dpi and a ratio of 1 are assumed: 9 points are then 9 * 96 / 72 = 12
// pixels.
double devicePixels(double pointSize) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return pointSize * dpi / 72.0 * ratio;
}

} // namespace

void installJapaneseFontFallbacks() {
    for (const FaceMapping &face : kFaces) {
        // Qt tries these in order, so the face with matching widths has to come first.
        const QStringList behind = {QString::fromUtf8(face.standIn), QString::fromUtf8(face.notoBehind),
                                    QString::fromUtf8(face.elsewhere[0]),
                                    QString::fromUtf8(face.elsewhere[1])};
        QFont::insertSubstitutions(QString::fromUtf8(face.listed), behind);
        QFont::insertSubstitutions(QString::fromUtf8(face.latin), behind);
    }
}

QStringList windowsJapaneseFaces() {
    QStringList faces;
    for (int i = 0; i < kListedFaces; ++i)
        faces.append(QString::fromUtf8(kFaces[i].listed));
    return faces;
}

bool isWindowsJapaneseFace(const QString &face) {
    for (const FaceMapping &mapping : kFaces) {
        if (face.compare(QString::fromUtf8(mapping.listed), Qt::CaseInsensitive) == 0 ||
            face.compare(QString::fromUtf8(mapping.latin), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QFont formFont(const QString &face, double pointSize, bool bold, bool italic) {
    pointSize = std::clamp(pointSize, kSmallestSize, kLargestSize);
    QFont font(face);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    // At 96 dpi and ratio 1, 10 points make 13.3 pixels and smoothing goes off; at ratio 2, 8
    // points make 21.3 and the default strategy stays.
    if (isWindowsJapaneseFace(face) && devicePixels(pointSize) <= kBitmapPixels)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace pelimoor
