// Whole runs of pelimoor-batch through the real libraries: the printed log,
// the extracted trees, exit codes, relative paths, and a settings store that
// is read and never written.
#include "engine/archiver_family.h"
#include "tests/support/folder_tree.h"
#include "tests/support/long_tar_gz.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace pelimoor {
namespace {

// Starts pelimoor-batch on copies of fixture archives and compares its printed lines, exit status
// and output tree with exact expectations. Each test has a temporary root with in, out and config
// folders; archive() fills the first, and the settings file lives in the last. Plain runs go
// through run(), while tests that send a signal mid-run or need a terminal set up their own
// QProcess with the same settings folder. The statuses expected are 0 when every archive was
// extracted, 1 when some failed, 2 when the run was cut short and 64 for a bad command line. Tests
// skip when a library they check for is not beside the program.
QString data(const QString &name) {
    return QStringLiteral(PELIMOOR_TESTDATA "/engine/") + name;
}

bool built(ArchiverFamily f) {
    return QFileInfo(QFileInfo(QStringLiteral(PELIMOOR_BATCH)).dir().filePath(libraryFileName(f))).isFile();
}

// An exit of -1 means the program did not end normally; run() sets it so that a crash cannot pass
// for one of the expected statuses.
struct BatchRun {
    int exit = -1;
    QStringList out;
    QString err;
};

class PelimoorBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // missing root or folder.
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        ASSERT_TRUE(r.mkpath(QStringLiteral("in")) && r.mkpath(QStringLiteral("out")) &&
                    r.mkpath(QStringLiteral("config")));
        in = root.path() + QStringLiteral("/in/");
        // Both in and out end in a slash, so the tests append names to them directly; root.path()
        // has none and needs one added.
        out = root.path() + QStringLiteral("/out/");
        ini = root.path() + QStringLiteral("/config/TRIVO.ini");
    }
    // Passing a second name renames the copy, which matters because the name decides both the
    // format and the output folder. It is required for fixtures such as ../7z/tree_PPMd.7z, whose
    // path would otherwise lead out of the in folder. An existing target is not overwritten and
    // fails the expectation.
    QString archive(const QString &fixture, const QString &as = {}) {
        const QString target = in + (as.isEmpty() ? fixture : as);
        EXPECT_TRUE(QFile::copy(data(fixture), target)) << fixture.toStdString();
        return target;
    }
    BatchRun run(const QStringList &args, const QString &cwd = {},
                 const QString &program = QStringLiteral(PELIMOOR_BATCH)) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
        // LC_ALL outranks LANG and the other LC_ variables, so setting both fixes the language
        // whatever the calling environment holds. With locale empty the child inherits the
        // environment's own.
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LANG"), locale);
            env.insert(QStringLiteral("LC_ALL"), locale);
        }
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd.isEmpty() ? root.path() : cwd);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        BatchRun r;
        // exitCode() has no meaning after a crash, hence the test of exitStatus() first.
        r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Blank lines are dropped, including the empty piece after the final newline, so the line
        // counts in the tests cover printed text only.
        r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QString locale; // LANG and LC_ALL of the runs, when set
    // Sorting by name makes the result comparable with a fixed list. Hidden entries are not
    // listed.
    QStringList entries(const QString &folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir root{QStringLiteral("/tmp/pelimoor-batch-XXXXXX")};
    QString in, out, ini;
};

// Both texts begin with a full-width space that is part of the log line; an ordinary space there
// would break the exact comparisons.
const QString kOk = QStringLiteral("　解凍正常終了しました");
const QString kFail = QStringLiteral("　解凍できませんでした");

