// Archive_Extract through the real archiver libraries beside the program, on
// real archives: extracted trees with their contents, the log, the modes and
// the post actions. A family whose library is not built is skipped.
#include "engine/archive_extract.h"
#include "engine/archiver_qlibrary.h"
#include "engine/batch_run.h"
#include "engine/dll_check.h"
#include "engine/sys_dir.h"
#include "engine_fixture.h"
#include "tests/support/fat_volume.h"

#include "engine/names/file_names.h"
#include "engine/path_rules.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <filesystem>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimoor::testing {
namespace {

struct Fixture {
    QString file;
    QString family;
    QString expected; // expected tree file, or "-"
    QString result;   // "ok ...", "skipped N", "fail: ..."
};

QString dataDir() {
    return QStringLiteral(PELIMOOR_TESTDATA "/engine/");
}

std::vector<Fixture> manifest() {
    std::vector<Fixture> rows;
    QFile file(dataDir() + QStringLiteral("MANIFEST.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u'\t');
        if (f.size() >= 4)
            rows.push_back({f[0], f[1], f[2], f[3]});
    }
    return rows;
}

void PrintTo(const Fixture &f, std::ostream *os) {
    *os << f.file.toStdString();
}

ArchiverFamily familyOf(const QString &tag) {
    for (ArchiverFamily f : kAllFamilies)
        if (familyTag(f).compare(tag, Qt::CaseInsensitive) == 0)
            return f;
    return ArchiverFamily::Lzh;
}

bool built(ArchiverFamily f) {
    return QFileInfo(QDir(SysDir_Get()).filePath(libraryFileName(f))).isFile();
}

// "path size sha256" lines of a tree; folders end in "/" with "- -".
QStringList treeOf(const QString &root) {
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString rel = QDir(root).relativeFilePath(info.filePath());
        if (info.isDir()) {
            lines.append(rel + QStringLiteral("/\t-\t-"));
            continue;
        }
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        lines.append(
            rel + u'\t' + QString::number(info.size()) + u'\t' +
            QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()));
    }
    lines.sort();
    return lines;
}

QStringList expectedTree(const QString &name) {
    QFile file(dataDir() + name);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("missing ") + name};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    lines.removeFirst();
    lines.sort();
    return lines;
}

class RealLibraries : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetAppSettings(); // the stored defaults, option texts included
        Dll_Check(real);
        appSettings().extract.upperCaseFolders = false;
    }
    bool copyIn(const QString &file) { return QFile::copy(dataDir() + file, inDir + file); }
    ExtractHost realHost() { return ExtractHost{log, box, real}; }
    QLibraryArchivers real{SysDir_Get()};
};

class RealFixtures : public RealLibraries, public ::testing::WithParamInterface<Fixture> {};

TEST_P(RealFixtures, ExtractsTheExpectedTree) {
    const Fixture &fx = GetParam();
    const ArchiverFamily family = familyOf(fx.family);
    if (!built(family))
        GTEST_SKIP() << libraryFileName(family).toStdString() << " is not built";
    ASSERT_TRUE(copyIn(fx.file));
    ExtractSettings &s = appSettings().extract;
    s.lzh.exe = s.zip.exe = s.arj.exe = s.cab.exe = true;
    const QString archive = inDir + fx.file;
    const int16_t result = Archive_Extract(archive, outDir, 0, realHost()).code;
    const QString report = (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed());
    if (fx.result.startsWith(u"fail")) {
        EXPECT_EQ(result, 1) << report.toStdString();
        EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍できませんでした"));
        return;
    }
    EXPECT_EQ(result, 0) << report.toStdString();
    EXPECT_EQ(treeOf(outDir + BaseName_Get(archive)), expectedTree(fx.expected));

    QStringList expected = {QStringLiteral("[ /tmp/.../in/") + fx.file + QStringLiteral(" ]")};
    if (fx.file.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        // The chain asks every available family before the one that takes it.
        for (ArchiverFamily f :
             {ArchiverFamily::Lzh, ArchiverFamily::Zip, ArchiverFamily::Arj, ArchiverFamily::Cab}) {
            if (built(f))
                expected.append(QString::fromUtf16(familyNames(f).checkLine));
            if (f == family)
                break;
        }
    }
    expected.append(QString::fromUtf16(familyNames(family).extractLine));
    if (fx.result.startsWith(u"skipped"))
        expected.append(QStringLiteral("　スキップされたファイルが ") + fx.result.section(u' ', 1, 1) +
                        QStringLiteral("あります"));
    expected.append(QStringLiteral("　解凍正常終了しました"));
    EXPECT_EQ(log.lines, expected) << report.toStdString();
    // A climb out of the target folder would land in out/ (or above it).
    EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({BaseName_Get(archive)}));
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/escape.txt")));
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(strArcOutput().size(), 256);
}

