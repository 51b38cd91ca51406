// The pure text rules on paths and names. Positions are UTF-16 code units.
#include "engine/path_rules.h"

namespace pelimoor {

namespace {

// Simple one-to-one upper-case mapping of one code point; a mapping that would
// change the text's length in code units is not applied.
char32_t upperOf(char32_t c) {
    const char32_t upper = QChar::toUpper(c);
    return QChar::requiresSurrogates(upper) == QChar::requiresSurrogates(c) ? upper : c;
}

// Full-width Latin, Greek and Cyrillic small letters keep their case.
bool keepsCase(char32_t c) {
    return (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0x03B1 && c <= 0x03C9) || (c >= 0x0430 && c <= 0x044F);
}

template <typename Keep> QString upperCased(const QString &text, Keep keep) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(ch, text[i + 1]);
            const char32_t u = keep(c) ? c : upperOf(c);
            out += QChar(QChar::highSurrogate(u));
            out += QChar(QChar::lowSurrogate(u));
            ++i;
        } else {
            const char32_t c = ch.unicode();
            out += QChar(char16_t(keep(c) ? c : upperOf(c)));
        }
    }
    return out;
}

QString plainUpper(const QString &text) {
    return upperCased(text, [](char32_t) { return false; });
}

// The extensions of two parts that are recognised as a whole.
constexpr const char16_t *kDoubleExtensions[] = {u".TAR.GZ", u".TAR.Z",   u".TAR.BZ2",
                                                 u".TAR.XZ", u".TAR.ZST", u".7Z.001"};

// The length of the double extension the text (a path or a name) ends in,
// when something stands before it; 0 otherwise.
qsizetype doubleExtensionLength(const QString &name) {
    for (const char16_t *ext : kDoubleExtensions) {
        const QStringView tail(ext);
        if (name.size() > tail.size() && plainUpper(name.right(tail.size())) == tail)
            return tail.size();
    }
    return 0;
}

} // namespace

QString Path_UpperCase(const QString &text) {
    return upperCased(text, keepsCase);
}

QString Path_Abbreviate(const QString &path, const PathSyntax &syntax) {
    if (path.isEmpty())
        return path;
    // Component k ends just after the k-th separator; the last one runs to the end.
    QList<qsizetype> ends;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i] == syntax.separator)
            ends.append(i + 1);
    ends.append(path.size());
    const qsizetype count = ends.size();
    if (count <= 4)
        return path;
    const QString firstTwo = path.left(ends[1]);
    const QString lastTwo = path.mid(ends[count - 3]);
    return firstTwo + u"..."_qs + syntax.separator + lastTwo;
}

QString Ext_Get(const QString &path, const PathSyntax &syntax) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == syntax.separator)
            return {};
        if (path[i] == u'.') {
            if (const qsizetype whole = doubleExtensionLength(path))
                return path.right(whole);
            return path.mid(i);
        }
    }
    return {};
}

QString FileName_Get(const QString &path, const PathSyntax &syntax) {
    const qsizetype last = path.lastIndexOf(syntax.separator);
    return last < 0 ? QString() : path.mid(last + 1);
}

QString BaseName_Get(const QString &path, const PathSyntax &syntax) {
    const QString name = FileName_Get(path, syntax);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (name.isEmpty() || dot < 0)
        return name;
    if (const qsizetype whole = doubleExtensionLength(name))
        return name.left(name.size() - whole);
    return name.left(dot);
}

QString Digit_Cut(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] >= u'0' && text[i] <= u'9')
            return i >= 1 ? text.left(i) : text;
    return text;
}

QString Parent_Get(const QString &path, const PathSyntax &syntax) {
    const qsizetype last = path.lastIndexOf(syntax.separator);
    if (last < 0)
        return {};
    const QString before = path.left(last);
    // A bare drive ("C:") or nothing before a leading "/" leaves the root.
    const QString asRoot = before + syntax.separator;
    return syntax.isRoot(asRoot) ? asRoot : before;
}

} // namespace pelimoor