TEST_F(PelimoorBatch, HelpAndUsageErrors) {
    const BatchRun help = run({"--help"});
    EXPECT_EQ(help.exit, 0);
    ASSERT_FALSE(help.out.isEmpty());
    EXPECT_TRUE(help.out.first().startsWith(QStringLiteral("Usage: pelimoor-batch")));

    // Each row breaks one rule: an unknown switch, a mode out of range, no output folder, an
    // output folder that does not exist, no archive, and a switch without its value. The file
    // a.lzh is never created, as these runs must end before any archive is opened.
    const QList<QStringList> bad = {{"--bogus", "--out", out, in + "a.lzh"},
                                    {"--mode", "9", "--out", out, in + "a.lzh"},
                                    {in + "a.lzh"},
                                    {"--out", root.path() + "/nowhere", in + "a.lzh"},
                                    {"--out", out},
                                    {"--out"}};
    for (const QStringList &args : bad) {
        const BatchRun r = run(args);
        EXPECT_EQ(r.exit, 64) << args.join(u' ').toStdString();
        // Usage errors leave standard output empty, unlike --help, which prints its usage text
        // there.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("pelimoor-batch: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
    }
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST_F(PelimoorBatch, ExtractsEveryArchiveAndPrintsTheLog) {
    struct Item {
        QString fixture, as;
        ArchiverFamily family;
        QString line, folder, probe; // extraction line, folder made (upper case by default), a file in it
    };
    // An empty second field keeps the fixture's name. The folder follows from the copy's name:
    // readme.txt.gz loses .gz and gives README.TXT, while treexz.tar.xz loses both endings and
    // gives TREEXZ.
    const Item items[] = {
        {"h1_tree.lzh", "ツリー.lzh", ArchiverFamily::Lzh, "　ＬＺＨ解凍中です", "ツリー",
         "dir1/sub/deep.txt"},
        {"sjis_h0.lzh", "", ArchiverFamily::Lzh, "　ＬＺＨ解凍中です", "SJIS_H0", "日本語/ソフト表.txt"},
        {"cp932_name.zip", "", ArchiverFamily::Zip, "　ＺＩＰ解凍中です", "CP932_NAME", "表.txt"},
        {"tree.tgz", "", ArchiverFamily::Tar, "　ＴＡＲ解凍中です", "TREE", "dir1/sub/deep.txt"},
        {"readme.txt.gz", "", ArchiverFamily::Tar, "　ＴＡＲ解凍中です", "README.TXT", "readme.txt"},
        {"tree_mszip.cab", "", ArchiverFamily::Cab, "　ＣＡＢ解凍中です", "TREE_MSZIP", "readme.txt"},
        {"sjis_name.arj", "", ArchiverFamily::Arj, "　ＡＲＪ解凍中です", "SJIS_NAME", "日本語/メモ.txt"},
        {"readme_sjis.ish", "", ArchiverFamily::Ish, "　ＩＳＨ解凍中です", "README_SJIS", "README.TXT"},
        // The families after the six, each through its own row and gate.
        {"../7z/tree_PPMd.7z", "tree7.7z", ArchiverFamily::SevenZip, "　７Ｚ解凍中です", "TREE7",
         "sub/data.bin"},
        {"../rar/test_read_format_rar5_solid.rar", "solid.rar", ArchiverFamily::Rar, "　ＲＡＲ解凍中です",
         "SOLID", "test1.bin"},
        {"../rar/test_read_format_rar_unicode.rar", "uni.rar", ArchiverFamily::Rar, "　ＲＡＲ解凍中です",
         "UNI", "表だよ/漢字長いファイル名long-filename-in-漢字.txt"},
        {"../tar/tree_gnu.tar.xz", "treexz.tar.xz", ArchiverFamily::Tar, "　ＴＡＲ解凍中です", "TREEXZ",
         "sub/日本語.txt"},
        {"../tar/tree_bsd.tzst", "tree_bsd.tzst", ArchiverFamily::Tar, "　ＴＡＲ解凍中です", "TREE_BSD",
         "sub/data.bin"},
        {"../tar/plain.txt.zst", "plain.txt.zst", ArchiverFamily::Tar, "　ＴＡＲ解凍中です", "PLAIN.TXT",
         "plain.txt"},
    };
    QStringList args = {"--out", out};
    QStringList expected;
    QList<const Item *> used;
    for (const Item &item : items) {
        // Arguments and expected lines grow in the same loop, so leaving out a family that is not
        // built keeps the two in step.
        if (!built(item.family))
            continue;
        const QString path = archive(item.fixture, item.as);
        args.append(path);
        // The log shortens the path by replacing the temporary folder's name with dots, so
        // /tmp/pelimoor-batch-ab12cd/in/tree.tgz reads /tmp/.../in/tree.tgz. That makes the line
        // predictable although the folder name is random. Each archive that succeeds adds three
        // lines: header, extraction, result.
        expected << QStringLiteral("[ /tmp/.../in/") + QFileInfo(path).fileName() + QStringLiteral(" ]")
                 << item.line << kOk;
        used.append(&item);
    }
    if (used.isEmpty())
        GTEST_SKIP() << "no archiver library is built yet";
    expected << QStringLiteral("全て終了しました");
    const BatchRun r = run(args);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, expected);
    for (const Item *item : used)
        EXPECT_TRUE(QFileInfo(out + item->folder + u'/' + item->probe).isFile())
            << item->fixture.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ini)); // nothing was written to the store
}

