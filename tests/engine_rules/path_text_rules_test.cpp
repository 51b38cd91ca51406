// The pure text rules, in Windows syntax and their POSIX counterparts.
#include "engine/path_rules.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pelimoor;

namespace {

// Rules that cut, shorten or upper-case path strings are checked against tables of input and
// expected output. expectTable calls the rule on every row, and small lambdas bind the Windows or
// the POSIX syntax where a rule takes one. No test here creates a file, so the paths need not
// exist. Many rows come in pairs, one for each syntax, and some use the other syntax's separator
// to show that it counts as an ordinary character.
struct Case {
    QString input;
    QString expected;
};

// These are references, not copies, because the last test compares addresses with
// PathSyntax::native().
const PathSyntax &win = PathSyntax::windows();
const PathSyntax &posix = PathSyntax::posix();

// The rule's type is a template parameter, so a plain function such as Path_UpperCase and a lambda
// both fit.
template <typename Rule> void expectTable(const std::vector<Case> &table, Rule rule) {
    for (const Case &c : table) {
        // Names the input in the failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(rule(c.input).toStdString(), c.expected.toStdString());
    }
}

} // namespace

TEST(PathUpperCase, KeepsFullWidthGreekCyrillicSmallLetters) {
    // Three runs of small letters stay as they are: ａ to ｚ, α to ω and а to я. Their neighbours do
    // change: ϊ (U+03CA) comes right after ω (U+03C9), and ѐ (U+0450) right after я (U+044F).
    // Accented Latin letters such as é are raised as well.
    expectTable(
        {
            {u"c:\\ａｂｃ\\αβ\\абв\\data.lzh"_qs, u"C:\\ａｂｃ\\αβ\\абв\\DATA.LZH"_qs},
            {u"/ａｂｃ/αβ/абв/data.lzh"_qs, u"/ａｂｃ/αβ/абв/DATA.LZH"_qs},
            {u"abcdefghijklmnopqrstuvwxyz"_qs, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs},
            {u""_qs, u""_qs},
            // The kept ranges end exactly at their bounds.
            {u"ａｚαως"_qs, u"ａｚαως"_qs},
            {u"аяё"_qs, u"аяЁ"_qs},                 // ё (U+0451) lies after я
            {u"\u0450ϊ"_qs, u"\u0400Ϊ"_qs},         // just outside the Cyrillic and Greek ranges
            {u"ÿéß"_qs, u"ŸÉß"_qs},                 // one-to-one: ß has no single upper-case letter
            {u"Ａ１データ"_qs, u"Ａ１データ"_qs},   // nothing to change
            {u"\U00010428x"_qs, u"\U00010400X"_qs}, // a letter outside the BMP
        },
        Path_UpperCase);
}

TEST(PathUpperCase, KeepsTheLength) {
    // A full Unicode upper-casing would lengthen these: ß becomes SS, the ligature ﬁ becomes FI,
    // and U+0390 becomes three characters. The size counts UTF-16 units, so U+10428 counts as two
    // before and after. The last text holds half a surrogate pair, which must pass through without
    // being dropped.
    for (const QString text : {u"straße ﬁle ŉ"_qs, u"\U00010428\u0390"_qs, u"\xD800lone"_qs})
        EXPECT_EQ(Path_UpperCase(text).size(), text.size());
}

TEST(PathAbbreviate, WindowsSyntax) {
    // The root with the first component and the last two parts stay, and whatever lies between
    // becomes one "...". "C:\a\b\c.lzh" has nothing between a and b, so it is unchanged. After a
    // trailing backslash the last part is empty but still counts, so "C:\a\b\c\" loses only b. The
    // result may be longer than the input, as one letter can give way to three dots.
    expectTable(
        {
            {u"C:\\a\\b\\c\\d\\e.lzh"_qs, u"C:\\a\\...\\d\\e.lzh"_qs},
            {u"C:\\a\\b\\c.lzh"_qs, u"C:\\a\\b\\c.lzh"_qs},
            {u"C:\\a\\b\\c\\"_qs, u"C:\\a\\...\\c\\"_qs},
            {u"C:\\a\\b\\c\\d"_qs, u"C:\\a\\...\\c\\d"_qs},
            {u""_qs, u""_qs},
            {u"C:\\"_qs, u"C:\\"_qs},
            {u"C:\\長い名前\\b\\c\\d\\書庫.lzh"_qs, u"C:\\長い名前\\...\\d\\書庫.lzh"_qs},
            {u"C:/a/b/c/d/e.lzh"_qs, u"C:/a/b/c/d/e.lzh"_qs}, // "/" is no separator here
        },
        [](const QString &p) { return Path_Abbreviate(p, win); });
}

