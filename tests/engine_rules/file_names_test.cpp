// The lossless form of file names and the rule by which names are shown.
#include "engine/names/file_names.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

// Raw byte names go through Path_Decode into a QString, and the tests check both that Path_Encode
// gives back the same bytes and that Path_Shown and Path_Decoded give readable text. The tables
// mix UTF-8, CP932, EUC-JP and bytes that fit none of them. The last test takes such bytes from an
// argument array and from the process's current folder, where a plain conversion to QString could
// lose them.
struct RoundTrip {
    const char *name;
    QByteArray bytes;
};

TEST(FileNames, EveryByteStringComesBackAsItWas) {
    const RoundTrip cases[] = {
        {"empty", ""},
        {"ASCII", "/in/data.lzh"},
        {"UTF-8 kana", "/in/\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.lzh"},
        {"CP932 kana", "/in/\x83\x65\x83\x58\x83\x67.lzh"},
        {"CP932 with 0x5C as a second byte", "\x95\x5c\x8e\xa6.zip"},
        {"EUC-JP", "\xc5\xec\xb5\xfe.tgz"},
        {"a lone lead byte at the end", "abc\xc3"},
        {"a UTF-8 surrogate (not UTF-8)", "\xed\xa0\x80"},
        {"overlong slash", "\xc0\xaf"},
        {"bytes that are never UTF-8", "\xfe\xff\x80"},
        {"four-byte UTF-8", "\xf0\x9f\x93\xa6.cab"},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        const QString held = Path_Decode(c.bytes);
        EXPECT_EQ(Path_Encode(held), c.bytes);
        // fromUtf8 puts U+FFFD in place of a bad byte, so the way back differs: "\xff" returns as
        // EF BF BD. Equality therefore marks valid UTF-8, and the raw-byte flag must be its exact
        // opposite.
        const bool utf8 = QString::fromUtf8(c.bytes).toUtf8() == c.bytes;
        EXPECT_EQ(Path_HasRawBytes(held), !utf8);
        if (utf8)
            EXPECT_EQ(held, QString::fromUtf8(c.bytes));
    }
}

TEST(FileNames, TwoDifferentByteStringsNeverMeetInOneForm) {
    // "\xed\xb2\x83" is U+DC83 written as UTF-8 (invalid): it must not read
    // as the raw byte 0x83.
    EXPECT_NE(Path_Decode("\x83"), Path_Decode("\xed\xb2\x83"));
    // EF BF BD is U+FFFD itself, the character a lossy decoder would also give for the lone byte
    // 0x83.
    EXPECT_NE(Path_Decode("\x83"), Path_Decode("\xef\xbf\xbd"));
}

struct Shown {
    const char *name;
    QByteArray bytes;
    // Control characters and line separators become %XX for each UTF-8 byte, as U+0085 becomes
    // %C2%85. A literal % turns into %25 only when something else in the name is escaped, so "50%
    // テスト" stays as it is.
    QString shown;   // Path_Shown
    // Line breaks and controls stay here, but bytes that no encoding accepts are still escaped, as
    // in %FF50%25.
    QString decoded; // Path_Decoded
};

TEST(FileNames, NamesAreShownDecodedAndNoCharacterBreaksALine) {
    // In the 0xFF row the literal is split because a hex escape takes in all hex digits after it,
    // and "\xff50" would be read as one number.
    const Shown cases[] = {
        {"CP932", "/in/\x83\x65\x83\x58\x83\x67.lzh", u"/in/テスト.lzh"_qs, u"/in/テスト.lzh"_qs},
        {"CP932 with 0x5C", "/in/\x95\x5c\x8e\xa6.zip", u"/in/表示.zip"_qs, u"/in/表示.zip"_qs},
        {"EUC-JP where CP932 fails", "/in/\xc5\xec\xb5\xfe.tgz", u"/in/東京.tgz"_qs, u"/in/東京.tgz"_qs},
        {"each component on its own", "/\xe3\x83\x86/\x83\x65.lzh", u"/テ/テ.lzh"_qs, u"/テ/テ.lzh"_qs},
        {"neither: escaped, a literal % as well",
         "/in/\xff"
         "50%.lzh",
         u"/in/%FF50%25.lzh"_qs, u"/in/%FF50%25.lzh"_qs},
        {"UTF-8 stays", "/in/50% テスト.lzh", u"/in/50% テスト.lzh"_qs, u"/in/50% テスト.lzh"_qs},
        {"a newline", "/in/a\nb.lzh", u"/in/a%0Ab.lzh"_qs, u"/in/a\nb.lzh"_qs},
        {"a carriage return and a %", "/in/50%\r.lzh", u"/in/50%25%0D.lzh"_qs, u"/in/50%\r.lzh"_qs},
        {"escape and tab", "/in/\x1b[2J\t.zip", u"/in/%1B[2J%09.zip"_qs, u"/in/\x1b[2J\t.zip"_qs},
        {"C1 control", "/in/a\xc2\x85.zip", u"/in/a%C2%85.zip"_qs, QString::fromUtf8("/in/a\xc2\x85.zip")},
        {"line separator", "/in/a\xe2\x80\xa8.zip", u"/in/a%E2%80%A8.zip"_qs,
         QString::fromUtf8("/in/a\xe2\x80\xa8.zip")},
        {"four-byte UTF-8 stays (its low surrogate is no raw byte)", "/in/\xf0\x9f\x93\xa6.cab",
         u"/in/📦.cab"_qs, u"/in/📦.cab"_qs},
        {"CP932 and a newline", "/in/\x83\x65\n.lzh", u"/in/テ%0A.lzh"_qs, u"/in/テ\n.lzh"_qs},
    };
    for (const Shown &c : cases) {
        SCOPED_TRACE(c.name);
        const QString held = Path_Decode(c.bytes);
        EXPECT_EQ(Path_Shown(held), c.shown);
        EXPECT_EQ(Path_Decoded(held), c.decoded);
    }
}

TEST(FileNames, ArgumentsAndTheCurrentFolderKeepTheirBytes) {
    char prog[] = "pelimoor-batch";
    char raw[] = "/in/\x83\x65\x83\x58\x83\x67.lzh";
    char plain[] = "--out";
    char *argv[] = {prog, plain, raw, nullptr};
    const QStringList args = Path_Arguments(3, argv);
    // The program name is left out, so three entries give two; the assertion also guards the
    // indexing below.
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], u"--out"_qs);
    EXPECT_EQ(Path_Encode(args[1]), QByteArray(raw));

    // mkdtemp writes the chosen name over the six X, so this must be a writable array.
    char folder[] = "/tmp/pelimoor-names-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const QByteArray inside = QByteArray(folder) + "/\x83\x65\x83\x58\x83\x67";
    ASSERT_EQ(::mkdir(inside.constData(), 0700), 0);
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(inside.constData()), 0);
    const QString current = Path_CurrentFolder();
    // The current folder belongs to the whole process, so it is put back before the checks and the
    // later tests.
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(Path_Encode(current), inside);
    EXPECT_TRUE(Path_IsFolder(current));
    EXPECT_FALSE(Path_IsFile(current));
    ::rmdir(inside.constData());
    ::rmdir(folder);
}

} // namespace
} // namespace pelimoor::testing