TEST_F(PelimoorBatch, SomeFailExitOne) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    const QString good = archive(QStringLiteral("h1_tree.lzh"));
    // The content is a good LZH archive, but the ending .sit belongs to no known format. It fails
    // before an extraction starts, so its log has two lines where the damaged archive has three.
    const QString unknown = archive(QStringLiteral("h1_tree.lzh"), QStringLiteral("notes.sit"));
    const QString damaged = archive(QStringLiteral("corrupt_crc.lzh"));
    const BatchRun r = run({"--mode", "1", "--out", out, unknown, damaged, good});
    EXPECT_EQ(r.exit, 1);
    // This has to be fatal, since last() must not be called on an empty list. The smallest passing
    // log is two lines for notes.sit, three for corrupt_crc.lzh and the closing line.
    ASSERT_GE(r.out.size(), 6);
    EXPECT_EQ(r.out.mid(0, 2), QStringList({"[ /tmp/.../in/notes.sit ]", kFail}));
    EXPECT_EQ(r.out.mid(2, 3), QStringList({"[ /tmp/.../in/corrupt_crc.lzh ]", "　ＬＺＨ解凍中です", kFail}));
    EXPECT_EQ(r.out.last(), QStringLiteral("全て終了しました"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("dir1/sub/deep.txt")).isFile()); // mode 1: into DIR itself
}

TEST_F(PelimoorBatch, RelativePathsAgainstTheCurrentFolder) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    archive(QStringLiteral("h1_tree.lzh"));
    // The child starts inside the in folder, so ../out resolves to the root's out folder and the
    // bare archive name is found. The mode is given here in its form with an equals sign.
    const BatchRun r = run({"--mode=3", "--out", "../out", "h1_tree.lzh"}, in);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // The header shows the full path although the argument was relative. value(0) yields an empty
    // string if nothing was printed, so the check fails instead of indexing out of range.
    EXPECT_EQ(r.out.value(0), QStringLiteral("[ /tmp/.../in/h1_tree.lzh ]"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("H1_TREE.LZH/readme.txt")).isFile());
}