INSTANTIATE_TEST_SUITE_P(Manifest, RealFixtures, ::testing::ValuesIn(manifest()),
                         [](const ::testing::TestParamInfo<Fixture> &info) {
                             QString name = info.param.file;
                             for (QChar &c : name)
                                 if (!c.isLetterOrNumber() || c.unicode() > 127)
                                     c = u'_';
                             return name.toStdString();
                         });

// The four modes and the post actions on one real archive of each landed family.
struct ModeCase {
    int16_t mode;
    bool upper;
    int16_t postAction;
    QString folder;    // the target folder relative to out/, "" for out/ itself
    bool copyInFolder; // the archive copied into the target folder
    bool archiveRemains;
};

TEST_F(RealLibraries, ModesAndPostActions) {
    struct Sample {
        QString file;
        ArchiverFamily family;
        QString stem; // base name with digits cut
    };
    const Sample samples[] = {
        {"h1_tree.lzh", ArchiverFamily::Lzh, "h"}, {"tree_deflate.zip", ArchiverFamily::Zip, "tree_deflate"},
        {"tree.tgz", ArchiverFamily::Tar, "tree"}, {"tree_mszip.cab", ArchiverFamily::Cab, "tree_mszip"},
        {"m1.arj", ArchiverFamily::Arj, "m"},      {"one_sjis.ish", ArchiverFamily::Ish, "one_sjis"}};
    int ran = 0;
    for (const Sample &sample : samples) {
        if (!built(sample.family))
            continue;
        ++ran;
        const QString base = QFileInfo(sample.file).completeBaseName().section(u'.', 0, 0);
        const QString fileName = sample.file;
        const ModeCase modes[] = {
            {0, false, PostNothing, base, false, true},
            {0, true, PostCopy, base.toUpper(), true, true},
            {1, false, PostMove, "", true, false},
            {2, false, PostDelete, sample.stem, false, false},
            {2, true, PostMove, sample.stem.toUpper(), true, false},
            {3, false, PostCopy, fileName, true, true},
            {3, true, PostNothing, fileName.toUpper(), false, true},
        };
        for (const ModeCase &m : modes) {
            SCOPED_TRACE(QStringLiteral("%1 mode %2 upper %3 post %4")
                             .arg(sample.file)
                             .arg(m.mode)
                             .arg(m.upper)
                             .arg(m.postAction)
                             .toStdString());
            QDir(outDir).removeRecursively();
            QDir().mkpath(outDir);
            QFile::remove(inDir + sample.file);
            ASSERT_TRUE(copyIn(sample.file));
            log.lines.clear();
            appSettings().extract.upperCaseFolders = m.upper;
            appSettings().extract.postAction = m.postAction;
            const QString archive = inDir + sample.file;
            EXPECT_EQ(Archive_Extract(archive, outDir, m.mode, realHost()).code, 0)
                << (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed()).toStdString();
            const QString target = m.folder.isEmpty() ? outDir : outDir + m.folder + u'/';
            EXPECT_TRUE(QFileInfo(target).isDir());
            EXPECT_GT(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
            EXPECT_EQ(QFileInfo::exists(target + sample.file), m.copyInFolder);
            EXPECT_EQ(QFileInfo::exists(archive), m.archiveRemains);
            EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍正常終了しました"));
        }
    }
    if (ran == 0)
        GTEST_SKIP() << "no archiver library is built yet";
}

// Faults that once deleted an archive whose content was written nowhere, or
// hung the run: each case through the real library with the delete action.
struct SafetyCase {
    const char *name;
    QString file; // copied from the engine's test data, or "fifo:NAME" for a FIFO
    ArchiverFamily family;
    int16_t mode;
    std::function<bool(const QString &root, const QString &outDir)> before; // false: skip (needs root)
    int16_t result;
    bool archiveRemains;
};

TEST_F(RealLibraries, SafetyCases) {
    auto linkOwnedBy = [](const QString &target, const QString &link, uid_t owner) {
        QDir().mkpath(target);
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0 &&
               (owner == ::geteuid() || ::lchown(QFile::encodeName(link).constData(), owner, owner) == 0);
    };
    const bool asRoot = ::geteuid() == 0;
    const SafetyCase cases[] = {
        // A FIFO queued as an archive is refused at once, never waited on.
        {"fifo_lzh", "fifo:data.lzh", ArchiverFamily::Lzh, 0, {}, 1, true},
        {"fifo_zip", "fifo:data.zip", ArchiverFamily::Zip, 0, {}, 1, true},
        {"fifo_arj", "fifo:data.arj", ArchiverFamily::Arj, 0, {}, 1, true},
        {"fifo_cab", "fifo:data.cab", ArchiverFamily::Cab, 0, {}, 1, true},
        {"fifo_ish", "fifo:data.ish", ArchiverFamily::Ish, 0, {}, 1, true},
        {"fifo_tar", "fifo:data.tar", ArchiverFamily::Tar, 0, {}, 1, true},
        {"fifo_gz", "fifo:data.gz", ArchiverFamily::Tar, 1, {}, 1, true},
        // "...gz": the one output would be named "..".
        {"dot_dot_gz_mode1", "...gz", ArchiverFamily::Tar, 1, {}, 1, true},
        {"dot_dot_gz_mode3", "...gz", ArchiverFamily::Tar, 3, {}, 1, true},
        // A link the user made on the way of an entry: the entry is not
        // written through it, the call fails, the archive stays.
        {"user_link_on_the_way", "tree_deflate.zip", ArchiverFamily::Zip, 0,
         [&](const QString &r, const QString &out) {
             QDir().mkpath(out + QStringLiteral("tree_deflate"));
             return linkOwnedBy(r + QStringLiteral("/elsewhere"), out + QStringLiteral("tree_deflate/dir1"),
                                ::geteuid());
         },
         1, true},
        // The target folder is a link: followed when it is the user's own...
        {"own_link_as_target_folder", "tree_deflate.zip", ArchiverFamily::Zip, 0,
         [&](const QString &r, const QString &out) {
             return linkOwnedBy(r + QStringLiteral("/elsewhere"), out + QStringLiteral("tree_deflate"),
                                ::geteuid());
         },
         0, false},
        // ...and not when another user planted it in a shared output folder.
        {"foreign_link_as_target_folder", "tree_deflate.zip", ArchiverFamily::Zip, 0,
         [&](const QString &r, const QString &out) {
             return asRoot && linkOwnedBy(r + QStringLiteral("/elsewhere"),
                                          out + QStringLiteral("tree_deflate"), 65534);
         },
         1, true},
    };
    const QString readmeGz = QStringLiteral("readme.txt.gz");
    for (const SafetyCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (!built(c.family))
            continue;
        QDir(outDir).removeRecursively();
        QDir(inDir).removeRecursively();
        QDir(root.path() + QStringLiteral("/elsewhere")).removeRecursively();
        QDir().mkpath(outDir);
        QDir().mkpath(inDir);
        QString archive;
        if (c.file.startsWith(u"fifo:")) {
            archive = inDir + c.file.mid(5);
            ASSERT_EQ(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
        } else {
            archive = inDir + c.file;
            ASSERT_TRUE(QFile::copy(dataDir() + (c.file == u"...gz" ? readmeGz : c.file), archive));
        }
        if (c.before && !c.before(root.path(), outDir))
            continue;
        log.lines.clear();
        appSettings().extract.postAction = PostDelete;
        EXPECT_EQ(Archive_Extract(archive, outDir, c.mode, realHost()).code, c.result)
            << (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed()).toStdString();
        EXPECT_EQ(QFileInfo::exists(archive) || QFileInfo(archive).isSymLink(), c.archiveRemains);
        const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
        if (c.result != 0)
            EXPECT_TRUE(!QDir(elsewhere).exists() || QDir(elsewhere).isEmpty()) << "written through a link";
        else if (c.before)
            EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/readme.txt")));
        EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/readme.txt")));
    }
}

// A rerun into the same folders: nothing is overwritten, the archive is not lost.
TEST_F(RealLibraries, RerunWithMoveNeverLosesTheArchive) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    ASSERT_TRUE(copyIn(QStringLiteral("h1_tree.lzh")));
    const QString archive = inDir + QStringLiteral("h1_tree.lzh");
    ASSERT_EQ(Archive_Extract(archive, outDir, 0, realHost()).code, 0);
    appSettings().extract.postAction = PostMove;
    log.lines.clear();
    const int16_t again = Archive_Extract(archive, outDir, 0, realHost()).code;
    // Identical files are already there, as themselves: the move then happens.
    EXPECT_EQ(again, 0) << (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed()).toStdString();
    EXPECT_TRUE(QFileInfo::exists(archive) ||
                QFileInfo::exists(outDir + QStringLiteral("h1_tree/h1_tree.lzh")));
    EXPECT_EQ(treeOf(outDir + QStringLiteral("h1_tree")).filter(QStringLiteral("readme.txt")).size(), 1);
}

// An archive whose every file is encrypted fails and leaves no folder: the
// library removes the folders it made, and the target folder, empty then,
// goes as every failed archive's does.
TEST_F(RealLibraries, AnArchiveOfEncryptedFilesOnlyLeavesNoFolder) {
    if (!built(ArchiverFamily::Zip))
        GTEST_SKIP() << "libunzip32.so is not built";
    ASSERT_TRUE(copyIn(QStringLiteral("encrypted_tree.zip")));
    const QString archive = inDir + QStringLiteral("encrypted_tree.zip");
    EXPECT_EQ(Archive_Extract(archive, outDir, 0, realHost()).code, 1);
    EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍できませんでした"));
    EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(archive));
}