TEST(PathAbbreviate, PosixSyntax) {
    // The same cuts with "/" as the root: in "/home/u/in/x/y/z.lzh" the parts u, in and x go.
    expectTable(
        {
            {u"/a/b/c/d/e.lzh"_qs, u"/a/.../d/e.lzh"_qs},
            {u"/a/b/c.lzh"_qs, u"/a/b/c.lzh"_qs},
            {u"/a/b/c/"_qs, u"/a/.../c/"_qs},
            {u"/a/b/c/d"_qs, u"/a/.../c/d"_qs},
            {u""_qs, u""_qs},
            {u"/"_qs, u"/"_qs},
            {u"/home/u/in/x/y/z.lzh"_qs, u"/home/.../y/z.lzh"_qs},
            {u"\\a\\b\\c\\d\\e"_qs, u"\\a\\b\\c\\d\\e"_qs}, // "\" is an ordinary character here
        },
        [](const QString &p) { return Path_Abbreviate(p, posix); });
}

// With 400 folders and a file, d1 to d398 give way to a single "...", not one for each.
TEST(PathAbbreviate, ManyComponents) {
    QString path = u"/"_qs;
    for (int i = 0; i < 400; ++i)
        path += u"d"_qs + QString::number(i) + u"/"_qs;
    path += u"f.lzh"_qs;
    EXPECT_EQ(Path_Abbreviate(path, posix), u"/d0/.../d399/f.lzh"_qs);
}

TEST(ExtGet, WindowsSyntax) {
    // Only the text after the last separator is searched, so the dot in "in.d" doesn't count. A
    // known pair such as .tar.gz is taken whole only if its last dot is at position 6 or later,
    // counted from 1 over the entire path. In ".tar.gz" that dot is at 5 and only ".gz" is
    // returned; one backslash in front moves it to 6 and gives ".tar.gz". Of the numbered parts
    // only .7z.001 is a pair; .7z.002 gives ".002".
    expectTable(
        {
            {u"C:\\in\\x.tar.gz"_qs, u".tar.gz"_qs},
            {u"C:\\in\\x.gz"_qs, u".gz"_qs},
            {u"C:\\in.d\\file"_qs, u""_qs},
            {u"C:\\in\\file."_qs, u"."_qs},
            {u"C:\\IN\\X.TAR.Z"_qs, u".TAR.Z"_qs},
            {u"C:\\IN\\X.TAZ"_qs, u".TAZ"_qs},
            {u"C:\\IN\\X.Z"_qs, u".Z"_qs},
            {u"C:\\IN\\.TAR.GZ"_qs, u".TAR.GZ"_qs},  // last dot at position 11 of the path
            {u"C:\\in\\x.TaR.gZ"_qs, u".TaR.gZ"_qs}, // the input's case is kept
            {u"C:\\in\\xtar.gz"_qs, u".gz"_qs},
            {u"C:\\in\\x.tar"_qs, u".tar"_qs},
            {u"x.tar.gz"_qs, u".tar.gz"_qs}, // dot at position 6
            {u".tar.gz"_qs, u".gz"_qs},      // dot at position 5
            {u"\\.tar.gz"_qs, u".tar.gz"_qs},
            {u"C:\\in\\README"_qs, u""_qs},
            {u"C:\\in\\"_qs, u""_qs},
            {u""_qs, u""_qs},
            {u"C:\\in/x.d/file"_qs, u".d/file"_qs},
            // The double extensions of the newer forms, also taken whole.
            {u"C:\\in\\x.tar.bz2"_qs, u".tar.bz2"_qs},
            {u"C:\\in\\x.TAR.XZ"_qs, u".TAR.XZ"_qs},
            {u"C:\\in\\x.tar.zst"_qs, u".tar.zst"_qs},
            {u"C:\\in\\x.7z.001"_qs, u".7z.001"_qs},
            {u"C:\\in\\x.7z.002"_qs, u".002"_qs},
            {u"C:\\in\\x.tbz2"_qs, u".tbz2"_qs},
            {u"C:\\in\\x.part1.rar"_qs, u".rar"_qs},
            {u"C:\\in\\xtar.xz"_qs, u".xz"_qs},
            {u".7z.001"_qs, u".001"_qs},
        },
        [](const QString &p) { return Ext_Get(p, win); });
}