TEST_F(PelimoorBatch, StoredSettingsAreUsedAndNeverWritten) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    // Each setting has a visible effect below: File=2 moves the archive, UCase=False keeps the
    // folder name in lower case, and Zip=False turns the ZIP family off.
    const QByteArray stored = "[Pelimoor%20Win32]\nFile=2\nUCase=False\nLzh_Opt=x -+\nZip=False\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    // Read-only permissions stop a write in place, but the file could still be replaced through
    // its folder, and root ignores them. The content and the folder listing are therefore compared
    // at the end too.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString lzh = archive(QStringLiteral("h1_tree.lzh"));
    const QString zip = archive(QStringLiteral("tree_deflate.zip"));
    const BatchRun r = run({"--mode", "2", "--out", out, lzh, zip});
    // The disabled ZIP family counts as a failed archive, which makes the status 1; its log goes
    // straight from header to failure with no extraction line.
    EXPECT_EQ(r.exit, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringList({"[ /tmp/.../in/h1_tree.lzh ]", "　ＬＺＨ解凍中です", kOk,
                                  "[ /tmp/.../in/tree_deflate.zip ]", kFail, "全て終了しました"}));
    // File=2 moved the archive into its folder, cut before its first digit.
    EXPECT_FALSE(QFileInfo::exists(lzh));
    // Mode 2 cuts h1_tree before the 1, leaving h, and the stored UCase=False keeps it from
    // becoming H.
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("h/h1_tree.lzh")).isFile());
    // The move applies to extracted archives; the one that failed stays where it was.
    EXPECT_TRUE(QFileInfo::exists(zip));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
    // The listing also catches a lock or temporary file left beside the settings.
    EXPECT_EQ(entries(root.path() + QStringLiteral("/config")), QStringList({"TRIVO.ini"}));
}

TEST_F(PelimoorBatch, AnUnwritableOutputStopsTheRunExitTwo) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    // Permission bits do not hold root back, so the folder below would still be writable and the
    // run would succeed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    const QString a = archive(QStringLiteral("h1_tree.lzh"));
    const QString b = archive(QStringLiteral("sjis_h0.lzh"));
    // Read and execute let the program list and enter the folder but not create anything in it.
    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
    const BatchRun r = run({"--mode", "1", "--out", out, a, b});
    // Write permission comes back before the checks, so whatever their outcome the temporary root
    // can be deleted.
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(r.exit, 2);
    // The second archive has no header at all: an output that cannot be written ends the run
    // instead of failing one archive after another, and the closing line says it was broken off.
    EXPECT_EQ(r.out, QStringList({"[ /tmp/.../in/h1_tree.lzh ]", "　ＬＺＨ解凍中です",
                                  "　解凍先が書き込みできません", kFail, "中断しました"}));
}

// Ctrl-C between or during small archives: no later archive is started; the
// one being extracted is either finished or stopped (and then failed).
TEST_F(PelimoorBatch, InterruptStopsTheRun) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    // Mode 0: every archive gets a folder of its own, so none logs skipped files
    // and each finished archive writes exactly three lines.
    QStringList args = {"--mode", "0", "--out", out};
    // The copies are named a0000.lzh to a0299.lzh. Their number keeps the run busy long enough for
    // the signal to arrive before the last one.
    for (int i = 0; i < 300; ++i)
        args.append(
            archive(QStringLiteral("h1_tree.lzh"), QStringLiteral("a%1.lzh").arg(i, 4, 10, QChar(u'0'))));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PELIMOOR_BATCH), args);
    // Waiting for the first output shows that the run has begun. A signal sent straight after
    // start() could reach the process before it is ready to handle it.
    ASSERT_TRUE(p.waitForReadyRead(30000));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // A normal exit shows that the program caught SIGINT and ended by itself; death by the signal
    // would be reported as a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.last(), QStringLiteral("中断しました"));
    EXPECT_TRUE(lines[lines.size() - 2] == kOk || lines[lines.size() - 2] == kFail)
        << lines[lines.size() - 2].toStdString();
    // Header lines are the ones that contain an opening bracket and a space, so their number is
    // the number of archives begun. Fewer than 300 proves that the run stopped early.
    const qsizetype headers = lines.filter(QStringLiteral("[ ")).size();
    EXPECT_LT(headers, 300) << headers;
    // Every archive begun must have its full three lines, even the one that was interrupted. Five
    // headers, for instance, need 5 * 3 + 1 = 16 lines, the last being the closing line.
    EXPECT_EQ(lines.size(), headers * 3 + 1);
}