// A target folder whose name a plain file holds (mode 0 beside a file of the
// base name; mode 3 into the archive's own folder, where the target is the
// archive itself) fails that archive alone: the run goes on with the next.
TEST_F(RealLibraries, ATargetHeldByAFileFailsOnlyThatArchive) {
    struct Sample {
        QString file;
        ArchiverFamily family;
    };
    const Sample samples[] = {{"h1_tree.lzh", ArchiverFamily::Lzh}, {"tree_deflate.zip", ArchiverFamily::Zip},
                              {"tree.tgz", ArchiverFamily::Tar},    {"tree_mszip.cab", ArchiverFamily::Cab},
                              {"m1.arj", ArchiverFamily::Arj},      {"one_sjis.ish", ArchiverFamily::Ish}};
    if (!built(ArchiverFamily::Zip))
        GTEST_SKIP() << "libunzip32.so is not built";
    BatchHooks hooks;
    for (const Sample &sample : samples) {
        if (!built(sample.family))
            continue;
        for (const int16_t mode : {int16_t(0), int16_t(3)}) {
            SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(sample.file).arg(mode).toStdString());
            for (const QString &dir : {inDir, outDir}) {
                QDir(dir).removeRecursively();
                QDir().mkpath(dir);
            }
            appSettings().extract.upperCaseFolders = true;
            // Mode 3 extracts into the input folder, which holds the archive:
            // the folder DATA.LZH would be the archive DATA.LZH itself.
            const QString name = mode == 3 ? sample.file.toUpper() : sample.file;
            const QString out = mode == 3 ? inDir : outDir;
            ASSERT_TRUE(QFile::copy(dataDir() + sample.file, inDir + name));
            const QString next = inDir + QStringLiteral("NEXT.zip");
            ASSERT_TRUE(QFile::copy(dataDir() + QStringLiteral("tree_deflate.zip"), next));
            const QString plain = mode == 3 ? inDir + name : outDir + BaseName_Get(inDir + name).toUpper();
            if (mode == 0) {
                QFile file(plain);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("a plain file\n");
            }
            const QByteArray before = [&] {
                QFile f(plain);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            log.lines.clear();
            BatchRun run;
            run.run({inDir + name, next}, out, mode, realHost(), hooks);
            const std::string report =
                (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed()).toStdString();
            ASSERT_EQ(run.results().size(), 2) << report;
            EXPECT_EQ(run.results()[0].code, 1) << report;
            EXPECT_EQ(run.results()[1].code, 0) << report;
            EXPECT_FALSE(run.stopRequested());
            EXPECT_FALSE(log.lines.contains(QStringLiteral("　解凍先が書き込みできません"))) << report;
            EXPECT_EQ(log.lines.last(), QStringLiteral("全て終了しました"));
            QFile f(plain);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
            EXPECT_TRUE(
                QFileInfo(out + QStringLiteral("NEXT") + (mode == 3 ? QStringLiteral(".ZIP") : QString()))
                    .isDir());
        }
    }
}

