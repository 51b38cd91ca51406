// libunarj32j.so through its exported C functions, loaded with dlopen from
// the bin folder as the program loads it: every fixture to its expected tree
// or its failure code, and the rules for names, links and existing files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "archivers/include/archiver_api.h"
#include "arj_builder.h"
#include "fixture_table.h"
#include "tests/archivers_core/library_harness.h"
#include "tests/archivers_core/small_tmpfs.h"

namespace {

using Exports = testutil::ArchiverExports<ArchiverExtractFn>;

// The library is loaded on the first call and the same object serves the later ones, because a
// function-local static is built once. A failed load shows up in loaded() and error, which SetUp
// checks before a test uses the function pointers.
const Exports &library() {
    static const Exports lib("libunarj32j.so", "UnarjGetVersion", "UnarjSetBackGroundMode", "UnarjGetRunning",
                             "UnarjCheckArchive", "Unarj");
    return lib;
}

using testutil::CallResult;

// The command line exactly as the program builds it: option text, archive
// and destination (ending in the separator) in double quotes.
CallResult extract(const QString &archive, const QString &destination, const std::string &option = "x -+") {
    return testutil::callExtract(library().extract, testutil::standardCommand(option, archive.toStdString(),
                                                                              destination.toStdString()));
}

QString fixture(const QString &name) {
    return arjDataDir() + "/" + name;
}

// Gives the digest as 64 lower-case hex digits, so the expected values must be lower case too. A
// file that cannot be opened gives an empty string, which matches no digest; a missing file
// therefore fails the comparison.
QString sha256Of(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

// Every path below root, folders with a trailing "/", links not followed.
QSet<QString> treeOf(const QString &root) {
    // Hidden brings in dot files and System brings in broken links, sockets and the like. Without
    // them a leftover of that sort would escape the exact tree comparisons.
    QSet<QString> paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString rel = QDir(root).relativeFilePath(path);
        // isDir() follows links, so a link to a folder would pass as a folder without the second
        // test. Such a link is listed without the slash.
        if (info.isDir() && !info.isSymLink())
            rel += "/";
        paths.insert(rel);
    }
    return paths;
}

// Gives each test its own temporary folder, removed with the fixture object, and a destination
// inside it. Because out lies one level down, a file that climbs out of it by one step still lands
// in work, where treeOf can see it.
class ArjLibrary : public ::testing::Test {
  protected:
    // The time zone and umask belong to the whole process and stay set after the test. DOS times
    // carry no zone and are read as local time, so the expected seconds hold for UTC; the umask
    // keeps the modes independent of the caller's shell.
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test calls into a library
        // that did not load.
        ASSERT_TRUE(library().loaded()) << library().error;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ::umask(022);
        ASSERT_TRUE(work.isValid());
        // The folder is not created here: the extraction has to make it.
        out = work.path() + "/out";
    }
    QTemporaryDir work;
    QString out;
};

TEST_F(ArjLibrary, ExportsVersionBusyFlagAndBackgroundMode) {
    // The busy flag is read while no extraction is under way, so it must be 0.
    EXPECT_EQ(library().version(), 100);
    library().background(-1);
    EXPECT_EQ(library().running(), 0);
}

