#include "archivers/core/name_detection.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <uchardet/uchardet.h>

namespace archcore {
namespace {

// Code points of valid UTF-8.
std::vector<char32_t> codePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        }
        const size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        char32_t cp = c & (0x3F >> n);
        for (size_t i = 1; i <= n && p + i < end; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        out.push_back(cp);
        p += n + 1;
    }
    return out;
}

UScriptCode scriptOf(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_FAILURE(status) ? USCRIPT_INVALID_CODE : script;
}

bool isMark(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

bool isLetter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool isAsciiLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A UTF-8 name of one- and two-byte characters only reads as words: each run
// of non-ASCII characters is letters (with their marks), and is one letter,
// or touches an ASCII letter, or is three or more letters of one script.
bool readsAsWords(std::string_view utf8) {
    const std::vector<char32_t> cps = codePoints(utf8);
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] < 0x80) {
            ++i;
            continue;
        }
        size_t j = i;
        bool letters = true;
        bool oneScript = true;
        const UScriptCode script = scriptOf(cps[i]);
        size_t letterCount = 0;
        while (j < cps.size() && cps[j] >= 0x80) {
            const bool mark = isMark(cps[j]);
            if (!isLetter(cps[j]) && !mark)
                letters = false;
            if (!mark) {
                ++letterCount;
                if (scriptOf(cps[j]) != script)
                    oneScript = false;
            }
            ++j;
        }
        const bool touchesAscii =
            (i > 0 && isAsciiLetter(cps[i - 1])) || (j < cps.size() && isAsciiLetter(cps[j]));
        if (!letters || !(letterCount == 1 || touchesAscii || (letterCount >= 3 && oneScript)))
            return false;
        i = j;
    }
    return true;
}

// Plausibility of one JIS X 0208 character by its row (1-based): kana and
// level-1 kanji are what names are made of; vendor rows and user-defined
// rows (private use in Unicode) are what a wrong reading produces.
int rowScore(int row) {
    if (row == 4 || row == 5 || (row >= 16 && row <= 47))
        return 2;
    if (row == 1 || row == 3)
        return 1;
    if (row == 13 || (row >= 89 && row <= 94) || row >= 115)
        return -1;
    if (row >= 95)
        return -4;
    return 0;
}

int halfWidthScore(unsigned char b) {
    return b <= 0xA5 ? -1 : 1; // ｡｢｣､･ are punctuation, the rest kana
}

// Scores of names known to be valid in the charset.
// EUC-JP half-width kana (8E xx) read as CP932 are kanji of the one block
// 8EA1-8EDF; in a run of them only the first counts.
int cp932Score(std::string_view raw) {
    int score = 0;
    bool inSs2Block = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            inSs2Block = false;
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) {
            score += halfWidthScore(b);
            inSs2Block = false;
            continue;
        }
        if (i + 1 >= raw.size())
            break;
        const auto t = static_cast<unsigned char>(raw[++i]);
        const int pair = b <= 0x9F ? b - 0x81 : b - 0xC1;
        const int row = pair * 2 + (t >= 0x9F ? 2 : 1);
        const bool ss2Block = b == 0x8E && t >= 0xA1 && t <= 0xDF;
        if (!(ss2Block && inSs2Block))
            score += b >= 0xFA ? -1 : rowScore(row);
        inSs2Block = ss2Block;
    }
    return score;
}

int eucJpScore(std::string_view raw) {
    int score = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80)
            continue;
        if (b == 0x8E && i + 1 < raw.size()) {
            score += halfWidthScore(static_cast<unsigned char>(raw[++i]));
        } else if (b == 0x8F) {
            i += 2; // JIS X 0212: rare characters
            score -= 1;
        } else {
            ++i;
            const int row = b - 0xA0;
            score += row >= 85 ? -4 : rowScore(row);
        }
    }
    return score;
}

struct UchardetDeleter {
    void operator()(uchardet_t u) const { uchardet_delete(u); }
};

