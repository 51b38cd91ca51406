/*
 * Decides whether a font family has a TrueType or CFF face. With fontconfig, the first question
 * collects the names of all such faces in two lower-case sets, and later questions are lookups in
 * them. Without it, every family is accepted.
 */
#include "controls/font_formats.h"

#include <QSet>

#if defined(PELIMOOR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace pelimoor {

#if defined(PELIMOOR_HAVE_FONTCONFIG)
namespace {

struct OutlineFamilies {
    QSet<QString> names;            // every name of a family with such a face, lower case
    QSet<QString> namesWithFoundry; // "name [foundry]", lower case
};

// TrueType faces report "TrueType", OpenType faces with PostScript outlines "CFF".
OutlineFamilies outlineFamilies() {
    OutlineFamilies found;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FOUNDRY, FC_FONTFORMAT, nullptr);
    // The empty pattern matches every font; the object set limits what is returned to the three
    // properties read below.
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *format = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch)
            continue;
        const QByteArray f(reinterpret_cast<const char *>(format));
        if (f != "TrueType" && f != "CFF")
            continue;
        FcChar8 *foundry = nullptr;
        const QString foundryName =
            FcPatternGetString(set->fonts[i], FC_FOUNDRY, 0, &foundry) == FcResultMatch
                ? QString::fromUtf8(reinterpret_cast<const char *>(foundry)).toLower()
                : QString();
        FcChar8 *name = nullptr;
        // A face can carry several family names, so the index runs until none is left. The strings
        // belong to the set, and fromUtf8() copies them before it is destroyed.
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
            const QString family = QString::fromUtf8(reinterpret_cast<const char *>(name)).toLower();
            found.names.insert(family);
            found.namesWithFoundry.insert(family + QStringLiteral(" [") + foundryName + u']');
        }
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

bool isTrueTypeOrOpenType(const QString &family) {
    // Built once per process, so fonts installed later are not seen until a restart.
    static const OutlineFamilies known = outlineFamilies();
    const QString key = family.toLower();
    // "Name [Foundry]" is looked up as "name [foundry]", so the foundry must match as well.
    if (key.endsWith(u']') && key.contains(QLatin1String(" [")))
        return known.namesWithFoundry.contains(key);
    return known.names.contains(key);
}
#else
bool isTrueTypeOrOpenType(const QString &) {
    return true;
}
#endif

} // namespace pelimoor