// Each fixture of the manifest, and the chapter archive made for these tests.
TEST_F(ArjLibrary, EveryFixtureExtractsToItsTreeOrFailsWithItsCode) {
    const std::map<QString, int32_t> codes = {
        {"m0.arj", 0},
        {"m1.arj", 0},
        {"m2.arj", 0},
        {"m3.arj", 0},
        {"m4.arj", 0},
        {"bigtext.arj", 0},
        {"noise.arj", 0},
        {"tree_unix.arj", 0},
        {"sjis_name.arj", 0},
        {"sfx.exe", 0},
        {"multivol.arj", ARC_ERROR_VOLUME},
        {"multivol.a01", ARC_ERROR_VOLUME},
        {"traversal.arj", 0}, // ../evil.txt placed inside as evil.txt
        {"garbled.arj", ARC_ERROR_ENCRYPTED},
        {"crc_flip.arj", ARC_ERROR_DAMAGED},
        {"truncated.arj", ARC_ERROR_DAMAGED},
    };
    const auto expected = loadExpectedEntries();
    for (const auto &[name, code] : codes) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString dest = dir.path() + "/out";
        const CallResult run = extract(fixture(name), dest);
        EXPECT_EQ(run.code, code) << run.output;

        QSet<QString> want;
        for (const ExpectedEntry &e : expected) {
            if (e.fixture != name)
                continue;
            const QString path = dest + "/" + e.path;
            if (e.outcome == "ok" && e.kind == "dir") {
                EXPECT_TRUE(QFileInfo(path).isDir()) << e.path.toStdString();
                want.insert(e.path + "/");
            } else if (e.outcome == "ok") {
                EXPECT_EQ(QFileInfo(path).size(), e.size) << e.path.toStdString();
                EXPECT_EQ(sha256Of(path), e.sha256) << e.path.toStdString();
                want.insert(e.path);
            } else if (e.outcome == "skip:special") {
                // The link's target stays inside the destination, so the
                // extraction keeps it as a link (the manifest allows both).
                const QFileInfo link(path);
                EXPECT_TRUE(link.isSymLink()) << e.path.toStdString();
                EXPECT_EQ(QFile::symLinkTarget(path),
                          QFileInfo(dest + "/docs/readme.txt").absoluteFilePath());
                want.insert(e.path);
            } else if (e.outcome == "refuse:unsafe-path") {
                // Never written where it points; its ".." parts are dropped
                // and it is placed inside.
                EXPECT_FALSE(QFileInfo::exists(path)) << e.path.toStdString();
                const QString placed = QString(e.path).remove(QStringLiteral("../"));
                EXPECT_TRUE(QFileInfo(dest + "/" + placed).isFile()) << placed.toStdString();
                want.insert(placed);
            } else {
                EXPECT_FALSE(QFileInfo::exists(path)) << e.path.toStdString();
            }
        }
        // Nothing else: no temporary files, no partial output of refused or
        // damaged entries; a failed call that wrote nothing leaves not even
        // the destination it made.
        EXPECT_EQ(treeOf(dest), want);
        EXPECT_EQ(treeOf(dir.path()), [&] {
            if (want.isEmpty() && run.code > 0x8000)
                return QSet<QString>{};
            QSet<QString> all{"out/"};
            for (const QString &p : want)
                all.insert("out/" + p);
            return all;
        }()) << "written outside the destination";
    }
}

// The result code does not say which entry was refused, so the text must name it. The code itself
// is checked in the test above.
TEST_F(ArjLibrary, RefusedEntriesAreNamedInTheOutputArea) {
    struct Case {
        const char *fixture;
        const char *mentions;
    };
    const Case cases[] = {{"garbled.arj", "secret.txt"},
                          {"multivol.arj", "split.bin"},
                          {"crc_flip.arj", "stored.txt"},
                          {"truncated.arj", "cut.txt"},
                          {"traversal.arj", "evil.txt"}};
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const CallResult run = extract(fixture(c.fixture), dir.path() + "/out");
        EXPECT_NE(run.output.find(c.mentions), std::string::npos) << c.fixture << ": " << run.output;
        // The text also has to stay short, below 256 characters.
        EXPECT_LT(run.output.size(), 256u);
    }
}

