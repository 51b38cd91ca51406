#include "archivers/core/name_charset.h"

#include "archivers/include/utf8_sequence.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace archcore {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// EUC-JP's byte structure: ASCII, two bytes of A1-FE, SS2 (8E) with a
// half-width kana A1-DF, SS3 (8F) with two bytes of A1-FE. iconv lets the
// other bytes of 80-9F through as C1 controls, which no name holds.
// Length of the EUC-JP unit at i, 0 when the bytes there are not one.
size_t eucJpUnitAt(std::string_view raw, size_t i) {
    const auto in = [&raw](size_t at, unsigned lo, unsigned hi) {
        return at < raw.size() && static_cast<unsigned char>(raw[at]) >= lo &&
               static_cast<unsigned char>(raw[at]) <= hi;
    };
    const auto b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80)
        return 1;
    if (b == 0x8E)
        return in(i + 1, 0xA1, 0xDF) ? 2 : 0;
    if (b == 0x8F)
        return in(i + 1, 0xA1, 0xFE) && in(i + 2, 0xA1, 0xFE) ? 3 : 0;
    return b >= 0xA1 && b <= 0xFE && in(i + 1, 0xA1, 0xFE) ? 2 : 0;
}

bool hasEucJpShape(std::string_view raw) {
    for (size_t i = 0; i < raw.size();) {
        const size_t n = eucJpUnitAt(raw, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

void appendEscape(std::string &out, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
}

// A literal "%" in a name that also holds escapes is escaped itself.
std::string escapePercents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else
            out.push_back(c);
    }
    return out;
}

// One iconv converter to UTF-8. iconv_open is not free and a converter must
// not be shared between threads: each thread keeps its own (see converter()).
class Converter {
  public:
    explicit Converter(const char *from) : cd_(iconv_open("UTF-8", from)) {}
    ~Converter() {
        if (cd_ != kNoConverter)
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool usable() const { return cd_ != kNoConverter; }

    // Converts raw. A sequence that is not of the charset ends the
    // conversion with false, or, given escaped, is written as %XX (and every
    // literal "%" of the decoded text as %25 once any byte was escaped).
    bool convert(std::string_view raw, std::string &out, size_t *escaped) {
        out.clear();
        if (!usable())
            return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(raw.data());
        size_t inLeft = raw.size();
        std::string segment; // decoded since the last escape
        char buffer[1024];
        for (;;) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = inLeft > 0 ? iconv(cd_, &in, &inLeft, &outPtr, &outLeft)
                                         : iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
            segment.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1)) {
                if (inLeft == 0)
                    break;
                continue;
            }
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an invalid or incomplete sequence.
            if (!escaped)
                return false;
            out += escapePercents(segment);
            segment.clear();
            appendEscape(out, static_cast<unsigned char>(*in));
            ++*escaped;
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out += escaped && *escaped > 0 ? escapePercents(segment) : segment;
        return true;
    }

  private:
    iconv_t cd_;
};

Converter &converter(NameCharset charset, bool vendorRows = false) {
    thread_local Converter cp932("CP932");
    thread_local Converter eucJp("EUC-JP");
    thread_local Converter eucJpMs("EUC-JP-MS");
    thread_local Converter iso2022("ISO-2022-JP-2");
    thread_local Converter cp1252("CP1252");
    switch (charset) {
    case NameCharset::Cp932:
        return cp932;
    case NameCharset::EucJp:
        return vendorRows ? eucJpMs : eucJp;
    case NameCharset::Cp1252:
        return cp1252;
    default:
        return iso2022;
    }
}

// Escaped EUC-JP, unit by unit (called when the whole name does not decode).
EscapedName eucJpEscaped(std::string_view raw) {
    EscapedName result;
    std::string unit;
    for (size_t i = 0; i < raw.size();) {
        const size_t n = eucJpUnitAt(raw, i);
        const auto b = static_cast<unsigned char>(raw[i]);
        if (n == 1) {
            if (b == '%')
                result.text += "%25";
            else
                result.text.push_back(static_cast<char>(b));
        } else if (n > 1 && (converter(NameCharset::EucJp).convert(raw.substr(i, n), unit, nullptr) ||
                             converter(NameCharset::EucJp, true).convert(raw.substr(i, n), unit, nullptr))) {
            result.text += unit;
        } else {
            appendEscape(result.text, b);
            ++result.undecodable;
            i += 1;
            continue;
        }
        i += n;
    }
    return result;
}

// Called for invalid UTF-8 only, so there is always an escape.
EscapedName utf8Escaped(std::string_view raw) {
    EscapedName result;
    const auto *p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto *end = p + raw.size();
    while (p < end) {
        const size_t n = utf8SequenceAt(p, end);
        if (n == 0) {
            appendEscape(result.text, *p);
            ++result.undecodable;
            ++p;
        } else if (*p == '%') {
            result.text += "%25";
            ++p;
        } else {
            result.text.append(reinterpret_cast<const char *>(p), n);
            p += n;
        }
    }
    return result;
}

} // namespace

std::string_view charsetName(NameCharset charset) {
    switch (charset) {
    case NameCharset::Utf8:
        return "UTF-8";
    case NameCharset::Cp932:
        return "CP932";
    case NameCharset::EucJp:
        return "EUC-JP";
    case NameCharset::Iso2022Jp:
        return "ISO-2022-JP";
    case NameCharset::Cp1252:
        return "CP1252";
    }
    return "UTF-8";
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const size_t n = utf8SequenceAt(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

bool isStrongUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    bool strong = false;
    while (p < end) {
        const size_t n = utf8SequenceAt(p, end);
        if (n == 0)
            return false;
        strong = strong || n >= 3;
        p += n;
    }
    return strong;
}

bool hasEscape(std::string_view text) {
    return text.find('\x1b') != std::string_view::npos && isAscii(text);
}

std::optional<std::string> decodeStrict(std::string_view raw, NameCharset charset) {
    if (charset == NameCharset::Utf8) {
        if (!isValidUtf8(raw))
            return std::nullopt;
        return std::string(raw);
    }
    if (charset == NameCharset::Iso2022Jp && !isAscii(raw))
        return std::nullopt;
    if (charset == NameCharset::EucJp && !hasEucJpShape(raw))
        return std::nullopt;
    std::string out;
    if (converter(charset).convert(raw, out, nullptr))
        return out;
    if (charset == NameCharset::EucJp && converter(charset, true).convert(raw, out, nullptr))
        return out;
    return std::nullopt;
}

EscapedName decodeEscaped(std::string_view raw, NameCharset charset) {
    if (std::optional<std::string> whole = decodeStrict(raw, charset))
        return {std::move(*whole), 0};
    if (charset == NameCharset::Utf8)
        return utf8Escaped(raw);
    if (charset == NameCharset::EucJp)
        return eucJpEscaped(raw);
    EscapedName result;
    Converter &c = converter(charset);
    if (!c.usable()) {
        for (unsigned char byte : raw) {
            if (byte == '%') {
                result.text += "%25";
            } else if (byte < 0x80) {
                result.text.push_back(static_cast<char>(byte));
            } else {
                appendEscape(result.text, byte);
                ++result.undecodable;
            }
        }
        return result;
    }
    c.convert(raw, result.text, &result.undecodable);
    return result;
}

} // namespace archcore
