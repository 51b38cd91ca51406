/*
 * Scans an INI file line by line and keeps the raw text behind each "=" in one section, without
 * undoing quotes or escapes. A header line switches collecting on or off, and the lines after it
 * follow that state until the next header. A separate test tells a caller whether such a raw value
 * needs real INI parsing instead.
 */
#include "engine/settings_ini_text.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace pelimoor {

namespace {

// A section header "[name]"; QSettings writes a space in the name as "%20".
std::optional<QString> sectionName(QStringView line) {
    // The size test keeps a lone "[" or an empty line from reaching front() and back() or a
    // negative length.
    if (line.size() < 2 || line.front() != u'[' || line.back() != u']')
        return std::nullopt;
    return QUrl::fromPercentEncoding(line.mid(1, line.size() - 2).toUtf8());
}

} // namespace

IniSectionText IniSectionText::read(const QString &path, const QString &section) {
    IniSectionText text;
    if (!QFileInfo(path).isFile())
        return text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    bool inSection = false;
    for (QByteArray bytes : file.readAll().split('\n')) {
        // Splitting at "\n" leaves the "\r" of a CRLF file, which would otherwise end up in the
        // value.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = QString::fromUtf8(bytes);
        const QStringView trimmed = QStringView(line).trimmed();
        if (const std::optional<QString> name = sectionName(trimmed)) {
            // Set anew at every header, so a section that appears twice has its lines merged.
            inSection = *name == section;
            continue;
        }
        if (!inSection || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no "=" (-1) and lines that begin with it (0), which have no key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Only the key is trimmed: "Key = a " stores " a " with both blanks. Inserting again
        // replaces the earlier value.
        if (!key.isEmpty())
            text.values_.insert(key, line.mid(eq + 1));
    }
    return text;
}

std::optional<QString> IniSectionText::value(const QString &key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

bool usesIniSyntax(QStringView raw) {
    // A quote or backslash counts anywhere in the value, "@" only as its first character: -x, -y
    // is plain text, "-x, -y" in quotes is not.
    return raw.contains(u'"') || raw.contains(u'\\') || raw.startsWith(u'@');
}

} // namespace pelimoor
