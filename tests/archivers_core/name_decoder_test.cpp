/*
 * Stored name bytes are turned into UTF-8 paths in two steps: one charset is settled for a whole
 * set of names, then each name is converted, composed and given "/" separators. A decoder gets its
 * charset from decideFrom, from successive observe calls or from its constructor, and that has to
 * happen before decode, since the same bytes read differently under another charset.
 * chooseNameCharset is also asked directly, because its answer depends on the host the names come
 * from as well as on the bytes. The table loops build a new decoder or Outcome for each case, so
 * no choice carries over to the next row.
 */
#include "archivers/core/name_decoder.h"
#include "archivers/core/outcome.h"

#include <gtest/gtest.h>

using namespace archcore;

namespace {

struct NameCase {
    const char *what;
    // Built from a plain literal, so a row with a NUL byte would be cut there. A hex escape also
    // swallows every hex digit after it, so a literal is split where such a character follows:
    // "\x60" "b" joined would read as \x60b.
    std::string raw;      // bytes as stored
    std::string expected; // UTF-8 path
};

// CP932 bytes, among them characters whose second byte is 0x5C.
const NameCase kCp932Names[] = {
    {"hyou (95 5C)", "\x95\x5c.txt", "\xe8\xa1\xa8.txt"},
    {"so (83 5C)", "\x83\x5c\x83\x74\x83\x67.txt", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.txt"},
    {"nou (94 5C)", "\x94\x5c\x97\xcd", "\xe8\x83\xbd\xe5\x8a\x9b"},
    {"circled one", "\x87\x40.txt", "\xe2\x91\xa0.txt"},
    {"taka (FB FC)", "\xfb\xfc\x8b\xb4", "\xe9\xab\x99\xe6\xa9\x8b"},
    {"wave dash",
     "a\x81\x60"
     "b",
     "a\xef\xbd\x9e"
     "b"},
    {"half-width kana", "\xb1\xb2\xb3.txt", "\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3.txt"},
    {"folder separator after decoding", "\x93\xfa\x96\x7b\\\x95\x5c.txt",
     "\xe6\x97\xa5\xe6\x9c\xac/\xe8\xa1\xa8.txt"},
};

TEST(NameDecoder, Cp932NamesDecodeWithBackslashBytesKept) {
    for (const NameCase &c : kCp932Names) {
        SCOPED_TRACE(c.what);
        NameDecoder decoder;
        // The ASCII companion reads the same in UTF-8 and CP932, so the decision rests on c.raw
        // alone.
        decoder.decideFrom({c.raw, "plain.txt"});
        EXPECT_EQ(decoder.charset(), NameCharset::Cp932);
        // Separators can be converted only after decoding: in 93 FA 96 7B 5C 95 5C the first 5C
        // stands alone and becomes "/", while the second is the trail byte of 95 and has to stay
        // part of the character.
        EXPECT_EQ(decoder.decode(c.raw), c.expected);
    }
}

TEST(NameDecoder, CharsetIsDecidedOncePerArchive) {
    const std::string utf8Name = "\xe8\xa1\xa8.txt"; // 表.txt in UTF-8
    const std::string cp932Name = "\x95\x5c.txt";    // 表.txt in CP932
    const std::string ambiguous = "\xc3\xa9";        // ﾃｩ in CP932, é in UTF-8
    struct Case {
        std::vector<std::string> names;
        NameCharset expected;
    } cases[] = {
        {{"a.txt", "dir/b.txt"}, NameCharset::Utf8},
        {{utf8Name, "a.txt"}, NameCharset::Utf8},
        {{cp932Name, "a.txt"}, NameCharset::Cp932},
        {{ambiguous, cp932Name}, NameCharset::Cp932}, // one invalid name decides for all
        {{ambiguous}, NameCharset::Utf8},
    };
    for (const Case &c : cases) {
        NameDecoder decoder;
        decoder.decideFrom(c.names);
        EXPECT_EQ(decoder.charset(), c.expected);
    }
    NameDecoder mixed;
    mixed.decideFrom({ambiguous, cp932Name});
    // Alone, C3 A9 is taken as UTF-8. Here 95 cannot start a UTF-8 sequence, so the set becomes
    // CP932 and the same two bytes give two half-width kana of three UTF-8 bytes each.
    EXPECT_EQ(mixed.decode(ambiguous), "\xef\xbe\x83\xef\xbd\xa9"); // ﾃｩ
}

TEST(NameDecoder, Utf8FlagWinsAndStreamingDecidesOnFirstName) {
    NameDecoder decoder(NameCharset::Cp932);
    // The flag overrules the decoder's own CP932: E8 A1 A8 is read as one UTF-8 character, and the
    // backslash after it is a real separator.
    EXPECT_EQ(decoder.decodeUtf8Flagged("\xe8\xa1\xa8\\x.txt"), "\xe8\xa1\xa8/x.txt");

    NameDecoder streaming;
    // An ASCII name must not settle the charset; if it fixed UTF-8 here, the CP932 name that
    // follows would come too late.
    streaming.observe("ascii.txt");
    streaming.observe("\x95\x5c.txt");
    // Valid UTF-8, yet the charset settled by the name before it is expected to hold.
    streaming.observe("\xe8\xa1\xa8.txt");
    EXPECT_EQ(streaming.charset(), NameCharset::Cp932);
    // A later name that is not CP932-decodable as a whole still gives a name.
    EXPECT_EQ(streaming.decode("\xff\xfe"), "%FF%FE");
}

// The archive-wide choice: which rule decides is in the comment of each row.
TEST(NameDetection, ChoosesTheCharsetOfTheWholeSet) {
    const std::string eucNihongo = "\xc6\xfc\xcb\xdc\xb8\xec.txt"; // 日本語 in EUC-JP (not CP932)
    const std::string eucTesuto = "\xa5\xc6\xa5\xb9\xa5\xc8.txt"; // テスト in EUC-JP (CP932: ･ﾆ･ｹ･ﾈ)
    const std::string eucShashin = "\xbc\xcc\xbf\xbf.txt";        // 写真 in EUC-JP (CP932: ｼﾌｿｿ)
    const std::string eucKanaSs2 = "\x8e\xc3\x8e\xbd\x8e\xc4\xbb\xf1\xce\xc1"; // ﾃｽﾄ資料 (SS2)
    const std::string sjisTesu = "\xc3\xbd\xc3\xbd.txt";     // ﾃｽﾃｽ: also "ýý" and EUC-JP
    // B6 is a UTF-8 continuation byte and cannot start a name, so only the two Japanese readings
    // compete.
    const std::string sjisKatakana = "\xb6\xc0\xb6\xc5.txt"; // ｶﾀｶﾅ: also EUC-JP
    const std::string sjisHyou = "\x95\x5c.txt";             // 表: CP932 only
    const std::string utf8Data = "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf"; // データ
    // Every byte is seven-bit, so only the ESC sequences tell this from a plain ASCII name. The
    // bytes 4B 5C are the second character, which makes that backslash no separator.
    const std::string jis = "\x1b$BF|K\\\x1b(B.txt";                     // 日本 in ISO-2022-JP
    struct Case {
        const char *rule;
        std::vector<std::string> names;
        // Decides between readings that are both possible: BC CC BF BF is EUC-JP from Unix but
        // CP932 from Windows. It does not rescue a reading that fails, so names only EUC-JP
        // decodes stay EUC-JP from Windows too.
        NameOrigin origin;
        NameCharset expected;
    } cases[] = {
        {"ASCII only", {"a.txt", "b/c.txt"}, NameOrigin::Unknown, NameCharset::Utf8},
        {"ESC sequences in seven-bit names", {"a.txt", jis}, NameOrigin::Unknown, NameCharset::Iso2022Jp},
        {"valid UTF-8 with kana", {utf8Data, sjisTesu}, NameOrigin::Unknown, NameCharset::Utf8},
        {"a lone accented letter reads as a word", {"\xc3\xa9"}, NameOrigin::Unknown, NameCharset::Utf8},
        {"an accent inside an ASCII word", {"caf\xc3\xa9.txt"}, NameOrigin::Unknown, NameCharset::Utf8},
        {"Greek word", {"\xce\xb1\xce\xb2\xce\xb3.txt"}, NameOrigin::Unknown, NameCharset::Utf8},
        {"UTF-8 that reads as no word: CP932 (tie with EUC-JP)",
         {sjisTesu},
         NameOrigin::Unknown,
         NameCharset::Cp932},
        {"only EUC-JP decodes", {eucNihongo}, NameOrigin::Unknown, NameCharset::EucJp},
        {"only EUC-JP decodes, whatever the host", {eucNihongo}, NameOrigin::Windows, NameCharset::EucJp},
        {"only CP932 decodes", {sjisHyou}, NameOrigin::Unknown, NameCharset::Cp932},
        {"ambiguous name, the other decides",
         {sjisKatakana, sjisHyou},
         NameOrigin::Unknown,
         NameCharset::Cp932},
        {"ambiguous names, EUC-JP kana score higher", {eucTesuto}, NameOrigin::Unknown, NameCharset::EucJp},
        {"ambiguous names from Windows stay CP932", {eucTesuto}, NameOrigin::Windows, NameCharset::Cp932},
        {"uchardet on several EUC-JP names",
         {eucTesuto, eucKanaSs2, "\xa4\xcf\xa4\xb8\xa4\xe1\xa4\xcb"},
         NameOrigin::Unknown,
         NameCharset::EucJp},
        {"EUC-JP half-width kana only (8E xx)",
         {"\x8e\xb6\x8e\xc0\x8e\xb6\x8e\xc5.txt"},
         NameOrigin::Unknown,
         NameCharset::EucJp},
        {"CP932 kanji of the 8E block (自社) stay CP932",
         {"\x8e\xa9\x8e\xd0.txt"},
         NameOrigin::Unknown,
         NameCharset::Cp932},
        {"neither decodes: fewer escapes",
         {sjisHyou, "\x95\x5c\xff"},
         NameOrigin::Unknown,
         NameCharset::Cp932},
        // From a Unix host a run of CP932 half-width kana is a weak reading,
        // EUC-JP level-1 kanji a strong one; from Windows CP932 stays.
        {"EUC-JP 写真 from Unix (CP932: ｼﾌｿｿ)", {eucShashin}, NameOrigin::Unix, NameCharset::EucJp},
        {"the same bytes from Windows", {eucShashin}, NameOrigin::Windows, NameCharset::Cp932},
        {"CP932 ﾃｽﾄ from Unix: EUC-JP cannot read it",
         {"\xc3\xbd\xc4.txt"},
         NameOrigin::Unix,
         NameCharset::Cp932},
        {"EUC-JP half-width kana (8E xx) from Unix", {eucKanaSs2}, NameOrigin::Unix, NameCharset::EucJp},
        // A lone Latin letter beside an ASCII word is weaker than a Japanese
        // reading; inside a word, or alone, it is UTF-8.
        {"EUC-JP 表 is UTF-8 ɽ.txt", {"\xc9\xbd.txt"}, NameOrigin::Unix, NameCharset::EucJp},
        {"CP932 ﾉｽ from Windows is UTF-8 ɽ.txt", {"\xc9\xbd.txt"}, NameOrigin::Windows, NameCharset::Cp932},
        {"the accent of café.txt stays UTF-8", {"caf\xc3\xa9.txt"}, NameOrigin::Unix, NameCharset::Utf8},
        // Latin-1 from a host that is not DOS or Windows, where no Japanese
        // reading reads as words: CP1252.
        {"café in Latin-1", {"caf\xe9.txt"}, NameOrigin::Unix, NameCharset::Cp1252},
        {"Ægir: CP932 reads a lone ﾆ", {"\xc6gir.txt"}, NameOrigin::Unix, NameCharset::Cp1252},
        {"cafés: CP932 reads a lone kanji of E9 73",
         {"caf\xe9s.txt"},
         NameOrigin::Unknown,
         NameCharset::Cp1252},
        {"größe: CP932 reads a user-defined character",
         {"gr\xf6\xdf"
          "e.txt"},
         NameOrigin::Unix,
         NameCharset::Cp1252},
        {"Latin-1 from Windows is not read as CP1252",
         {"caf\xe9.txt"},
         NameOrigin::Windows,
         NameCharset::Cp932},
        {"a Japanese name beside it keeps the Japanese reading",
         {"caf\xe9.txt", eucNihongo},
         NameOrigin::Unix,
         NameCharset::EucJp},
        {"a CP932 circled one is a word", {"\x87\x40.txt"}, NameOrigin::Unix, NameCharset::Cp932},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(chooseNameCharset(c.names, c.origin), c.expected);
    }
}

// Per name: the archive's charset first, then the other candidates, then
// escapes; the result is composed (NFC) with "/" separators.
TEST(NameDecoder, ReadsEachNameInTheBestCandidate) {
    struct Case {
        const char *what;
        // Tried first, not exclusively: E3 83 is cut-short UTF-8 but a complete CP932 character,
        // so a Utf8 row still gives text without escapes.
        NameCharset archive;
        std::string raw;
        // A literal "%" becomes "%25" only in a name that also holds an escape, wherever it
        // stands, so "50%" with FF gives "50%25%FF" while "50%" beside a decodable character
        // stays. Composition joins a base and its mark: E3 83 86 with E3 82 99 becomes one
        // character.
        std::string expected;
    } cases[] = {
        {"EUC-JP with SS2 and SS3", NameCharset::EucJp, "\x8e\xb6\x8f\xb0\xa1\xa4\xce", "ｶ丂の"},
        {"UTF-8 kana in a CP932 archive", NameCharset::Cp932, "\xe6\x97\xa5\xe6\x9c\xac.txt", "日本.txt"},
        {"CP932 name in an EUC-JP archive", NameCharset::EucJp, "\x95\x5c", "表"},
        {"decomposed UTF-8", NameCharset::Utf8, "\xe3\x83\x86\xe3\x82\x99\xe3\x83\xbc\xe3\x82\xbf", "データ"},
        {"ISO-2022-JP, 0x5C inside 本", NameCharset::Cp932, "\x1b$BF|K\\\x1b(B\\a", "日本/a"},
        {"broken UTF-8 read by the next candidate", NameCharset::Utf8, "\xe3\x83", "繝"},
        {"undecodable byte", NameCharset::Cp932, "\x95\x5c\xff.txt", "表%FF.txt"},
        {"literal percent beside an escape", NameCharset::Cp932, "50%\xff", "50%25%FF"},
        {"literal percent after an escape", NameCharset::Cp932,
         "\xff"
         "50%",
         "%FF50%25"},
        {"literal percent after an escape in a UTF-8 archive", NameCharset::Utf8,
         "\xff"
         "50%",
         "%FF50%25"},
        {"decomposed Latin", NameCharset::Utf8, "Cafe\xcc\x81.txt", "Caf\xc3\xa9.txt"},
        {"decomposed Latin in a CP932 archive", NameCharset::Cp932, "Cafe\xcc\x81", "Caf\xc3\xa9"},
        {"literal percent alone stays", NameCharset::Cp932, "50%\x95\x5c", "50%表"},
        {"NEC row 13 in EUC-JP", NameCharset::EucJp, "\xad\xa1", "①"},
        {"C1 bytes are no EUC-JP", NameCharset::EucJp, "\x87", "%87"},
        {"cut-short UTF-8 that no candidate decodes", NameCharset::Utf8, "a\xe3", "a%E3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The charset is given outright and no decideFrom follows, so it holds even where the raw
        // name alone would suggest another, as with the UTF-8 name in a Cp932 row.
        NameDecoder decoder(c.archive, false);
        EXPECT_EQ(decoder.decode(c.raw), c.expected);
    }
}

TEST(NameDecoder, NamesTheChosenCharsetOnlyWhenUnusual) {
    for (NameCharset charset :
         {NameCharset::Utf8, NameCharset::Cp932, NameCharset::EucJp, NameCharset::Iso2022Jp}) {
        // New for each charset, since a line left by one would be found again for the next.
        Outcome outcome;
        NameDecoder(charset).report(outcome);
        const bool named = outcome.report().find("names read as") != std::string::npos;
        // Comparing two booleans checks both directions: the line has to appear for the two
        // unusual charsets and stay away for the other two.
        EXPECT_EQ(named, charset == NameCharset::EucJp || charset == NameCharset::Iso2022Jp);
    }
    Outcome outcome;
    NameDecoder(NameCharset::EucJp).report(outcome);
    // The whole text is compared to fix the order, summary first, and to show that the charset is
    // named even when nothing was extracted.
    EXPECT_EQ(outcome.report(), "done: 0 extracted, 0 skipped\nnames read as EUC-JP\n");
}

TEST(NameDecoder, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8("abc"));
    EXPECT_TRUE(isValidUtf8("\xe2\x91\xa0"));
    // Four bytes, U+1F600: characters above U+FFFF have to pass.
    EXPECT_TRUE(isValidUtf8("\xf0\x9f\x98\x80"));
    // 95 is a continuation byte without a lead; this refusal is what leaves such names to the
    // other charsets.
    EXPECT_FALSE(isValidUtf8("\x95\x5c"));
    // C0 AF carries the value 2F in two bytes. Accepting it would give "/" a second spelling that
    // a search for the byte 2F misses.
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));     // overlong "/"
    // The bits give U+D800, the first of the range reserved for UTF-16 pairs and no character by
    // itself.
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80")); // surrogate
    // E8 announces three bytes and only two are there, so the length has to be checked before the
    // last one is read.
    EXPECT_FALSE(isValidUtf8("\xe8\xa1"));     // cut short
}

} // namespace
