// The names that each family writes for archives made with other tools on
// Japanese Unix systems, Macs and Windows (tests/data/names/make_names.py):
// composed UTF-8 names whatever the archive held, and the output area naming
// the charset when it is neither UTF-8 nor CP932.
#include "tests/archivers_core/library_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace testutil;

namespace {

const fs::path kData = PELIMOOR_TESTDATA "/names";

struct Family {
    const char *library;
    const char *extract;
    const char *options;
};
const Family kLzh{"libunlha32.so", "Unlha", "x -+"};
const Family kZip{"libunzip32.so", "UnZip", "-x"};
const Family kTar{"libtar32.so", "Tar", "-xfo"};
const Family kArj{"libunarj32j.so", "Unarj", "x -+"};
const Family kCab{"libcab32.so", "Cab", "-x -n"};

CallResult extract(const Family &family, const std::string &fixture, const fs::path &dest) {
    static std::map<std::string, std::unique_ptr<Library>> loaded;
    std::unique_ptr<Library> &library = loaded[family.library];
    if (!library)
        library = std::make_unique<Library>(family.library);
    return callExtract(library->get<ArchiverExtractFn>(family.extract),
                       standardCommand(family.options, kData / fixture, dest));
}

std::set<std::string> pathsOf(const Tree &tree) {
    std::set<std::string> paths;
    for (const auto &[path, value] : tree)
        paths.insert(path);
    return paths;
}

const std::set<std::string> kEucJpFiles = {"日本語のファイル.txt", "ﾃｽﾄ資料.txt", "丂の字.txt"};
const std::set<std::string> kEucJpTree = {"日本語のファイル.txt", "ﾃｽﾄ資料.txt", "丂の字.txt", "フォルダ/",
                                          "フォルダ/データ.csv"};

std::set<std::string> asciiAnd(const std::string &name) {
    std::set<std::string> paths{name};
    for (int i = 0; i < 20; ++i) {
        char ascii[16];
        std::snprintf(ascii, sizeof ascii, "file%02d.txt", i);
        paths.insert(ascii);
    }
    return paths;
}

struct NameCase {
    const Family *family;
    const char *fixture;
    std::set<std::string> paths; // every path written, folders with a trailing "/"
    const char *charsetLine;     // the output area's names line, or nullptr for none
};

TEST(FamilyNames, EveryFamilyWritesComposedJapaneseNames) {
    const char *euc = "names read as EUC-JP";
    const NameCase cases[] = {
        // EUC-JP: kanji, kana, SS2 half-width kana, SS3 JIS X 0212, a folder.
        {&kLzh, "euc_jp.lzh", kEucJpTree, euc},
        {&kZip, "euc_jp.zip", kEucJpTree, euc},
        {&kTar, "euc_jp_ustar.tar", kEucJpTree, euc},
        {&kTar, "euc_jp_gnu.tar", kEucJpTree, euc},
        {&kArj, "euc_jp.arj", kEucJpFiles, euc},
        {&kCab, "euc_jp.cab", kEucJpFiles, euc},
        // Twenty ASCII names and one EUC-JP name.
        {&kTar, "euc_jp_one_name.tar", asciiAnd("説明書.txt"), euc},
        {&kLzh, "euc_jp_one_name.lzh", asciiAnd("説明書.txt"), euc},
        // CP932 half-width kana that are also valid UTF-8 ("ýý") and EUC-JP:
        // CP932 from MS-DOS hosts; a tar is a Unix host's, where half-width
        // kana are a weak reading and EUC-JP level-1 kanji (箪箪) a strong one.
        {&kZip, "cp932_tesu.zip", {"ﾃｽﾃｽ.txt"}, nullptr},
        {&kTar, "cp932_tesu.tar", {"箪箪.txt"}, euc},
        {&kLzh, "cp932_tesu.lzh", {"ﾃｽﾃｽ.txt"}, nullptr},
        // A short name valid in CP932 and EUC-JP: the other name decides.
        {&kZip, "cp932_ambiguous.zip", {"ｶﾀｶﾅ.txt", "表.txt"}, nullptr},
        {&kLzh, "cp932_ambiguous.lzh", {"ｶﾀｶﾅ.txt", "表.txt"}, nullptr},
        {&kTar, "cp932_ambiguous.tar", {"ｶﾀｶﾅ.txt", "表.txt"}, nullptr},
        // Decomposed names from a Mac, without and with the UTF-8 flag.
        {&kZip, "nfd_unflagged.zip", {"データ.txt", "パンフレット/", "パンフレット/ガイド.pdf"}, nullptr},
        {&kZip, "nfd_flagged.zip", {"データ.txt", "パンフレット/", "パンフレット/ガイド.pdf"}, nullptr},
        // UTF-8 and CP932 names side by side without the flag.
        {&kZip, "mixed_utf8_cp932.zip", {"readme.txt", "日本語.txt", "表示.txt"}, nullptr},
        // ISO-2022-JP, with 本 (4B 5C) and half-width kana (ESC ( I).
        {&kLzh, "iso2022jp.lzh", {"日本.txt", "ﾃｽﾄ.txt"}, "names read as ISO-2022-JP"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const fs::path dest = scratch.path() / "out";
        const CallResult r = extract(*c.family, c.fixture, dest);
        EXPECT_EQ(r.code, 0) << r.output;
        const Tree got = actualTree(dest);
        EXPECT_EQ(pathsOf(got), c.paths) << describe(got);
        if (c.charsetLine)
            EXPECT_NE(r.output.find(std::string(c.charsetLine) + "\n"), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.output.find("names read as"), std::string::npos) << r.output;
    }
}

// Bytes that no candidate decodes stay visible and reversible as %XX; the
// rest of the name is decoded.
TEST(FamilyNames, UndecodableBytesAreEscaped) {
    ScratchDir scratch;
    const CallResult r = extract(kZip, "undecodable.zip", scratch.path() / "out");
    EXPECT_EQ(r.code, 0) << r.output;
    const Tree got = actualTree(scratch.path() / "out");
    EXPECT_EQ(pathsOf(got), (std::set<std::string>{"資料%FF.txt", "100%25%FF.txt", "表.txt"}))
        << describe(got);
}

// A name stored composed and decomposed is one file, exactly as the same
// name stored twice.
TEST(FamilyNames, NamesThatDifferInNormalisationMeetInOneFile) {
    ScratchDir pairDir, sameDir;
    const CallResult pair = extract(kZip, "nfc_nfd_pair.zip", pairDir.path() / "out");
    const CallResult same = extract(kZip, "same_name_pair.zip", sameDir.path() / "out");
    EXPECT_EQ(pair.code, same.code) << pair.output << same.output;
    EXPECT_EQ(actualTree(pairDir.path() / "out"), actualTree(sameDir.path() / "out"));
    EXPECT_EQ(pathsOf(actualTree(pairDir.path() / "out")), std::set<std::string>{"データ.txt"});
}

// "\" is a character of a name from Unix (a tar, a ZIP made on Unix, an LZH
// header with the UNIX OS byte) and a separator in names from MS-DOS.
TEST(FamilyNames, ABackslashSeparatesOnlyInNamesFromDos) {
    const NameCase cases[] = {
        {&kTar, "backslash_unix.tar", {"back\\slash.txt"}, nullptr},
        {&kZip, "backslash_unix.zip", {"back\\slash.txt"}, nullptr},
        {&kLzh, "backslash_unix.lzh", {"back\\slash.txt"}, nullptr},
        {&kZip, "backslash_dos.zip", {"back/", "back/slash.txt"}, nullptr},
        {&kLzh, "backslash_dos.lzh", {"back/", "back/slash.txt"}, nullptr},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchDir scratch;
        const CallResult r = extract(*c.family, c.fixture, scratch.path() / "out");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(pathsOf(actualTree(scratch.path() / "out")), c.paths)
            << describe(actualTree(scratch.path() / "out"));
    }
}

// One-name archives as the tools of Unix and Windows systems write them
// (one_name/make_one_name.py): EUC-JP from Unix in tar, ZIP and LZH, CP932
// from DOS and Windows tools and in tar, Latin-1 and UTF-8 from Unix. Every
// file comes out under the name its system gave it.
TEST(FamilyNames, OneNameArchivesComeOutAsTheirSystemNamedThem) {
    std::ifstream manifest(kData / "one_name/MANIFEST.tsv");
    ASSERT_TRUE(manifest.is_open());
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        const size_t tab = line.find('\t'), tab2 = line.find('\t', tab + 1);
        const std::string fixture = line.substr(0, tab), files = line.substr(tab + 1, tab2 - tab - 1);
        SCOPED_TRACE(fixture + ": " + line.substr(tab2 + 1));
        const std::string extension = fixture.substr(fixture.rfind('.'));
        const Family &family = extension == ".tar" ? kTar : extension == ".zip" ? kZip : kLzh;
        std::set<std::string> expected;
        for (size_t at = 0; at <= files.size();) {
            const size_t bar = std::min(files.find('|', at), files.size());
            expected.insert(files.substr(at, bar - at));
            at = bar + 1;
        }
        ScratchDir scratch;
        const fs::path dest = scratch.path() / "out";
        const CallResult r = extract(family, "one_name/" + fixture, dest);
        EXPECT_EQ(r.code, 0) << r.output;
        std::set<std::string> got;
        for (const std::string &path : pathsOf(actualTree(dest)))
            if (path.back() != '/')
                got.insert(path);
        EXPECT_EQ(got, expected) << describe(actualTree(dest));
    }
}

} // namespace
