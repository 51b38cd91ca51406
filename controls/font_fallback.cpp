#include "controls/font_fallback.h"

#include <QFont>
#include <QStringList>

namespace pelimoor {

void installJapaneseFontFallbacks() {
    const QStringList mincho = {QStringLiteral("Noto Serif CJK JP"),    QStringLiteral("IPAMincho"),
                                QStringLiteral("IPAexMincho"),          QStringLiteral("Yu Mincho"),
                                QStringLiteral("Hiragino Mincho ProN"), QStringLiteral("Noto Sans CJK JP")};
    const QStringList gothic = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                                QStringLiteral("IPAexGothic"),      QStringLiteral("Yu Gothic"),
                                QStringLiteral("Hiragino Sans"),    QStringLiteral("Meiryo")};
    for (const char *face : {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS Mincho", "MS PMincho"})
        QFont::insertSubstitutions(QString::fromUtf8(face), mincho);
    for (const char *face :
         {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ ＵＩ Gothic", "MS Gothic", "MS PGothic", "MS UI Gothic"})
        QFont::insertSubstitutions(QString::fromUtf8(face), gothic);
}

} // namespace pelimoor
