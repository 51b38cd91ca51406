#include "archivers/core/name_decoder.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace archcore {
namespace {

std::string toSeparators(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Keeps one converter per thread: iconv_open is not free, and a converter
// must not be shared between threads.
class Cp932Converter {
  public:
    Cp932Converter() : cd_(iconv_open("UTF-8", "CP932")) {}
    ~Cp932Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Cp932Converter(const Cp932Converter &) = delete;
    Cp932Converter &operator=(const Cp932Converter &) = delete;

    std::string convert(std::string_view raw) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            for (unsigned char c : raw)
                out.push_back(c < 0x80 ? static_cast<char>(c) : '_');
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(raw.data());
        size_t inLeft = raw.size();
        char buffer[1024];
        while (inLeft > 0) {
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an invalid or incomplete sequence; replace one byte.
            out.push_back('_');
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t cd_;
};

} // namespace

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - p) <= n)
            return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

NameCharset chooseNameCharset(const std::vector<std::string> &rawNames) {
    for (const std::string &name : rawNames)
        if (!isAscii(name) && !isValidUtf8(name))
            return NameCharset::Cp932;
    return NameCharset::Utf8;
}

std::string cp932ToUtf8(std::string_view raw) {
    thread_local Cp932Converter converter;
    return converter.convert(raw);
}

void NameDecoder::decideFrom(const std::vector<std::string> &rawNames) {
    charset_ = chooseNameCharset(rawNames);
    decided_ = true;
}

void NameDecoder::observe(std::string_view rawName) {
    if (decided_ || isAscii(rawName))
        return;
    charset_ = isValidUtf8(rawName) ? NameCharset::Utf8 : NameCharset::Cp932;
    decided_ = true;
}

std::string NameDecoder::decode(std::string_view rawName) const {
    if (isAscii(rawName))
        return toSeparators(std::string(rawName));
    if (charset_ == NameCharset::Utf8 && isValidUtf8(rawName))
        return toSeparators(std::string(rawName));
    return toSeparators(cp932ToUtf8(rawName));
}

std::string NameDecoder::decodeUtf8Flagged(std::string_view rawName) const {
    if (isValidUtf8(rawName))
        return toSeparators(std::string(rawName));
    return toSeparators(cp932ToUtf8(rawName));
}

} // namespace archcore