TEST(ExtGet, PosixSyntax) {
    // The leading "/" counts as a position as well, so "/.tar.gz" just reaches 6. A backslash
    // doesn't end the file name, so "/in\x.d\file" has the extension ".d\file".
    expectTable(
        {
            {u"/in/x.tar.gz"_qs, u".tar.gz"_qs},
            {u"/in/x.gz"_qs, u".gz"_qs},
            {u"/in.d/file"_qs, u""_qs},
            {u"/in/file."_qs, u"."_qs},
            {u"/IN/X.TAR.Z"_qs, u".TAR.Z"_qs},
            {u"/IN/X.TAZ"_qs, u".TAZ"_qs},
            {u"/IN/X.Z"_qs, u".Z"_qs},
            {u"/IN/.TAR.GZ"_qs, u".TAR.GZ"_qs},
            {u"/.tar.gz"_qs, u".tar.gz"_qs}, // dot at position 6
            {u"/.tar.z"_qs, u".tar.z"_qs},
            {u".tar.gz"_qs, u".gz"_qs},
            {u"/in/"_qs, u""_qs},
            {u""_qs, u""_qs},
            {u"/in\\x.d\\file"_qs, u".d\\file"_qs},
        },
        [](const QString &p) { return Ext_Get(p, posix); });
}

TEST(BaseNameGet, WindowsSyntax) {
    // A double extension goes as a whole only when a name stands before it: "a.tar.gz" gives "a",
    // but ".tar.gz" gives ".tar". Ext_Get returns ".tar.gz" for that same path, so base name and
    // extension don't always join up to the file name. Without a separator the result is empty,
    // even for "data.lzh".
    expectTable(
        {
            {u"C:\\in\\abc.tar.gz"_qs, u"abc"_qs},
            {u"C:\\in\\a.tar.gz"_qs, u"a"_qs},
            {u"C:\\in\\.tar.gz"_qs, u".tar"_qs},
            {u"C:\\in\\data.lzh"_qs, u"data"_qs},
            {u"C:\\in\\.lzh"_qs, u""_qs},
            {u"C:\\in\\README"_qs, u"README"_qs},
            {u"data.lzh"_qs, u""_qs},
            {u"C:\\IN\\X.TAR.Z"_qs, u"X"_qs},
            {u"C:\\IN\\.TAR.GZ"_qs, u".TAR"_qs},
            {u"C:\\in\\a.b.c"_qs, u"a.b"_qs},
            {u"C:\\in\\file."_qs, u"file"_qs},
            {u"C:\\in\\"_qs, u""_qs},
            {u""_qs, u""_qs},
            {u"C:\\書庫\\ﾃﾞｰﾀ.Tar.Gz"_qs, u"ﾃﾞｰﾀ"_qs},
            {u"C:\\in\\a.tar.xz"_qs, u"a"_qs},
            {u"C:\\in\\a.Tar.Bz2"_qs, u"a"_qs},
            {u"C:\\in\\set.7z.001"_qs, u"set"_qs},
            {u"C:\\in\\set.part1.rar"_qs, u"set.part1"_qs},
            {u"C:\\in\\.7z.001"_qs, u".7z"_qs},
        },
        [](const QString &p) { return BaseName_Get(p, win); });
}

TEST(BaseNameGet, PosixSyntax) {
    // In "/data.lzh" the separator is the very first character and still counts as found, unlike
    // in "data.lzh", which has none.
    expectTable(
        {
            {u"/in/abc.tar.gz"_qs, u"abc"_qs},
            {u"/in/a.tar.gz"_qs, u"a"_qs},
            {u"/in/.tar.gz"_qs, u".tar"_qs},
            {u"/in/data.lzh"_qs, u"data"_qs},
            {u"/in/.lzh"_qs, u""_qs},
            {u"/in/README"_qs, u"README"_qs},
            {u"data.lzh"_qs, u""_qs},
            {u"/IN/X.TAR.Z"_qs, u"X"_qs},
            {u"/IN/.TAR.GZ"_qs, u".TAR"_qs},
            {u"/data.lzh"_qs, u"data"_qs},
            {u"/in/"_qs, u""_qs},
            {u"/"_qs, u""_qs},
        },
        [](const QString &p) { return BaseName_Get(p, posix); });
}

