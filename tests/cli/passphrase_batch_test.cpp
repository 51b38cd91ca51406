// pelimoor-batch on encrypted archives through the real libraries: the
// passphrase file, no passphrase at all, and the prompt on a real
// pseudo-terminal, which must not echo what is typed.
#include "engine/archiver_family.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelimoor {
namespace {

// Runs pelimoor-batch as a child process on copies of encrypted fixtures and checks its exit
// status, its output and the files it leaves. The fixture class gives each test a temporary root
// with an output and a settings folder, and points XDG_CONFIG_HOME there, so the user's own
// settings stay out of play. Four tests go through run(), which collects both output streams over
// pipes; the prompt test forks onto a pseudo-terminal and talks to the program through
// readUntil(). Success is judged by extracted(), which compares the results with plain copies kept
// under src/.
QString fixture(const QString &name) {
    return QStringLiteral(PELIMOOR_TESTDATA "/passphrase/") + name;
}

// A file that cannot be opened reads as empty, just like an empty one, so extracted() tests for
// existence before it compares.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool librariesBuilt() {
    const QDir bin = QFileInfo(QStringLiteral(PELIMOOR_BATCH)).dir();
    return QFileInfo(bin.filePath(libraryFileName(ArchiverFamily::Zip))).isFile() &&
           QFileInfo(bin.filePath(libraryFileName(ArchiverFamily::Arj))).isFile();
}

class PassphraseBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the folders below
        // are not needed in that case.
        if (!librariesBuilt())
            GTEST_SKIP() << "the ZIP and ARJ libraries are not built";
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("out")) &&
                    QDir(root.path()).mkpath(QStringLiteral("config")));
        out = root.path() + QStringLiteral("/out");
    }
    // The copy keeps the fixture's name because the output folder is named after it: aes256.zip
    // ends up in AES256. QFile::copy does not overwrite, so asking for the same name twice in one
    // test fails the expectation.
    QString copy(const QString &name) {
        const QString target = root.path() + u'/' + name;
        EXPECT_TRUE(QFile::copy(fixture(name), target));
        return target;
    }
    // The file is closed, and so flushed, when f goes out of scope on return; the child started
    // afterwards sees the whole content.
    QString passphraseFile(const QByteArray &content) {
        const QString path = root.path() + QStringLiteral("/pass.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    struct Result {
        int exit = -1;
        QString out, err;
    };
    Result run(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELIMOOR_BATCH), args);
        // Closing the channel gives the child end of file on standard input, so nothing can be
        // typed and no read there can wait for input.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    bool extracted(const QString &folder, const QStringList &files) {
        for (const QString &f : files)
            if (!QFile::exists(folder + u'/' + f) ||
                readAll(folder + u'/' + f) != readAll(fixture(QStringLiteral("src/") + f)))
                return false;
        return true;
    }
    QTemporaryDir root{QStringLiteral("/tmp/pelimoor-pass-XXXXXX")};
    QString out;
};

const QStringList kBoth{QStringLiteral("memo.txt"), QStringLiteral("docs/report.txt")};

TEST_F(PassphraseBatch, TheFilesFirstLineOpensEveryFamily) {
    // The terminal test opens garbled.arj with the bare word sesame, so neither the carriage
    // return nor the second line may become part of the passphrase here.
    const QString pass = passphraseFile("sesame\r\nsecond line is never read\n");
    const Result r = run({"--out", out, "--passphrase-file", pass, copy("zipcrypto.zip"), copy("aes256.zip"),
                          copy("garbled.arj")});
    EXPECT_EQ(r.exit, 0) << r.out.toStdString() << r.err.toStdString();
    for (const char *folder : {"ZIPCRYPTO", "AES256", "GARBLED"})
        EXPECT_TRUE(extracted(out + u'/' + QLatin1String(folder), kBoth)) << folder;
    EXPECT_FALSE(r.out.contains(u"sesame"));
}