// An archive in the root of the file system goes to its library like any
// other: its path is never read back as a switch (root only may put it there).
TEST_F(RealLibraries, AnArchiveInTheRootIsExtracted) {
    if (!built(ArchiverFamily::Ish) || !built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libish32.so or libunlha32.so is not built";
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to put an archive into /";
    const QString stamp = QString::number(QCoreApplication::applicationPid());
    for (const QString &sample : {QStringLiteral("one_sjis.ish"), QStringLiteral("h1_tree.lzh")}) {
        SCOPED_TRACE(sample.toStdString());
        const QString archive = QStringLiteral("/rootlevel") + stamp + u'.' + QFileInfo(sample).suffix();
        if (!QFile::copy(dataDir() + sample, archive))
            GTEST_SKIP() << "the root folder cannot be written here";
        log.lines.clear();
        const int16_t result = Archive_Extract(archive, outDir, 0, realHost()).code;
        QFile::remove(archive);
        EXPECT_EQ(result, 0) << (log.lines.join(u'\n') + u'\n' + strArcOutput().trimmed()).toStdString();
        EXPECT_GT(QDir(outDir + QStringLiteral("rootlevel") + stamp)
                      .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                      .size(),
                  0);
        QDir(outDir + QStringLiteral("rootlevel") + stamp).removeRecursively();
    }
}

} // namespace
} // namespace pelimoor::testing