// What a process has written so far (/proc/PID/io), 0 when it cannot be read.
qint64 bytesWritten(qint64 pid) {
    // The wchar counter grows with every write call, whether or not the data has reached the disk,
    // so it follows the extraction as it goes. The returned 0 simply lets a polling caller try
    // again.
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// SIGTERM and SIGINT in the middle of a 3 GiB entry: the entry stops at its
// next chunk and leaves no file, the entry completed before it stays, the
// archive fails, no later archive is tried, and the exit status is 2.
TEST_F(PelimoorBatch, StopSignalStopsTheArchiveAtItsNextChunk) {
    if (!built(ArchiverFamily::Tar) || !built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libtar32.so or libunlha32.so is not built";
    const QString longArchive = in + QStringLiteral("long.tar.gz");
    testutil::writeLongTarGz(longArchive.toStdString(), 48);
    const QString after = archive(QStringLiteral("h1_tree.lzh"));
    // Each signal gets a destination folder named after its number, so the second round starts
    // with an empty tree although it reuses the same archives.
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        const QString dest = out + QString::number(sig);
        ASSERT_TRUE(QDir().mkpath(dest));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELIMOOR_BATCH), {"--mode", "0", "--out", dest, longArchive, after});
        ASSERT_TRUE(p.waitForStarted());
        // Well into the big entry: 256 MiB written.
        QElapsedTimer waited;
        waited.start();
        // Reaching 256 MiB means that the small entry before the big one is complete and the big
        // one is far from its end. The 30 second limit keeps a stalled extraction from looping
        // here forever.
        while (bytesWritten(p.processId()) < (qint64(256) << 20) && p.state() == QProcess::Running &&
               waited.elapsed() < 30000)
            QThread::msleep(5);
        ASSERT_EQ(p.state(), QProcess::Running) << "the extraction ended before the signal";
        // The timer starts right before the signal, so it measures the time from signal to exit.
        // The figure is recorded and printed, not compared with a limit; only the 60 second wait
        // bounds it.
        QElapsedTimer stop;
        stop.start();
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        const qint64 stopMs = stop.elapsed();
        RecordProperty(sig == SIGTERM ? "sigterm_stop_ms" : "sigint_stop_ms", static_cast<int>(stopMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Exactly four lines are allowed: header, extraction, failure and the closing line. A
        // header for the second archive would make it more, so this also proves that it was not
        // tried.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith(u"[ ") && lines[0].endsWith(u"long.tar.gz ]"))
            << lines[0].toStdString();
        EXPECT_EQ(lines.mid(1), (QStringList{"　ＴＡＲ解凍中です", kFail, "中断しました"}));
        // Only the entry completed before the stop; no trace of big.bin.
        EXPECT_EQ(treeOf(dest), (QStringList{"LONG", "LONG/first.txt"}));
        QFile first(dest + QStringLiteral("/LONG/first.txt"));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        EXPECT_EQ(first.readAll(), QByteArray("first\n"));
        EXPECT_TRUE(QFileInfo::exists(longArchive));
        std::printf("stop after the signal: %lld ms\n", static_cast<long long>(stopMs));
    }
}

// --verbose prints the library's report of a failed archive to standard
// error; the log on standard output stays as it is without the switch.
TEST_F(PelimoorBatch, VerbosePrintsTheLibraryReportOfAFailedArchive) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    const QString good = archive(QStringLiteral("h1_tree.lzh"));
    // The ending .lzh is known, so the file gets as far as the LZH library, and it is that
    // library's report which --verbose prints below.
    const QString bad = in + QStringLiteral("broken.lzh");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no archive at all");
    }
    // Separate output folders keep the second run from meeting files that the first one extracted.
    ASSERT_TRUE(QDir(out).mkpath(QStringLiteral("a")) && QDir(out).mkpath(QStringLiteral("b")));
    const BatchRun plain = run({"--out", out + "a", good, bad});
    const BatchRun verbose = run({"--verbose", "--out", out + "b", good, bad});
    EXPECT_EQ(plain.exit, 1);
    EXPECT_EQ(verbose.exit, 1);
    for (QString &line : const_cast<QStringList &>(plain.out))
        line.replace(out + "a", out + "b");
    EXPECT_EQ(verbose.out, plain.out);
    // The failure shows in the log and the exit status, but without the switch nothing goes to
    // standard error.
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    const QStringList err = verbose.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(err.size(), 2) << verbose.err.toStdString();
    EXPECT_EQ(err[0], bad); // only the failed archive
    EXPECT_TRUE(err[1].startsWith(QStringLiteral("  failed (32786, not an archive of this kind)")))
        << err[1].toStdString();

    // Under a Japanese locale the report reads Japanese, its code as it is.
    locale = QStringLiteral("ja_JP.UTF-8");
    ASSERT_TRUE(QDir(out).mkpath(QStringLiteral("c")));
    const BatchRun japanese = run({"--verbose", "--out", out + "c", good, bad});
    const QStringList jaErr = japanese.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(jaErr.size(), 2) << japanese.err.toStdString();
    EXPECT_TRUE(jaErr[1].startsWith(QStringLiteral("  失敗 (32786, この形式の圧縮ファイルではありません)")))
        << jaErr[1].toStdString();
}

