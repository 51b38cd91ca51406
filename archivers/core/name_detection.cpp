#include "archivers/core/name_detection.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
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

enum class Words {
    None,   // some run of letters reads as no word
    Weak,   // words, one of them only a lone letter beside an ASCII word ("ɽ.txt")
    Strong, // words
};

// A UTF-8 name of one- and two-byte characters only reads as words: each run
// of non-ASCII characters is letters (with their marks), and is one letter,
// or touches an ASCII letter, or is three or more letters of one script. A
// lone letter that touches no ASCII letter in a name that has some ("ɽ.txt",
// what 表.txt is in EUC-JP) is only a weak word.
Words utf8Words(std::string_view utf8) {
    const std::vector<char32_t> cps = codePoints(utf8);
    bool asciiLetters = false;
    for (char32_t c : cps)
        asciiLetters = asciiLetters || isAsciiLetter(c);
    Words result = Words::Strong;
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
            return Words::None;
        if (letterCount == 1 && !touchesAscii && asciiLetters)
            result = Words::Weak;
        i = j;
    }
    return result;
}

// How plausible a Japanese reading of the names is, in half points.
// Characters count by their JIS X 0208 row (1-based): kana and level-1 kanji
// are what names are made of (+4); symbols and full-width letters +2;
// level-2 kanji 0; vendor rows -2 and user-defined rows (private use in
// Unicode) -8, being what a wrong reading produces. Half-width kana letters
// +2, half-width punctuation (EUC-JP kana read as CP932 show up as ･ and ､)
// -2. From a Unix host, where EUC-JP was the system's charset, a run of
// CP932 half-width kana is a weak reading (+1 a letter) and EUC-JP level-1
// kanji a strong one (+6).
// words: the reading decodes some name, and every run of non-ASCII
// characters of the names it decodes reads as Japanese text. A run does not
// when it holds a user-defined character, is one half-width kana alone, or
// is one level-2 kanji beside an ASCII letter: what Latin-1 letters look
// like in CP932 ("\xc9cole" is ﾉcole, "caf\xe9s" a kanji of E9 73).
struct Reading {
    int score = 0;
    bool words = false;
};

class ReadingTally {
  public:
    explicit ReadingTally(bool fromUnix) : unix_(fromUnix) {}

    void ascii(unsigned char c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (runLength_ > 0 && letter)
            runTouchesLetter_ = true;
        closeRun();
        afterLetter_ = letter;
    }
    void endName() {
        closeRun();
        afterLetter_ = false;
    }
    void halfWidth(unsigned char b, bool weak) {
        const bool letter = b > 0xA5; // ｡｢｣､･ are punctuation, the rest kana
        add(letter ? (weak ? 1 : 2) : -2);
        ++halfWidth_;
    }
    // A JIS X 0208 character by its row; eucJp: read as EUC-JP.
    void jis(int row, bool eucJp) {
        if (row >= 16 && row <= 47) {
            add(eucJp && unix_ ? 6 : 4);
        } else if (row == 4 || row == 5) {
            add(4);
        } else if (row == 1 || row == 3) {
            add(2);
        } else if (row == 13 || (row >= 89 && row <= 94) || row >= 115) {
            add(-2);
        } else if (row >= 95) {
            add(-8);
            userDefined_ = true;
        } else {
            add(0);
            if (row >= 48)
                ++levelTwo_;
        }
    }
    void rare() { add(-2); } // JIS X 0212 (EUC-JP SS3), IBM extensions in CP932
    void uncounted() { add(0); }

    Reading done() {
        closeRun();
        reading_.words = reading_.words && decodedAny_;
        return reading_;
    }
    void nameDecoded() { decodedAny_ = true; }

  private:
    void add(int points) {
        if (runLength_ == 0)
            runTouchesLetter_ = afterLetter_;
        reading_.score += points;
        ++runLength_;
    }
    void closeRun() {
        if (runLength_ > 0) {
            const bool loneHalfWidth = runLength_ == 1 && halfWidth_ == 1;
            const bool loneLevelTwo = runLength_ == 1 && levelTwo_ == 1 && runTouchesLetter_;
            if (userDefined_ || loneHalfWidth || loneLevelTwo)
                reading_.words = false;
        }
        runLength_ = 0;
        halfWidth_ = levelTwo_ = 0;
        userDefined_ = false;
        runTouchesLetter_ = false;
    }

    bool unix_;
    Reading reading_{0, true};
    bool decodedAny_ = false;
    bool afterLetter_ = false;
    size_t runLength_ = 0, halfWidth_ = 0, levelTwo_ = 0;
    bool userDefined_ = false;
    bool runTouchesLetter_ = false;
};

// A name known to be valid CP932. EUC-JP half-width kana (8E xx) read as
// CP932 are kanji of the one block 8EA1-8EDF; in a run of them only the
// first counts.
void readCp932(std::string_view raw, ReadingTally &tally, bool fromUnix) {
    bool inSs2Block = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            inSs2Block = false;
            tally.ascii(b);
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) {
            tally.halfWidth(b, fromUnix);
            inSs2Block = false;
            continue;
        }
        if (i + 1 >= raw.size())
            break;
        const auto t = static_cast<unsigned char>(raw[++i]);
        const int pair = b <= 0x9F ? b - 0x81 : b - 0xC1;
        const int row = pair * 2 + (t >= 0x9F ? 2 : 1);
        const bool ss2Block = b == 0x8E && t >= 0xA1 && t <= 0xDF;
        if (ss2Block && inSs2Block)
            tally.uncounted();
        else if (b >= 0xFA)
            tally.rare();
        else
            tally.jis(row, false);
        inSs2Block = ss2Block;
    }
}