TEST(FileNameGet, BothSyntaxes) {
    // The name is what follows the last separator; a path without one gives an empty result, not
    // the whole text.
    expectTable({{u"C:\\in\\data.lzh"_qs, u"data.lzh"_qs},
                 {u"C:\\in\\"_qs, u""_qs},
                 {u"C:\\"_qs, u""_qs},
                 {u"data.lzh"_qs, u""_qs},
                 {u""_qs, u""_qs},
                 {u"C:\\in/data.lzh"_qs, u"in/data.lzh"_qs}},
                [](const QString &p) { return FileName_Get(p, win); });
    expectTable({{u"/in/data.lzh"_qs, u"data.lzh"_qs},
                 {u"/data.lzh"_qs, u"data.lzh"_qs},
                 {u"/in/"_qs, u""_qs},
                 {u"/"_qs, u""_qs},
                 {u"data.lzh"_qs, u""_qs},
                 {u""_qs, u""_qs}},
                [](const QString &p) { return FileName_Get(p, posix); });
}

TEST(DigitCut, CutsBeforeTheFirstAsciiDigit) {
    // Text that starts with a digit stays whole, since cutting "123abc" at its first digit would
    // leave nothing. Otherwise the first digit decides and all after it goes: "x1y2" gives "x".
    expectTable(
        {
            {u"abc123"_qs, u"abc"_qs},
            {u"x1y2"_qs, u"x"_qs},
            {u"123abc"_qs, u"123abc"_qs},
            {u"file"_qs, u"file"_qs},
            {u""_qs, u""_qs},
            {u"data-2024"_qs, u"data-"_qs},
            {u"ｄａｔａ１２"_qs, u"ｄａｔａ１２"_qs}, // full-width digits are no digits
            {u"a\u0663b"_qs, u"a\u0663b"_qs},         // nor are other scripts' digits
            {u"書庫9"_qs, u"書庫"_qs},
        },
        Digit_Cut);
}

TEST(ParentGet, WindowsSyntax) {
    // The root keeps its backslash and is its own parent, so a loop that climbs with this rule
    // must stop when the result no longer changes. A trailing backslash is all that "C:\in\"
    // loses. A single leading backslash is no root in this syntax, so "\data.lzh" has an empty
    // parent.
    expectTable(
        {
            {u"C:\\in\\data.lzh"_qs, u"C:\\in"_qs},
            {u"C:\\data.lzh"_qs, u"C:\\"_qs},
            {u"C:\\"_qs, u"C:\\"_qs},
            {u"C:\\in\\"_qs, u"C:\\in"_qs},
            {u"data.lzh"_qs, u""_qs},
            {u""_qs, u""_qs},
            {u"\\data.lzh"_qs, u""_qs},
            {u"\\\\server\\share\\x.lzh"_qs, u"\\\\server\\share"_qs},
            {u"ab\\x"_qs, u"ab"_qs}, // two characters but no colon: no root
        },
        [](const QString &p) { return Parent_Get(p, win); });
}

TEST(ParentGet, PosixSyntax) {
    // A relative path loses its last component, and with no "/" at all the parent is empty, as for
    // the Windows path in the last row.
    expectTable(
        {
            {u"/in/data.lzh"_qs, u"/in"_qs},
            {u"/data.lzh"_qs, u"/"_qs},
            {u"/"_qs, u"/"_qs},
            {u"/in/"_qs, u"/in"_qs},
            {u"data.lzh"_qs, u""_qs},
            {u""_qs, u""_qs},
            {u"in/data.lzh"_qs, u"in"_qs},
            {u"C:\\in\\data.lzh"_qs, u""_qs},
        },
        [](const QString &p) { return Parent_Get(p, posix); });
}

TEST(PathSyntaxRoot, BothSyntaxes) {
    // The length counts the whole "C:\"; without the backslash, or for a share path, it is 0.
    EXPECT_EQ(win.rootLength(u"C:\\x"_qs), 3);
    EXPECT_EQ(win.rootLength(u"C:x"_qs), 0);
    EXPECT_EQ(win.rootLength(u"\\\\srv\\x"_qs), 0);
    // The path must be the root and nothing more, with the drive letter in either case.
    EXPECT_TRUE(win.isRoot(u"d:\\"_qs));
    EXPECT_FALSE(win.isRoot(u"d:\\x"_qs));
    EXPECT_EQ(posix.rootLength(u"/x"_qs), 1);
    EXPECT_EQ(posix.rootLength(u"x/"_qs), 0);
    EXPECT_TRUE(posix.isRoot(u"/"_qs));
    EXPECT_FALSE(posix.isRoot(u""_qs));
#ifdef Q_OS_WIN
    EXPECT_EQ(&PathSyntax::native(), &win);
#else
    // The same object is required, not merely an equal one.
    EXPECT_EQ(&PathSyntax::native(), &posix);
#endif
}
