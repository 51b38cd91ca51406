/*
 * Scans an INI file's bytes once, collects the raw values of the wanted keys in one section, and
 * answers lookups from them. read() fills two maps, one from each exact spelling to its value and
 * one from the lower-case key to its spellings; spelled() picks a spelling, which value() then
 * takes. The two free functions judge from a raw value how QSettings would treat it.
 */
#include "engine/settings_ini_text.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace pelimoor {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView bytes) {
    qsizetype begin = 0, end = bytes.size();
    while (begin < end && isSpace(bytes[begin]))
        ++begin;
    while (end > begin && isSpace(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// A section header "[name]"; QSettings writes a space in the name as "%20".
std::optional<QString> sectionName(QByteArrayView line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return QUrl::fromPercentEncoding(line.sliced(1, line.size() - 2).toByteArray());
}

// Whether key, in lower case, is one of keys; no copy for the many that are
// not (longer than any wanted key, or of another first letter).
bool wanted(QByteArrayView key, const QSet<QByteArray> &keys, qsizetype longest) {
    // `longest` is at most 64, capped in read(), which keeps the writes below inside folded[64].
    if (key.isEmpty() || key.size() > longest)
        return false;
    char folded[64];
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key[i];
        folded[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    // fromRawData does not copy, so this key may only be used while `folded` lives; a lookup is
    // enough. Only ASCII letters were folded.
    return keys.contains(QByteArray::fromRawData(folded, key.size()));
}

} // namespace

IniSectionText IniSectionText::read(const QString &path, const QString &section,
                                    const QSet<QByteArray> &keys) {
    IniSectionText text;
    if (!QFileInfo(path).isFile())
        return text;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    qsizetype longest = 0;
    for (const QByteArray &key : keys)
        longest = std::max(longest, key.size());
    // Has to match the size of the buffer in wanted(); a longer key is never found.
    longest = std::min<qsizetype>(longest, 64);
    const QByteArray bytes = file.readAll();
    const QByteArrayView all(bytes);
    bool inSection = false;
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        const QByteArrayView bare = trimmed(line);
        if (bare.isEmpty())
            continue;
        if (bare.front() == '[') {
            if (const std::optional<QString> name = sectionName(bare)) {
                // Any other header ends the section, and a repeated one resumes it.
                inSection = *name == section;
                continue;
            }
        }
        if (!inSection || bare.front() == ';' || bare.front() == '#')
            continue;
        // Searched in `line`, not `bare`, so blanks around the value survive as part of it.
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArrayView key = trimmed(line.first(eq));
        if (!wanted(key, keys, longest))
            continue;
        QByteArrayView value = line.sliced(eq + 1);
        // Removes just the "\r" of a CRLF line end.
        if (value.endsWith('\r'))
            value.chop(1);
        const QString spelled = QString::fromUtf8(key);
        // After "Zip=1", "ZIP=2", "Zip=3" the spellings are "Zip", "ZIP", and "Zip" holds 3.
        QStringList &spellings = text.spellings_[spelled.toLower()];
        if (!spellings.contains(spelled))
            spellings.append(spelled);
        text.values_.insert(spelled, QString::fromUtf8(value));
    }
    return text;
}

std::optional<QString> IniSectionText::spelled(const QString &key) const {
    if (values_.contains(key))
        return key;
    const auto it = spellings_.constFind(key.toLower());
    if (it == spellings_.constEnd() || it->isEmpty())
        return std::nullopt;
    // With those lines "zip" resolves to "Zip", the first seen.
    return it->first();
}

std::optional<QString> IniSectionText::value(const QString &spelledKey) const {
    const auto it = values_.constFind(spelledKey);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

bool usesIniSyntax(QStringView raw) {
    return raw.contains(u'"') || raw.contains(u'\\') || raw.startsWith(u'@');
}

bool readsAsTrimmedText(QStringView raw) {
    // Trimmed first, so that an "@" after leading blanks still counts as INI syntax.
    return !usesIniSyntax(raw.trimmed()) && !raw.contains(u',') && !raw.contains(u';');
}

} // namespace pelimoor