// A name known to be valid EUC-JP.
void readEucJp(std::string_view raw, ReadingTally &tally) {
    for (size_t i = 0; i < raw.size(); ++i) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            tally.ascii(b);
        } else if (b == 0x8E && i + 1 < raw.size()) {
            tally.halfWidth(static_cast<unsigned char>(raw[++i]), false);
        } else if (b == 0x8F) {
            i += 2;
            tally.rare();
        } else {
            ++i;
            const int row = b - 0xA0;
            tally.jis(row >= 85 ? 95 : row, true); // rows 85 and up are user-defined
        }
    }
}

// The reading of the names that the charset decodes.
Reading readingOf(const std::vector<std::string_view> &names, NameCharset charset, NameOrigin origin) {
    const bool fromUnix = origin == NameOrigin::Unix;
    ReadingTally tally(fromUnix);
    for (std::string_view name : names) {
        if (!decodeStrict(name, charset))
            continue;
        tally.nameDecoded();
        if (charset == NameCharset::Cp932)
            readCp932(name, tally, fromUnix);
        else
            readEucJp(name, tally);
        tally.endName();
    }
    return tally.done();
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

// The Japanese charset of legacy names, or CP1252 when western is allowed
// (names from a host that is not DOS or Windows), neither Japanese reading
// reads as words and CP1252 decodes every name: Latin-1 names from Unix
// ("caf\xe9.txt", "\xc6gir.txt").
NameCharset chooseLegacy(const std::vector<std::string_view> &names, NameOrigin origin, bool western) {
    const bool cp932 = decodesAll(names, NameCharset::Cp932);
    const bool eucJp = decodesAll(names, NameCharset::EucJp);
    const Reading cp932Reading = readingOf(names, NameCharset::Cp932, origin);
    const Reading eucJpReading = readingOf(names, NameCharset::EucJp, origin);
    if (western && origin != NameOrigin::Windows && !cp932Reading.words && !eucJpReading.words &&
        decodesAll(names, NameCharset::Cp1252))
        return NameCharset::Cp1252;
    if (cp932 != eucJp)
        return cp932 ? NameCharset::Cp932 : NameCharset::EucJp;
    if (!cp932) {
        return undecodableBytes(names, NameCharset::EucJp) < undecodableBytes(names, NameCharset::Cp932)
                   ? NameCharset::EucJp
                   : NameCharset::Cp932;
    }
    if (origin == NameOrigin::Windows)
        return NameCharset::Cp932;
    // uchardet needs more text than short names from Unix hosts give.
    if (origin != NameOrigin::Unix)
        if (const std::optional<NameCharset> verdict = uchardetVerdict(names))
            return *verdict;
    return eucJpReading.score > cp932Reading.score ? NameCharset::EucJp : NameCharset::Cp932;
}

// Whether the names read as words in the charset (valid in it).
bool readsAsJapanese(const std::vector<std::string_view> &names, NameCharset charset, NameOrigin origin) {
    return (charset == NameCharset::Cp932 || charset == NameCharset::EucJp) && decodesAll(names, charset) &&
           readingOf(names, charset, origin).words;
}

} // namespace

NameCharset chooseNameCharset(const RawNames &rawNames, NameOrigin origin) {
    std::vector<std::string_view> high;
    bool iso2022 = false;
    for (size_t i = 0; i < rawNames.size(); ++i) {
        const std::string_view name = rawNames[i];
        if (!isAscii(name))
            high.emplace_back(name);
        else if (!iso2022 && hasEscape(name) && decodeStrict(name, NameCharset::Iso2022Jp))
            iso2022 = true;
    }
    if (high.empty())
        return iso2022 ? NameCharset::Iso2022Jp : NameCharset::Utf8;

    std::vector<std::string_view> legacy; // names that are not valid UTF-8
    bool strong = false;
    Words words = Words::Strong;
    for (std::string_view name : high) {
        if (!isValidUtf8(name)) {
            legacy.push_back(name);
        } else if (isStrongUtf8(name)) {
            strong = true;
        } else if (words != Words::None) {
            words = std::min(words, utf8Words(name));
        }
    }
    if (legacy.empty()) {
        if (strong || words == Words::Strong)
            return NameCharset::Utf8;
        // Every name is valid UTF-8 but none reads as text: a legacy charset
        // that decodes them all is the better reading.
        if (!decodesAll(high, NameCharset::Cp932) && !decodesAll(high, NameCharset::EucJp))
            return NameCharset::Utf8;
        const NameCharset japanese = chooseLegacy(high, origin, false);
        // Weak words ("ɽ.txt") give way to a Japanese reading that reads as
        // words (表.txt).
        if (words == Words::Weak && !readsAsJapanese(high, japanese, origin))
            return NameCharset::Utf8;
        return japanese;
    }
    // Names valid in UTF-8 of two-byte characters only may still be legacy
    // names (CP932 half-width kana); strong UTF-8 names are read per name.
    for (std::string_view name : high)
        if (isValidUtf8(name) && !isStrongUtf8(name))
            legacy.push_back(name);
    return chooseLegacy(legacy, origin, true);
}

} // namespace archcore