// uchardet's verdict between the two, if it gives one.
std::optional<NameCharset> uchardetVerdict(const std::vector<std::string_view> &names) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, UchardetDeleter> detector(uchardet_new());
    if (!detector)
        return std::nullopt;
    for (std::string_view name : names) {
        uchardet_handle_data(detector.get(), name.data(), name.size());
        uchardet_handle_data(detector.get(), "\n", 1);
    }
    uchardet_data_end(detector.get());
    const char *charset = uchardet_get_charset(detector.get());
    if (!charset)
        return std::nullopt;
    if (std::strcmp(charset, "EUC-JP") == 0)
        return NameCharset::EucJp;
    if (std::strcmp(charset, "SHIFT_JIS") == 0 || std::strcmp(charset, "WINDOWS-31J") == 0 ||
        std::strcmp(charset, "CP932") == 0)
        return NameCharset::Cp932;
    return std::nullopt;
}

bool decodesAll(const std::vector<std::string_view> &names, NameCharset charset) {
    for (std::string_view name : names)
        if (!decodeStrict(name, charset))
            return false;
    return true;
}

size_t undecodableBytes(const std::vector<std::string_view> &names, NameCharset charset) {
    size_t total = 0;
    for (std::string_view name : names)
        total += decodeEscaped(name, charset).undecodable;
    return total;
}

NameCharset chooseLegacy(const std::vector<std::string_view> &names, NameOrigin origin) {
    const bool cp932 = decodesAll(names, NameCharset::Cp932);
    const bool eucJp = decodesAll(names, NameCharset::EucJp);
    if (cp932 != eucJp)
        return cp932 ? NameCharset::Cp932 : NameCharset::EucJp;
    if (!cp932) {
        return undecodableBytes(names, NameCharset::EucJp) < undecodableBytes(names, NameCharset::Cp932)
                   ? NameCharset::EucJp
                   : NameCharset::Cp932;
    }
    if (origin == NameOrigin::Windows)
        return NameCharset::Cp932;
    if (const std::optional<NameCharset> verdict = uchardetVerdict(names))
        return *verdict;
    int cp932Total = 0, eucJpTotal = 0;
    for (std::string_view name : names) {
        cp932Total += cp932Score(name);
        eucJpTotal += eucJpScore(name);
    }
    return eucJpTotal > cp932Total ? NameCharset::EucJp : NameCharset::Cp932;
}

} // namespace

NameCharset chooseNameCharset(const std::vector<std::string> &rawNames, NameOrigin origin) {
    std::vector<std::string_view> high;
    bool iso2022 = false;
    for (const std::string &name : rawNames) {
        if (!isAscii(name))
            high.emplace_back(name);
        else if (!iso2022 && hasEscape(name) && decodeStrict(name, NameCharset::Iso2022Jp))
            iso2022 = true;
    }
    if (high.empty())
        return iso2022 ? NameCharset::Iso2022Jp : NameCharset::Utf8;

    std::vector<std::string_view> legacy; // names that are not valid UTF-8
    bool strong = false, words = true;
    for (std::string_view name : high) {
        if (!isValidUtf8(name)) {
            legacy.push_back(name);
        } else if (isStrongUtf8(name)) {
            strong = true;
        } else if (words && !readsAsWords(name)) {
            words = false;
        }
    }
    if (legacy.empty()) {
        if (strong || words)
            return NameCharset::Utf8;
        // Every name is valid UTF-8 but none reads as text: a legacy charset
        // that decodes them all is the better reading.
        if (!decodesAll(high, NameCharset::Cp932) && !decodesAll(high, NameCharset::EucJp))
            return NameCharset::Utf8;
        return chooseLegacy(high, origin);
    }
    // Names valid in UTF-8 of two-byte characters only may still be legacy
    // names (CP932 half-width kana); strong UTF-8 names are read per name.
    for (std::string_view name : high)
        if (isValidUtf8(name) && !isStrongUtf8(name))
            legacy.push_back(name);
    return chooseLegacy(legacy, origin);
}

} // namespace archcore