namespace pelimoor::testing {
namespace {

const QByteArray kTestoCp932 = "\x83\x65\x83\x58\x83\x67"; // テスト in CP932 bytes

// Copies a test archive to a path given as bytes (a name Qt's file classes
// cannot make).
bool copyToBytes(const QString &from, const QByteArray &to) {
    std::error_code ec;
    return std::filesystem::copy_file(QFile::encodeName(from).toStdString(), to.toStdString(), ec) && !ec;
}

// Removes the test's folder by its bytes: Qt's own removal cannot name them.
struct RemovedByBytes {
    QString folder;
    ~RemovedByBytes() {
        std::error_code ec;
        std::filesystem::remove_all(QFile::encodeName(folder).toStdString(), ec);
    }
};

bool existsAsBytes(const QByteArray &path, off_t size = -1) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && (size < 0 || st.st_size == size);
}

// An archive whose own name is in CP932 bytes, of each family: extracted into
// a folder with the decoded name, shown decoded in the log, and moved into
// that folder under its own bytes.
TEST_F(RealLibraries, ArchivesNamedInCp932BytesExtractIntoTheDecodedFolder) {
    const RemovedByBytes cleanup{root.path()};
    struct Sample {
        QString fixture;
        ArchiverFamily family;
        QByteArray extension;
        QString expected; // the expected tree, or empty for the single file
    };
    const Sample samples[] = {
        {"h1_tree.lzh", ArchiverFamily::Lzh, ".lzh", "expected/h1_tree.lzh.tsv"},
        {"tree_deflate.zip", ArchiverFamily::Zip, ".zip", "expected/tree_deflate.zip.tsv"},
        {"tree.tar.gz", ArchiverFamily::Tar, ".tar.gz", "expected/tree.tar.gz.tsv"},
        {"readme.txt.gz", ArchiverFamily::Tar, ".gz", ""},
        {"tree_mszip.cab", ArchiverFamily::Cab, ".cab", "expected/tree_mszip.cab.tsv"},
        {"m1.arj", ArchiverFamily::Arj, ".arj", "expected/m1.arj.tsv"},
        {"one_sjis.ish", ArchiverFamily::Ish, ".ish", "expected/one_sjis.ish.tsv"},
    };
    int ran = 0;
    for (const Sample &sample : samples) {
        if (!built(sample.family))
            continue;
        ++ran;
        SCOPED_TRACE(sample.fixture.toStdString());
        QDir(outDir).removeRecursively();
        QDir().mkpath(outDir);
        log.lines.clear();
        const QByteArray raw = QFile::encodeName(inDir) + kTestoCp932 + sample.extension;
        ASSERT_TRUE(copyToBytes(dataDir() + sample.fixture, raw));
        appSettings().extract.postAction = PostMove;
        const QString archive = Path_Decode(raw);
        ASSERT_TRUE(File_Exist(archive));

        const ExtractResult result = Archive_Extract(archive, outDir, 0, realHost());
        EXPECT_EQ(result.code, 0) << (log.lines.join(u'\n') + u'\n' + result.report).toStdString();
        const QString folder = outDir + QStringLiteral("テスト");
        if (sample.expected.isEmpty())
            EXPECT_TRUE(existsAsBytes(QFile::encodeName(folder) + '/' + kTestoCp932, 3360))
                << "the single file is named with the archive's own bytes";
        else
            EXPECT_EQ(treeOf(folder).filter(QRegularExpression(QStringLiteral("^(?!テスト)"))),
                      expectedTree(sample.expected));
        EXPECT_EQ(log.lines.first(),
                  QStringLiteral("[ /tmp/.../in/テスト") + QString::fromLatin1(sample.extension) + u" ]"_qs);
        EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍正常終了しました"));
        EXPECT_FALSE(existsAsBytes(raw)) << "moved";
        EXPECT_TRUE(existsAsBytes(QFile::encodeName(folder) + '/' + kTestoCp932 + sample.extension));
    }
    if (ran == 0)
        GTEST_SKIP() << "no archiver library is built yet";
}

TEST_F(RealLibraries, TheFolderOfEachModeIsTheDecodedName) {
    const RemovedByBytes cleanup{root.path()};
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "the LZH library is not built";
    struct Case {
        int16_t mode;
        bool upper;
        QString folder;
    };
    const Case cases[] = {{0, false, u"テスト12"_qs},
                          {2, false, u"テスト"_qs},
                          {3, false, u"テスト12.lzh"_qs},
                          {3, true, u"テスト12.LZH"_qs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QDir(outDir).removeRecursively();
        QDir().mkpath(outDir);
        const QByteArray raw = QFile::encodeName(inDir) + kTestoCp932 + "12.lzh";
        ::unlink(raw.constData());
        ASSERT_TRUE(copyToBytes(dataDir() + QStringLiteral("h1_tree.lzh"), raw));
        appSettings().extract.upperCaseFolders = c.upper;
        EXPECT_EQ(Archive_Extract(Path_Decode(raw), outDir, c.mode, realHost()).code, 0);
        EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{c.folder});
        EXPECT_EQ(treeOf(outDir + c.folder), expectedTree(QStringLiteral("expected/h1_tree.lzh.tsv")));
    }
}

TEST_F(RealLibraries, AnArchiveInAFolderNamedInCp932BytesIsFound) {
    const RemovedByBytes cleanup{root.path()};
    if (!built(ArchiverFamily::Zip))
        GTEST_SKIP() << "the ZIP library is not built";
    const QByteArray folder = QFile::encodeName(inDir) + kTestoCp932;
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_TRUE(copyToBytes(dataDir() + QStringLiteral("tree_deflate.zip"), folder + "/data.zip"));
    appSettings().extract.postAction = PostCopy;
    const QString archive = Path_Decode(folder + "/data.zip");
    const ExtractResult result = Archive_Extract(archive, outDir, 0, realHost());
    EXPECT_EQ(result.code, 0) << result.report.toStdString();
    EXPECT_EQ(log.lines.first(), u"[ /tmp/.../テスト/data.zip ]"_qs);
    EXPECT_EQ(
        treeOf(outDir + QStringLiteral("data")).filter(QRegularExpression(QStringLiteral("^(?!data.zip)"))),
        expectedTree(QStringLiteral("expected/tree_deflate.zip.tsv")));
    EXPECT_TRUE(existsAsBytes(folder + "/data.zip")) << "copied, not moved";
}

QString fileText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Under the delete action nothing an archive holds is lost, in every family
// where the case occurs: an entry with ".." parts is placed inside and the
// archive goes; a refused entry or one never made (an absolute link, a FIFO,
// a device) keeps the archive in place; two stored names that meet at one
// path keep the first and fail the archive; a single file is named by the
// archive's own name byte for byte.
TEST_F(RealLibraries, TheDeleteActionLosesNothing) {
    const QString placedLib = QStringLiteral("shared/lib.c\tint lib(void) { return 0; }\n");
    const QString skipped1 = QStringLiteral("　スキップされたファイルが 1あります");
    const QString noDelete = QStringLiteral("　削除できませんでした");
    const QString ok = QStringLiteral("　解凍正常終了しました");
    const QString fail = QStringLiteral("　解凍できませんでした");
    const QString guide = QStringLiteral("ガイド.txt\twritten on Windows\n");
    const QString readme = QStringLiteral("readme.txt.gz");
    struct Case {
        QString source; // below the test data folder
        QString as;     // its name in the input folder, when not its own
        ArchiverFamily family;
        int16_t result;
        QStringList logAfterExtraction;
        bool archiveRemains;
        QStringList files; // "path\tcontent" in the target folder
    };
    const Case cases[] = {
        {"kept/rel.zip", {}, ArchiverFamily::Zip, 0, {ok}, false, {placedLib}},
        {"kept/rel.tar", {}, ArchiverFamily::Tar, 0, {ok}, false, {placedLib}},
        {"kept/rel.lzh", {}, ArchiverFamily::Lzh, 0, {ok}, false, {placedLib}},
        {"../cab/evil_dotdot.cab",
         {},
         ArchiverFamily::Cab,
         0,
         {ok},
         false,
         {"escape.txt\tescaped through ..\n"}},
        {"../arj/traversal.arj", {}, ArchiverFamily::Arj, 0, {ok}, false, {"evil.txt\t", "safe.txt\t"}},
        {"kept/abs_links.zip",
         {},
         ArchiverFamily::Zip,
         0,
         {skipped1, noDelete, ok},
         true,
         {"etc/hostname\thost\n"}},
        {"kept/abs_links.tar",
         {},
         ArchiverFamily::Tar,
         0,
         {skipped1, noDelete, ok},
         true,
         {"etc/hostname\thost\n"}},
        {"kept/fifo.tar",
         {},
         ArchiverFamily::Tar,
         0,
         {skipped1, noDelete, ok},
         true,
         {"etc/hostname\thost\n"}},
        {"../tar/device_entries.tar",
         {},
         ArchiverFamily::Tar,
         0,
         {QStringLiteral("　スキップされたファイルが 3あります"), noDelete, ok},
         true,
         {}},
        {"kept/nfc_nfd.zip", {}, ArchiverFamily::Zip, 1, {fail}, true, {guide}},
        {"kept/nfc_nfd.tar", {}, ArchiverFamily::Tar, 1, {fail}, true, {guide}},
        {"kept/nfc_nfd.arj", {}, ArchiverFamily::Arj, 1, {fail}, true, {guide}},
        // "\" and ":" are ordinary characters of a POSIX name.
        {readme,
         QStringLiteral("..\\readme.txt.gz"),
         ArchiverFamily::Tar,
         0,
         {ok},
         false,
         {"..\\readme.txt\t"}},
        {readme, QStringLiteral("a\\b.gz"), ArchiverFamily::Tar, 0, {ok}, false, {"a\\b\t"}},
        {readme, QStringLiteral("c:x.gz"), ArchiverFamily::Tar, 0, {ok}, false, {"c:x\t"}},
        {"../tar/readme.txt.Z",
         QStringLiteral("..\\old\\readme.txt.Z"),
         ArchiverFamily::Tar,
         0,
         {ok},
         false,
         {"..\\old\\readme.txt\t"}},
    };
    for (const Case &c : cases) {
        const QString name = c.as.isEmpty() ? QFileInfo(c.source).fileName() : c.as;
        SCOPED_TRACE(name.toStdString());
        if (!built(c.family))
            continue;
        QDir(outDir).removeRecursively();
        QDir(inDir).removeRecursively();
        QDir().mkpath(outDir);
        QDir().mkpath(inDir);
        const QString archive = inDir + name;
        ASSERT_TRUE(QFile::copy(dataDir() + c.source, archive));
        log.lines.clear();
        appSettings().extract.postAction = PostDelete;
        const ExtractResult r = Archive_Extract(archive, outDir, 0, realHost());
        EXPECT_EQ(r.code, c.result) << (log.lines.join(u'\n') + u'\n' + r.report).toStdString();
        // A kept archive's report says why and names what is not on disk.
        EXPECT_EQ(r.kept, c.result == 0 && c.archiveRemains) << r.report.toStdString();
        if (r.kept)
            EXPECT_TRUE(r.report.startsWith(u"kept: ") && r.report.contains(u"\nskipped "))
                << r.report.toStdString();
        QStringList expectedLog = {QStringLiteral("[ ") + Path_Abbreviate(archive) + QStringLiteral(" ]"),
                                   QString::fromUtf16(familyNames(c.family).extractLine)};
        expectedLog += c.logAfterExtraction;
        EXPECT_EQ(log.lines, expectedLog) << strArcOutput().trimmed().toStdString();
        EXPECT_EQ(QFileInfo::exists(archive), c.archiveRemains);
        const QString target = outDir + BaseName_Get(archive) + u'/';
        for (const QString &f : c.files) {
            const QString path = f.section(u'\t', 0, 0), content = f.section(u'\t', 1);
            EXPECT_TRUE(QFileInfo(target + path).isFile()) << path.toStdString();
            if (!content.isEmpty())
                EXPECT_EQ(fileText(target + path), content) << path.toStdString();
        }
        // Nothing beside the target folder, nothing above the output folder.
        EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({BaseName_Get(archive)}));
        EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/shared")));
    }
}