// Archives named in CP932 bytes, handed over by a shell's glob as the raw
// argv: each is extracted into a folder with the decoded name, the log shows
// the names decoded, and a failure before any library names its reason.
TEST_F(PelimoorBatch, ArchivesNamedInCp932BytesFromTheShell) {
    // These six bytes are three characters in CP932 but not valid UTF-8, so a QString cannot carry
    // them to the file system unchanged. Names built from them stay byte arrays until they reach
    // the disk.
    const QByteArray testo = "\x83\x65\x83\x58\x83\x67"; // テスト
    struct Sample {
        QString fixture;
        ArchiverFamily family;
        QByteArray extension;
    };
    const Sample samples[] = {{"h1_tree.lzh", ArchiverFamily::Lzh, ".lzh"},
                              {"tree_deflate.zip", ArchiverFamily::Zip, ".zip"},
                              {"tree.tgz", ArchiverFamily::Tar, ".tgz"},
                              {"tree_mszip.cab", ArchiverFamily::Cab, ".cab"}};
    QStringList expectedFolders;
    for (const Sample &sample : samples) {
        if (!built(sample.family))
            continue;
        const QByteArray raw = QFile::encodeName(in) + testo + sample.extension;
        std::error_code ec;
        // The copy goes through std::filesystem because on Linux it passes the bytes on as they
        // are, whereas QFile would encode the name from a QString.
        ASSERT_TRUE(std::filesystem::copy_file(QFile::encodeName(data(sample.fixture)).toStdString(),
                                               raw.toStdString(), ec));
        expectedFolders.append(QStringLiteral("テスト") + QString::fromLatin1(sample.extension));
    }
    if (expectedFolders.isEmpty())
        GTEST_SKIP() << "no archiver library is built";
    // Both names end in .arc, which no family takes. The second holds a line break, to see that a
    // report about it still fits on one line.
    for (const QByteArray &name : {testo + ".arc", QByteArray("line\nbreak.arc")}) {
        std::FILE *file = std::fopen((QFile::encodeName(in) + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not an archive", file);
        std::fclose(file);
    }

    // Mode 3: each archive gets a folder of its own whole (decoded) name, in
    // capitals as the stored settings say by default.
    const BatchRun r = run({"-c", "exec \"$0\" --verbose --mode 3 --out \"$1\" \"$2\"/*", PELIMOOR_BATCH, out,
                            root.path() + QStringLiteral("/in")},
                           QString(), QStringLiteral("/bin/sh"));
    std::error_code ec;
    // The shell command uses exec, so this is the batch program's own status. It is 1 because of
    // the two .arc files, even when every real archive was extracted.
    EXPECT_EQ(r.exit, 1) << r.err.toStdString();
    for (const QString &folder : expectedFolders) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(QFileInfo(out + folder.toUpper()).isDir());
        EXPECT_FALSE(QDir(out + folder.toUpper()).isEmpty());
        // The expected names start with three decoded characters, so mid(3) leaves the ending:
        // テスト.lzh gives .lzh, and the header must read テスト.lzh. The log keeps the case of the file
        // name, while the folder checked above is in capitals.
        EXPECT_TRUE(r.out.contains(QStringLiteral("[ /tmp/.../in/テスト") + folder.mid(3) + u" ]"_qs))
            << r.out.join(u'\n').toStdString();
    }
    EXPECT_EQ(r.out.filter(kOk).size(), expectedFolders.size());
    const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
    const QString unknown = QStringLiteral("  no archive format is known for files ending in .ARC");
    // The line break appears as %0A, so each failure takes exactly two lines, path and reason. The
    // shell's glob sorts its matches, which puts the Latin name first.
    EXPECT_EQ(err, (QStringList{root.path() + u"/in/line%0Abreak.arc"_qs, unknown,
                                root.path() + u"/in/テスト.arc"_qs, unknown}))
        << r.err.toStdString();
    // QTemporaryDir works with QString names, which cannot hold the raw bytes, so the tree is
    // removed here by byte path. Passing ec keeps a failed removal from throwing.
    std::filesystem::remove_all(QFile::encodeName(root.path()).toStdString(), ec);
}

// An archive that the delete action leaves in place because an entry was
// skipped: --verbose says so and names the entry; the exit status is 0, as
// every archive was extracted.
TEST_F(PelimoorBatch, VerboseNamesWhatKeptAnArchive) {
    if (!built(ArchiverFamily::Tar))
        GTEST_SKIP() << "libtar32.so is not built";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Pelimoor%20Win32]\nFile=3\n");
    }
    // The copy needs a plain name, because no kept folder exists under in and QFile::copy does not
    // create one.
    const QString fifo = archive(QStringLiteral("kept/fifo.tar"), QStringLiteral("fifo.tar"));
    const BatchRun r = run({"--verbose", "--out", out, fifo});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // The skipped entry and the refused removal are both logged, yet the archive still ends with
    // the success line, which agrees with the status 0.
    EXPECT_EQ(r.out, QStringList({"[ /tmp/.../in/fifo.tar ]", "　ＴＡＲ解凍中です",
                                  "　スキップされたファイルが 1あります", "　削除できませんでした", kOk,
                                  "全て終了しました"}));
    EXPECT_TRUE(QFileInfo::exists(fifo));
    const QStringList err = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(err.size(), 4) << r.err.toStdString();
    EXPECT_EQ(err[0], fifo);
    EXPECT_EQ(err[1], QStringLiteral("  kept: 1 entry is not on disk, so the archive was not removed"));
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("  skipped etc/initctl: devices, FIFOs and sockets are not made")))
        << r.err.toStdString();
}

