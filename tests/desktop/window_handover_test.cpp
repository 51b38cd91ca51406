// One window per session: a real second start of the program hands its
// archives over a real local socket in the user's runtime folder and ends
// without touching the settings; during a run they wait for its end.
#include "app/window_handover.h"
#include "tests/gui_batch/batch_window_fixture.h"
#include "tests/support/window_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace pelimoor::testing {
namespace {

class WindowHandoverTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        runtime_ = makeFolder(QStringLiteral("runtime"));
        QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.toLocal8Bit());
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
        WindowTest::TearDown();
    }
    // Runs the real program with `arguments` in `folder`, its settings in a
    // folder of their own, until it ends; the test's event loop keeps running
    // meanwhile, so its window can take the hand-over.
    int secondStart(const QStringList &arguments, const QString &folder, const QString &config) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/trivo32"), arguments);
        if (!program.waitForStarted(10000))
            return -1;
        if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000)) {
            program.kill();
            program.waitForFinished();
            return -2;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -3;
    }
    QString runtime_;
    QByteArray previousRuntime_;
};

TEST_F(WindowHandoverTest, ASecondStartHandsItsArchivesToTheWindowAndEnds) {
    const QString archives = makeFolder(QStringLiteral("archives"));
    makeFiles(archives, {QStringLiteral("one.lzh"), QStringLiteral("two words.zip")});
    const QString out = makeFolder(QStringLiteral("out"));
    frmMain &w = startWindow();
    w.dlbDirOut->setPath(out);
    WindowHandover handover(QStringLiteral("trivo32"));
    ASSERT_EQ(handover.start(QString(), home_), WindowHandover::Start::First);
    handover.setReceiver(
        [&w](const QString &text, const QString &folder) { w.CommandLine_Receive(text, folder); });
    EXPECT_TRUE(QFileInfo(handover.socketPath()).absolutePath() == runtime_);

    const QString childConfig = makeFolder(QStringLiteral("second-config"));
    // Relative names are taken in the second start's folder.
    ASSERT_EQ(
        secondStart({QStringLiteral("one.lzh"), QStringLiteral("two words.zip"), QStringLiteral("gone.lzh")},
                    archives, childConfig),
        0);
    EXPECT_EQ(w.queueEntries(), (QStringList{archives + QStringLiteral("/one.lzh"),
                                             archives + QStringLiteral("/two words.zip")}));
    // Opened with archives: the output pane is at their folder.
    EXPECT_EQ(QFileInfo(w.dlbDirOut->path()).canonicalFilePath(), QFileInfo(archives).canonicalFilePath());
    // The second process wrote no settings of its own.
    EXPECT_FALSE(QFileInfo::exists(childConfig + QStringLiteral("/TRIVO.ini")));
}

TEST_F(WindowHandoverTest, WithoutAWindowTheStartListensEvenOverALeftSocketFile) {
    WindowHandover first(QStringLiteral("trivo32"));
    QFile left(first.socketPath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly)); // a window that ended abnormally left it
    left.close();
    EXPECT_FALSE(first.windowRunning());
    ASSERT_EQ(first.start(QString(), home_), WindowHandover::Start::First);
    EXPECT_TRUE(first.windowRunning());
    // The socket is the owner's only.
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFileDevice::Permissions());
    // The other program keeps its own window.
    WindowHandover other(QStringLiteral("pelimor"));
    EXPECT_FALSE(other.windowRunning());
}

TEST_F(WindowHandoverTest, ArchivesHandedDuringARunAreQueuedWhenItEnds) {
    ScriptedArchivers &libs = scriptedLibraries();
    const QString in = makeFolder(QStringLiteral("in"));
    makeFiles(in, {QStringLiteral("a.lzh"), QStringLiteral("late.lzh")});
    const QString out = makeFolder(QStringLiteral("out"));
    frmMain &w = startWindow(in + QStringLiteral("/a.lzh"));
    w.dlbDirOut->setPath(out);
    LibraryGate gate;
    libs.lzh().onExtract = [&gate](const QByteArray &) { gate.enterAndWait(); };
    QStringList duringRun;
    gate.whenHeld([&] {
        w.CommandLine_Receive(QStringLiteral("late.lzh"), in);
        duringRun = w.queueEntries();
    });
    w.btnTrivo_Click(0);
    EXPECT_TRUE(gate.heldSeen);
    EXPECT_EQ(duringRun, QStringList{in + QStringLiteral("/a.lzh")});
    // a.lzh was extracted into the output folder and left the queue; the
    // late one waits in it, the output pane now at its folder.
    ASSERT_EQ(libs.lzh().extractCalls.size(), 1);
    EXPECT_TRUE(libs.lzh().extractCalls.front().contains(out.toLocal8Bit()));
    EXPECT_EQ(w.queueEntries(), QStringList{in + QStringLiteral("/late.lzh")});
    EXPECT_EQ(w.dlbDirOut->path(), in);
}

} // namespace
} // namespace pelimoor::testing