// On a volume that ignores letter case (FAT through FUSE), README.TXT and
// readme.txt meet in one file: the first stays, the archive fails and stays
// where it is under the delete action.
TEST_F(RealLibraries, NamesOfOtherCaseMeetOnAFatVolume) {
    const testutil::FatVolume volume;
    if (!volume.ready())
        GTEST_SKIP() << "no FAT volume: " << volume.why();
    const QString fat = QFile::decodeName(volume.path().c_str()) + u'/';
    for (const auto &[source, family] : {std::pair{QStringLiteral("kept/case.zip"), ArchiverFamily::Zip},
                                         std::pair{QStringLiteral("kept/case.tar"), ArchiverFamily::Tar}}) {
        SCOPED_TRACE(source.toStdString());
        if (!built(family))
            continue;
        const QString archive = inDir + QFileInfo(source).fileName();
        QFile::remove(archive);
        ASSERT_TRUE(QFile::copy(dataDir() + source, archive));
        log.lines.clear();
        appSettings().extract.postAction = PostDelete;
        const ExtractResult r = Archive_Extract(archive, fat, 0, realHost());
        EXPECT_EQ(r.code, 1) << (log.lines.join(u'\n') + u'\n' + r.report).toStdString();
        EXPECT_TRUE(r.report.contains(u"readme.txt")) << r.report.toStdString();
        EXPECT_EQ(log.lines.last(), QStringLiteral("　解凍できませんでした"));
        EXPECT_TRUE(QFileInfo::exists(archive));
        const QString target = fat + BaseName_Get(archive) + u'/';
        EXPECT_EQ(fileText(target + QStringLiteral("README.TXT")), QStringLiteral("upper case\n"));
        EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("README.TXT")});
    }
}

} // namespace
} // namespace pelimoor::testing