// --progress draws its line only on a terminal: through a pipe the output is
// the log alone; under script(1) the line shows which archive of how many.
TEST_F(PelimoorBatch, ProgressLineOnlyOnATerminal) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    const QString a = archive(QStringLiteral("h1_tree.lzh"));
    const BatchRun piped = run({"--progress", "--out", out, a});
    EXPECT_EQ(piped.exit, 0);
    EXPECT_EQ(piped.out.mid(1), (QStringList{"　ＬＺＨ解凍中です", kOk, "全て終了しました"}));
    // A carriage return is what redraws the progress line in place, so its absence shows that
    // nothing was drawn into the pipe.
    EXPECT_FALSE(piped.out.join(QString()).contains(u'\r'));

    // The piped half has already been checked at this point; without script(1) only the terminal
    // half is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    const QString longArchive = in + QStringLiteral("long.tar.gz");
    testutil::writeLongTarGz(longArchive.toStdString(), 4);
    ASSERT_TRUE(QDir(out).mkpath(QStringLiteral("tty")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    // The single quotes keep the inner shell from splitting or expanding the paths, which contain
    // no quote themselves.
    const QString command = QStringLiteral("'%1' --progress --out '%2' '%3'")
                                .arg(QStringLiteral(PELIMOOR_BATCH), out + "tty", longArchive);
    // With -e, script returns the exit status of the command given by -c, so the check below sees
    // the batch program's result. The recording itself goes to /dev/null.
    p.start(QStringLiteral("script"), {"-qec", command, "/dev/null"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString tty = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(tty.contains(QStringLiteral("\r[1/1]"))) << tty.toStdString();
    EXPECT_TRUE(tty.contains(QStringLiteral("全て終了しました")));
}

// A full disk: a small memory file system as the output folder (needs root).
TEST_F(PelimoorBatch, AFullDiskStopsTheRunExitTwo) {
    if (!built(ArchiverFamily::Tar) || !built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libtar32.so or libunlha32.so is not built";
    // This is the reverse of the read-only test, which skips for root, so one user never runs
    // both.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // The 64 KiB file system is mounted over the output folder, so the disk fills during the first
    // archive. A failed or unavailable mount command returns a value other than 0 and skips the
    // test.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", out}) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString zeros = archive(QStringLiteral("zeros.tar.gz"));
    const QString lzh = archive(QStringLiteral("h1_tree.lzh"));
    const BatchRun r = run({"--out", out, zeros, lzh});
    // Both listings must be taken while the file system is mounted, since its content disappears
    // with umount. The checks wait until after that, so a failure cannot leave the mount behind.
    const QStringList left = entries(out);
    const QStringList made = entries(out + QStringLiteral("ZEROS"));
    QProcess::execute(QStringLiteral("umount"), {out});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, QStringList({"[ /tmp/.../in/zeros.tar.gz ]", "　ＴＡＲ解凍中です",
                                  "　解凍する為のディスクの空きが足りません", kFail, "中断しました"}));
    // The folder made for the archive is removed when the library left it empty.
    EXPECT_TRUE(left.isEmpty() || (left == QStringList({"ZEROS"}) && !made.isEmpty()))
        << left.join(u',').toStdString();
    // Neither archive may be lost: the first was not fully extracted and the second was never
    // begun.
    EXPECT_TRUE(QFileInfo::exists(zeros) && QFileInfo::exists(lzh));
}

// The README's folder names: capitals by default, the archive's own spelling
// with UCase=False written into the settings file by hand.
TEST_F(PelimoorBatch, FolderNamesAsTheReadmeSays) {
    if (!built(ArchiverFamily::Lzh))
        GTEST_SKIP() << "libunlha32.so is not built";
    // The rows show how mode and settings combine: disk12.lzh in mode 2 is cut before its first
    // digit to DISK, and data.lzh in mode 3 keeps its ending as DATA.LZH. The last row writes
    // ucase=false in lower case and expects the same effect as UCase=False.
    const struct {
        QByteArray settings; // "" for a first run
        QString mode;
        QString archive;
        QString folder;
    } rows[] = {
        {"", "0", "data.lzh", "DATA"},
        {"", "2", "disk12.lzh", "DISK"},
        {"", "3", "data.lzh", "DATA.LZH"},
        {"[Pelimoor%20Win32]\nUCase=False\n", "0", "data.lzh", "data"},
        {"[Pelimoor%20Win32]\nucase=false\n", "3", "data.lzh", "data.lzh"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE((row.settings + ' ' + row.mode.toUtf8() + ' ' + row.archive.toUtf8()).toStdString());
        // Settings of the row before must not carry over. An empty settings field therefore means
        // that no file exists at all, not that an empty one does.
        QFile::remove(ini);
        if (!row.settings.isEmpty()) {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.settings);
        }
        // The output is rebuilt for each row because the final check expects exactly one folder in
        // it. The archive is removed too, since data.lzh occurs in several rows and the copy would
        // not overwrite it.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QFile::remove(in + row.archive);
        const QString path = archive(QStringLiteral("h1_tree.lzh"), row.archive);
        const BatchRun r = run({"--mode", row.mode, "--out", out, path});
        EXPECT_EQ(r.exit, 0) << r.out.join(u'\n').toStdString();
        EXPECT_EQ(entries(out), QStringList{row.folder});
    }
}

} // namespace
} // namespace pelimoor