TEST_F(PassphraseBatch, AWrongOneFailsThatArchiveAndTheBatchGoesOn) {
    const QString pass = passphraseFile("not the one\n");
    const Result r = run({"--verbose", "--out", out, "--passphrase-file", pass, copy("aes128.zip"),
                          copy("garbled-mixed.arj")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/AES128/memo.txt")));
    // The mixed archive shows that a wrong passphrase costs just the entries that need it:
    // readme.txt comes out whole while memo.txt in the same archive does not.
    EXPECT_TRUE(extracted(out + QStringLiteral("/GARBLED-MIXED"), {QStringLiteral("readme.txt")}));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/GARBLED-MIXED/memo.txt")));
    EXPECT_TRUE(r.err.contains(u"wrong passphrase")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(u"not the one") || r.out.contains(u"not the one"));
}

TEST_F(PassphraseBatch, AnUnreadableFileIsABadCommandLine) {
    const Result r = run(
        {"--out", out, "--passphrase-file", root.path() + QStringLiteral("/missing"), copy("zipcrypto.zip")});
    EXPECT_EQ(r.exit, 64);
    EXPECT_TRUE(r.err.contains(u"passphrase file")) << r.err.toStdString();
    EXPECT_TRUE(QDir(out).isEmpty());
}

TEST_F(PassphraseBatch, WithoutFileOrTerminalNothingIsAsked) {
    const Result r = run({"--verbose", "--out", out, copy("zipcrypto.zip")});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains(u"no passphrase is asked")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/ZIPCRYPTO/memo.txt")));
}

// Reads the terminal until text appears (or a few seconds pass); what was read.
std::string readUntil(int fd, const std::string &text, std::string &all) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The search covers everything collected since the first call, so text that arrived earlier
    // ends the wait at once. A caller waiting for a repeated prompt must therefore pass wording
    // that has not appeared yet.
    while (all.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Polling in steps of 100 ms returns to the deadline check when the terminal is quiet; a
        // bare read() would block past it.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        all.append(buffer, static_cast<size_t>(n));
    }
    return all;
}

TEST_F(PassphraseBatch, TheTerminalPromptAsksAgainAndShowsNothingTyped) {
    const QByteArray program = QStringLiteral(PELIMOOR_BATCH).toLocal8Bit();
    const QByteArray outArg = out.toLocal8Bit();
    const QByteArray archiveArg = copy("garbled.arj").toLocal8Bit();
    const QByteArray config = (root.path() + QStringLiteral("/config")).toLocal8Bit();
    int master = -1;
    // The child gets the new terminal as its standard streams and the parent keeps the master end.
    // A fresh Linux terminal echoes input by default, so the checks for typed text at the end pass
    // only if the program turns echo off.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        ::execl(program.constData(), program.constData(), "--out", outArg.constData(), archiveArg.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    readUntil(master, "Passphrase for garbled.arj: ", seen);
    // The assertion below leaves the test at once, so a child that never prompted has to be killed
    // before it.
    if (seen.find("Passphrase for garbled.arj: ") == std::string::npos)
        ::kill(child, SIGKILL);
    ASSERT_NE(seen.find("Passphrase for garbled.arj: "), std::string::npos) << seen;
    ASSERT_EQ(::write(master, "typed-wrong\n", 12), 12);
    // The longer text is needed because the plain prompt is already in seen and would match
    // immediately.
    readUntil(master, "Wrong passphrase. Passphrase for garbled.arj: ", seen);
    ASSERT_EQ(::write(master, "sesame\n", 7), 7);
    readUntil(master, "全て終了しました", seen);
    // The program ends by itself; one still waiting after a while is a failure, not a hang.
    int status = 0;
    bool ended = false;
    // Up to 200 polls 100 ms apart give the child about 20 seconds. If it is killed after that,
    // status records a signal and the exit check below fails as well.
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            ::usleep(100 * 1000);
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(master);
    EXPECT_TRUE(ended) << "pelimoor-batch did not end: " << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_EQ(seen.find("typed-wrong"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("sesame"), std::string::npos) << seen;
    EXPECT_TRUE(extracted(out + QStringLiteral("/GARBLED"), kBoth)) << seen;
}

} // namespace
} // namespace pelimoor