TEST_F(ArjLibrary, ChapterArchiveGivesTheLastChapter) {
    // a.txt changed between the chapters, b.txt was only in the first one.
    const CallResult run = extract(fixture("chapters.arj"), out);
    EXPECT_EQ(run.code, 0) << run.output;
    // Comparing the exact set also shows that b.txt is gone, which checks on a.txt and c.txt alone
    // would miss.
    EXPECT_EQ(treeOf(out), (QSet<QString>{"a.txt", "c.txt"}));
    EXPECT_EQ(sha256Of(out + "/a.txt"), "f50b456f73cba1a2f35d59b7fd61c16c36e19cdd2a6a7cb8502fd3b25674e7b3");
    EXPECT_EQ(sha256Of(out + "/c.txt"), "d096c0c63d85045f0ff5eccccc60bbc1e84fed610cb521e0805554aed03fddd0");
}

TEST_F(ArjLibrary, RestoresTimesAndModes) {
    ASSERT_EQ(extract(fixture("m1.arj"), out).code, 0);
    // DOS time 2023-06-15 10:20:30, read as local time (UTC here).
    EXPECT_EQ(QFileInfo(out + "/sample.bin").lastModified().toSecsSinceEpoch(), 1686824430);

    // A second destination keeps the files of the two archives apart.
    const QString tree = work.path() + "/tree";
    ASSERT_EQ(extract(fixture("tree_unix.arj"), tree).code, 0);
    struct stat st {};
    ASSERT_EQ(::stat((tree + "/docs/guide/deep/er/notes.txt").toLocal8Bit().constData(), &st), 0);
    // This is 2024-02-29 13:14:16 UTC, so the leap day is covered too.
    EXPECT_EQ(st.st_mtime, 1709212456);
    // The mask removes the file type and keeps the setuid, setgid and sticky bits, so these must
    // be clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat((tree + "/docs/guide").toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // Creating something in a folder changes the folder's own time. The stored time survives only
    // if it is set after the contents are written, here after deep has been made inside guide.
    EXPECT_EQ(st.st_mtime, 1709212456);
}

TEST_F(ArjLibrary, HostileNamesAndLinksStayInside) {
    std::vector<BuiltEntry> entries;
    auto file = [](std::string name, std::string data, uint8_t host = 0) {
        BuiltEntry e;
        e.name = std::move(name);
        e.data = std::move(data);
        e.hostOs = host;
        return e;
    };
    entries.push_back(file("/rooted/abs.txt", "abs"));
    entries.push_back(file("C:\\drive.txt", "drive"));
    entries.push_back(file("..\\up.txt", "up"));
    entries.push_back(file("a/../../b.txt", "climb"));
    entries.push_back(file("\\\\server\\share.txt", "unc"));
    BuiltEntry outside;
    outside.name = "escape";
    outside.hostOs = 2;
    outside.fileType = 6;
    outside.mode = 0xA1FF;
    outside.unixSpecial = symlinkPayload("../../etc");
    entries.push_back(outside);
    BuiltEntry inside = outside;
    inside.name = "rooted/near";
    inside.unixSpecial = symlinkPayload("abs.txt");
    entries.push_back(inside);
    entries.push_back(file("escape/through.txt", "through"));
    const QString archive = work.path() + "/hostile.arj";
    ASSERT_TRUE(writeFile(archive.toStdString(), buildArj(entries)));

    const CallResult run = extract(archive, out);
    // ..\up.txt and a/../../b.txt are placed inside; the link out is
    // refused; escape/through.txt cannot go through a link that was never
    // made, so it lands in a folder.
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(QFile(out + "/up.txt").size(), 2);
    EXPECT_EQ(QFile(out + "/a/b.txt").size(), 5);
    EXPECT_EQ(QFile(out + "/server/share.txt").size(), 3);
    EXPECT_EQ(QFile(out + "/rooted/abs.txt").size(), 3);
    EXPECT_EQ(QFile(out + "/drive.txt").size(), 5);
    EXPECT_TRUE(QFileInfo(out + "/rooted/near").isSymLink());
    EXPECT_FALSE(QFileInfo(out + "/escape").isSymLink());
    const QSet<QString> tree = treeOf(work.path());
    for (const QString &p : tree)
        EXPECT_TRUE(p.startsWith("out/") || p == "hostile.arj") << p.toStdString();
}

