#include "engine/names/file_names.h"

#include "archivers/include/utf8_sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <optional>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#else
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace pelimoor {

namespace {

constexpr char16_t kRawBase = 0xDC00; // a raw byte b is held as kRawBase + b

// The character at i stands for a raw byte: a lone low surrogate of the
// range, not the second half of a pair (U+1F4E6 is D83D DCE6).
bool rawByteAt(const QString &text, qsizetype i) {
    const char16_t ch = text[i].unicode();
    return ch >= kRawBase + 0x80 && ch <= kRawBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The whole name in one charset, or nothing when a byte sequence is not of it.
std::optional<QString> decodeStrict(const QByteArray &raw, const char *charset) {
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out(raw.size() * 4 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(raw.constData());
    size_t inLeft = static_cast<size_t>(raw.size());
    char *put = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const bool whole = iconv(cd, &in, &inLeft, &put, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
                       iconv(cd, nullptr, nullptr, &put, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!whole)
        return std::nullopt;
    out.truncate(put - out.data());
    return QString::fromUtf8(out);
}

bool isC1Control(QChar ch) {
    return ch.unicode() >= 0x80 && ch.unicode() <= 0x9F;
}

void appendEscape(QString &out, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out += u'%';
    out += QLatin1Char(kHex[byte >> 4]);
    out += QLatin1Char(kHex[byte & 15]);
}

// A literal "%" of a name that also holds escapes is escaped itself.
QString escapePercents(const QString &text) {
    QString out = text;
    out.replace(u'%', QStringLiteral("%25"));
    return out;
}

struct DecodedName {
    QString text;
    bool escaped = false; // some bytes stand as %XX
};

// One component: CP932, else EUC-JP, else what is UTF-8 with every other byte as %XX.
DecodedName decodeComponent(const QString &name) {
    if (!Path_HasRawBytes(name))
        return {name, false};
    const QByteArray raw = Path_Encode(name);
    if (std::optional<QString> text = decodeStrict(raw, "CP932"))
        return {*text, false};
    // iconv lets the bytes 80-9F through as C1 controls, which no name holds.
    if (std::optional<QString> text = decodeStrict(raw, "EUC-JP");
        text && std::none_of(text->begin(), text->end(), isC1Control))
        return {*text, false};
    DecodedName decoded{QString(), true};
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (rawByteAt(name, i))
            appendEscape(decoded.text, static_cast<unsigned char>(name[i].unicode() - kRawBase));
        else if (name[i] == u'%')
            decoded.text += QStringLiteral("%25");
        else
            decoded.text += name[i];
    }
    return decoded;
}

bool breaksLine(QChar ch) {
    const QChar::Category category = ch.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

QString shownComponent(const QString &name) {
    DecodedName decoded = decodeComponent(name);
    if (std::none_of(decoded.text.begin(), decoded.text.end(), breaksLine))
        return decoded.text;
    const QString text = decoded.escaped ? decoded.text : escapePercents(decoded.text);
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        if (!breaksLine(ch)) {
            out += ch;
            continue;
        }
        for (char byte : QString(ch).toUtf8())
            appendEscape(out, static_cast<unsigned char>(byte));
    }
    return out;
}

template <typename Rule> QString mapComponents(const QString &path, Rule rule) {
    QStringList parts = path.split(u'/');
    for (QString &part : parts)
        part = rule(part);
    return parts.join(u'/');
}

} // namespace

QByteArray Path_Encode(const QString &path) {
    if (std::none_of(path.begin(), path.end(), [](QChar ch) { return ch.isSurrogate(); }))
        return path.toUtf8(); // the common case
    QByteArray out;
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar ch = path[i];
        if (rawByteAt(path, i)) {
            out += static_cast<char>(ch.unicode() - kRawBase);
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            out += QStringView(path).mid(i, 2).toUtf8();
            ++i;
            continue;
        }
        // A lone surrogate of no byte (none is ever decoded) becomes U+FFFD.
        out += ch.isSurrogate() ? QByteArray("\xEF\xBF\xBD") : QStringView(path).mid(i, 1).toUtf8();
    }
    return out;
}

QString Path_Decode(QByteArrayView bytes) {
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = begin + bytes.size();
    QString out;
    const auto *run = begin; // start of the valid UTF-8 not yet appended
    for (const auto *p = begin; p < end;) {
        const auto n = static_cast<qsizetype>(archcore::utf8SequenceAt(p, end));
        if (n > 0) {
            p += n;
            continue;
        }
        out += QString::fromUtf8(reinterpret_cast<const char *>(run), p - run);
        out += QChar(static_cast<char16_t>(kRawBase + *p));
        run = ++p;
    }
    if (run == begin)
        return QString::fromUtf8(bytes); // all of it UTF-8, the common case
    out += QString::fromUtf8(reinterpret_cast<const char *>(run), end - run);
    return out;
}

bool Path_HasRawBytes(const QString &path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (rawByteAt(path, i))
            return true;
    return false;
}

QStringList Path_Arguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(Path_Decode(QByteArrayView(argv[i])));
    return arguments;
}

QString Path_CurrentFolder() {
#ifdef Q_OS_WIN
    return QDir::currentPath();
#else
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return Path_Decode(QByteArrayView(buffer.data()));
#endif
}

#ifndef Q_OS_WIN
namespace {
// The kind of entry a path names, links followed; 0 when it names none.
mode_t entryKind(const QString &path) {
    struct stat st;
    return !path.isEmpty() && ::stat(Path_Encode(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}
} // namespace
#endif

bool Path_IsFolder(const QString &path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isDir();
#else
    return entryKind(path) == S_IFDIR;
#endif
}

bool Path_IsFile(const QString &path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isFile();
#else
    return entryKind(path) == S_IFREG;
#endif
}

QString Path_Decoded(const QString &path) {
    if (!Path_HasRawBytes(path))
        return path;
    return mapComponents(path, [](const QString &name) { return decodeComponent(name).text; });
}

QString Path_Shown(const QString &path) {
    if (!Path_HasRawBytes(path) && std::none_of(path.begin(), path.end(), breaksLine))
        return path;
    return mapComponents(path, shownComponent);
}

} // namespace pelimoor