TEST_F(ArjLibrary, ExistingFilesAreKeptUnlessOverwriteIsAsked) {
    ASSERT_EQ(extract(fixture("m0.arj"), out).code, 0);
    EXPECT_EQ(extract(fixture("m0.arj"), out).code, 0) << "identical file: already there";
    QFile f(out + "/sample.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("mine");
    f.close();
    EXPECT_EQ(extract(fixture("m1.arj"), out).code, ARC_ERROR_FILE_EXISTS);
    EXPECT_EQ(QFileInfo(out + "/sample.bin").size(), 4);
    EXPECT_EQ(extract(fixture("m1.arj"), out, "x -o").code, 0);
    EXPECT_EQ(QFileInfo(out + "/sample.bin").size(), 47735);
}

TEST_F(ArjLibrary, CommandWordsAndSwitches) {
    struct Case {
        const char *option;
        int32_t code;
    };
    // An option needs one command word, x or e in lower case, and may add the switches -+ and -o.
    // No command, two commands, an unknown switch or an upper-case X is a bad command.
    const Case cases[] = {{"x -+", 0},
                          {"x", 0},
                          {"e -+", 0},
                          {"x -+ -o", 0},
                          {"-+", ARC_ERROR_BAD_COMMAND},
                          {"x -z", ARC_ERROR_BAD_COMMAND},
                          {"x e", ARC_ERROR_BAD_COMMAND},
                          {"X -+", ARC_ERROR_BAD_COMMAND}};
    for (const Case &c : cases) {
        // A fresh destination per case, otherwise the files from the case before would be met
        // again and change the code.
        QTemporaryDir dir;
        const CallResult run = extract(fixture("tree_unix.arj"), dir.path() + "/out", c.option);
        EXPECT_EQ(run.code, c.code) << c.option << ": " << run.output;
    }
    // "e" puts every file straight into the destination.
    ASSERT_EQ(extract(fixture("tree_unix.arj"), out, "e -+").code, 0);
    // The stored path docs/guide/deep/er/notes.txt is cut to notes.txt, and no docs folder may
    // appear.
    EXPECT_TRUE(QFileInfo(out + "/notes.txt").isFile());
    EXPECT_FALSE(QFileInfo::exists(out + "/docs"));
}

// The check looks for an archive header inside the file and does not go by its name: empty.arj is
// turned down while prefixed.bin is accepted.
TEST_F(ArjLibrary, CheckAcceptsArjBehindAnyStubOnly) {
    const QString empty = work.path() + "/empty.arj";
    ASSERT_TRUE(writeFile(empty.toStdString(), ""));
    const QString stubOnly = work.path() + "/stub.exe";
    // An ARJ header begins with the bytes 60 EA. This stub offers 5000 possible first bytes with
    // no EA after them, so the search must go through them and still answer 0.
    ASSERT_TRUE(writeFile(stubOnly.toStdString(), std::string("MZ") + std::string(5000, '\x60')));
    const QString prefixed = work.path() + "/prefixed.bin";
    QFile m1(fixture("m1.arj"));
    ASSERT_TRUE(m1.open(QIODevice::ReadOnly));
    // One hundred bytes that belong to no program format stand before a valid archive, so the
    // header must be found by searching.
    ASSERT_TRUE(writeFile(prefixed.toStdString(), std::string(100, 'x') + m1.readAll().toStdString()));
    struct Case {
        QString path;
        int32_t accepted;
    };
    const Case cases[] = {{fixture("m1.arj"), 1},
                          {fixture("sfx.exe"), 1},
                          {fixture("elf_sfx.exe"), 1}, // arj -je: behind an ELF program
                          {fixture("garbled.arj"), 1},
                          {fixture("MANIFEST.tsv"), 0},
                          {empty, 0},
                          {stubOnly, 0},
                          {prefixed, 1}, // any stub, as extraction finds it
                          {work.path() + "/missing.arj", 0},
                          {work.path(), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(library().check(c.path.toLocal8Bit().constData(), 1), c.accepted) << c.path.toStdString();
    // A null path must be answered with 0 and not crash the caller.
    EXPECT_EQ(library().check(nullptr, 1), 0);
}

// A self-extractor's program may be larger than one read of the scan: the
// archive behind it is found, whether its header starts before, on or after
// the 64 KiB mark or well past it, and extracts as the archive alone does.
TEST_F(ArjLibrary, AnArchiveBehindAStubOfMoreThan64KiB) {
    QFile m1(fixture("m1.arj"));
    ASSERT_TRUE(m1.open(QIODevice::ReadOnly));
    const std::string archive = m1.readAll().toStdString();
    ASSERT_EQ(extract(fixture("m1.arj"), out + "/alone").code, 0);
    const QSet<QString> alone = treeOf(out + "/alone");
    for (const size_t stub : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{200000}}) {
        SCOPED_TRACE(stub);
        // A program's bytes, with the header's first byte among them.
        std::string program(stub, '\x60');
        program.replace(0, 2, "MZ");
        const QString path = work.path() + QString("/sfx%1.exe").arg(stub);
        ASSERT_TRUE(writeFile(path.toStdString(), program + archive));
        EXPECT_EQ(library().check(path.toLocal8Bit().constData(), 1), 1);
        const QString dest = out + QString("/%1").arg(stub);
        const CallResult run = extract(path, dest);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(treeOf(dest), alone);
    }
}

// Separates two failures: a file that opens but holds no archive header, and a file that cannot be
// opened at all.
TEST_F(ArjLibrary, NotAnArchiveAndMissingArchive) {
    EXPECT_EQ(extract(fixture("MANIFEST.tsv"), out).code, ARC_ERROR_NOT_ARCHIVE);
    EXPECT_EQ(extract(work.path() + "/missing.arj", out).code, ARC_ERROR_CANNOT_OPEN);
}

// DOS and Windows hosts write names in the DOS code page even when the bytes
// happen to be valid UTF-8; UNIX hosts write UTF-8 when every name is valid.
TEST_F(ArjLibrary, NameCharsetFollowsTheHostSystem) {
    struct Case {
        uint8_t host;
        QString expected;
    };
    const std::string bytes = "\xE3\x81\x82\xE3\x81\x82.txt"; // UTF-8 for "ああ.txt"
    // The six bytes E3 81 82 E3 81 82 read as Shift_JIS pairs E381, 82E3 and 8182, which gives the
    // three characters expected for hosts 0 and 11. Read as UTF-8 they form two groups of three,
    // the two characters expected for host 2.
    const Case cases[] = {{0, QString::fromUtf8("縺ゅ≠.txt")},
                          {11, QString::fromUtf8("縺ゅ≠.txt")},
                          {2, QString::fromUtf8("ああ.txt")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.host));
        BuiltEntry e;
        e.name = bytes;
        e.data = "x";
        e.hostOs = c.host;
        // For host 2 the mode is octal 0100644, a regular file in Unix terms.
        e.mode = c.host == 2 ? 0x81A4 : 0x20;
        QTemporaryDir dir;
        const QString archive = dir.path() + "/names.arj";
        ASSERT_TRUE(writeFile(archive.toStdString(), buildArj({e})));
        ASSERT_EQ(extract(archive, dir.path() + "/out").code, 0);
        // Comparing the whole tree shows that the name was decoded as expected and that no second
        // file was written under another spelling.
        EXPECT_EQ(treeOf(dir.path() + "/out"), QSet<QString>{c.expected});
    }
}

// Damage to the framing: the entries before the damage are extracted, the
// call fails; what follows the end marker is not read.
TEST_F(ArjLibrary, BrokenFramingKeepsTheEntriesBeforeIt) {
    BuiltEntry first;
    first.name = "first.txt";
    first.data = "the first entry";
    BuiltEntry second;
    second.name = "second.txt";
    second.data = "the second entry";
    const std::string head = arjMainBlock() + arjLocalBlock(first) + first.data;
    const std::string secondBlock = arjLocalBlock(second);
    const std::string whole = head + secondBlock + second.data + arjEndMarker();
    BuiltEntry badData = second;
    badData.badCrc = true;

    struct Case {
        const char *what;
        std::string bytes;
        int32_t code;
        bool secondWritten;
    };
    std::string flipped = whole;
    flipped[head.size() + 20] ^= 0x01; // inside the second basic header: its CRC fails
    std::string wrongId = whole;
    wrongId[head.size()] = 'X';
    // The second header's size zeroed reads as the end marker, yet a whole
    // entry follows it: damage, not the end (trailing bytes that hold no
    // header, such as recovery data, stay no damage).
    BuiltEntry third;
    third.name = "third.txt";
    third.data = "the third entry";
    std::string sizeZeroed =
        head + secondBlock + second.data + arjLocalBlock(third) + third.data + arjEndMarker();
    sizeZeroed[head.size() + 2] = sizeZeroed[head.size() + 3] = '\0';
    const Case cases[] = {
        {"a header's size zeroed before another entry", sizeZeroed, ARC_ERROR_DAMAGED, false},
        {"intact", whole, 0, true},
        {"bytes after the end marker", whole + "recovery data or a mail footer", 0, true},
        {"header CRC error", flipped, ARC_ERROR_DAMAGED, false},
        {"no header where one must be", wrongId, ARC_ERROR_DAMAGED, false},
        {"cut inside a header", whole.substr(0, head.size() + 30), ARC_ERROR_DAMAGED, false},
        {"cut inside the data", whole.substr(0, head.size() + secondBlock.size() + 4), ARC_ERROR_DAMAGED,
         false},
        {"no end marker", whole.substr(0, whole.size() - 4), ARC_ERROR_DAMAGED, true},
        {"data CRC error", head + arjLocalBlock(badData) + second.data + arjEndMarker(), ARC_ERROR_DAMAGED,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.path() + "/framing.arj";
        ASSERT_TRUE(writeFile(archive.toStdString(), c.bytes));
        const QString dest = dir.path() + "/out";
        const CallResult run = extract(archive, dest);
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(QFile(dest + "/first.txt").size(), 15);
        EXPECT_EQ(QFileInfo::exists(dest + "/second.txt"), c.secondWritten);
        EXPECT_EQ(treeOf(dest).size(), c.secondWritten ? 2 : 1) << "no temporary files left";
    }
}

// Offsets past 4 GiB: a garbled 4 GiB entry (a hole in a sparse file, never
// read) and a small file behind it.
TEST_F(ArjLibrary, FindsEntriesPastFourGiB) {
    const QString archive = work.path() + "/huge.arj";
    BuiltEntry big;
    big.name = "big.bin";
    big.flags = 0x11; // garbled: refused, its data skipped unread
    BuiltEntry small;
    small.name = "after.txt";
    small.data = "behind four gigabytes";
    // This is 16 bytes short of 4 GiB. The headers before the data are longer than 16 bytes, so
    // the next entry starts past 4 GiB. An offset kept in 32 bits would wrap to head.size() - 16,
    // back inside those headers.
    const uint32_t bigSize = 0xFFFFFFF0u;
    const std::string head = arjMainBlock() + arjLocalBlock(big, 0, bigSize);
    const std::string tail = arjLocalBlock(small) + small.data + arjEndMarker();
    FILE *f = std::fopen(archive.toLocal8Bit().constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(head.data(), 1, head.size(), f);
    // Seeking past the end writes nothing, and the gap becomes a hole where the file system
    // supports it. The sum is done in 64 bits so that it does not wrap.
    if (::fseeko(f, static_cast<off_t>(head.size() + uint64_t{bigSize}), SEEK_SET) != 0 ||
        std::fwrite(tail.data(), 1, tail.size(), f) != tail.size()) {
        // GTEST_SKIP returns from the test, so the file is closed before it.
        std::fclose(f);
        GTEST_SKIP() << "no room for a sparse 4 GiB file here";
    }
    std::fclose(f);
    const CallResult run = extract(archive, out);
    // The refused entry decides the code, but it does not stop the call: the file behind it is
    // still extracted.
    EXPECT_EQ(run.code, ARC_ERROR_ENCRYPTED) << run.output;
    QFile result(out + "/after.txt");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().toStdString(), small.data);
    EXPECT_FALSE(QFileInfo::exists(out + "/big.bin"));
}

// Inputs kept from the fuzz target's corpus, one per way of going wrong
// (tests/data/arj/regress, their header CRCs made valid): each fails with
// its code and writes nothing outside the destination.
TEST_F(ArjLibrary, FuzzInputsFailWithTheirCodes) {
    const std::map<QString, int32_t> codes = {
        {"bad-distance.arj", ARC_ERROR_DAMAGED},       {"bad-table.arj", ARC_ERROR_DAMAGED},
        {"data-ends-early.arj", ARC_ERROR_DAMAGED},    {"header-crc.arj", ARC_ERROR_DAMAGED},
        {"main-header-bad.arj", ARC_ERROR_DAMAGED},    {"main-header-cut.arj", ARC_ERROR_DAMAGED},
        {"match-past-size.arj", ARC_ERROR_DAMAGED},    {"newer-version.arj", ARC_ERROR_UNSUPPORTED},
        {"unknown-method.arj", ARC_ERROR_UNSUPPORTED}, {"unknown-type.arj", ARC_ERROR_UNSUPPORTED},
        {"volume-part-crc.arj", ARC_ERROR_DAMAGED},
    };
    const QDir regress(arjDataDir() + "/regress");
    // Every file there is in the table: a new input gets its expected code.
    EXPECT_EQ(regress.entryList(QDir::Files).size(), static_cast<qsizetype>(codes.size()));
    for (const auto &[name, code] : codes) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const CallResult run = extract(regress.filePath(name), dir.path() + "/out");
        EXPECT_EQ(run.code, code) << run.output;
        // The destination may or may not exist after a failure. If it does not, treeOf gives an
        // empty set and the loop below has nothing to check.
        for (const QString &p : treeOf(dir.path()))
            EXPECT_TRUE(p.startsWith("out/")) << p.toStdString();
        // Folders may remain after a failure, files may not.
        for (const QString &p : treeOf(dir.path() + "/out"))
            EXPECT_TRUE(p.endsWith("/")) << "a damaged entry left a file: " << p.toStdString();
    }
}

// A full disk (a 256 KB tmpfs, as root) stops the call with its code: the
// small file that fits is there, the 1 MiB one that does not leaves nothing.
TEST_F(ArjLibrary, AFullDiskStopsWithItsCodeAndLeavesNoPartialFile) {
    const QString disk = work.path() + "/disk";
    // The mount lies inside work. Being a local object, it is destroyed before the fixture removes
    // that folder.
    testutil::SmallTmpfs tmpfs(disk.toStdString(), "size=256k");
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const CallResult run = extract(fixture("big_zeros.arj"), disk + "/out/");
    EXPECT_EQ(run.code, ARC_ERROR_DISK_FULL) << run.output;
    // The exact set shows that the large entry left neither a cut file nor a temporary one.
    EXPECT_EQ(treeOf(disk + "/out"), QSet<QString>({"small.txt"}));
    QFile small(disk + "/out/small.txt");
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    // The content is compared too, because a full disk can leave a file with the right name but
    // missing bytes.
    EXPECT_EQ(small.readAll(), QByteArray("fits\n"));
}

} // namespace
