// The end-of-run notice on a private session bus of its own (a real
// dbus-daemon) with a recording notification server in a second process:
// sent with the counts when the window is not active, not sent when it is,
// and a run without a server ends as usual.
#include "archivers/include/archiver_api.h"
#include "mainwin/run_summary.h"
#include "tests/support/window_fixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace pelimoor::testing {
namespace {

// Drives the main window through a run of three archives and reads back what reached the desktop's
// notification service. A notice travels over the suite's private bus to the recorder process,
// which appends it to the file at record_, and notices() reads that file. The order matters: the
// recorder must be ready before the run, and roundTrip must come before notices(), or a notice
// still under way could be missed.
class RunNoticeTest : public WindowTest {
  protected:
    // One private bus for the whole suite: a process keeps the session bus
    // it first connected to.
    static void SetUpTestSuite() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        bus_ = new QProcess;
        // With --nofork the daemon stays the direct child, so kill() in TearDownTestSuite ends it;
        // its address arrives on standard output.
        bus_->start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
        if (!bus_->waitForStarted(10000) || !bus_->waitForReadyRead(10000))
            return;
        address_ = bus_->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    static void TearDownTestSuite() {
        if (bus_) {
            bus_->kill();
            bus_->waitForFinished();
        }
        delete bus_;
        bus_ = nullptr;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void SetUp() override {
        WindowTest::SetUp();
        // The address is stored only after the daemon has started and printed it, so an empty one
        // means there is no bus to test on.
        if (address_.isEmpty())
            GTEST_SKIP() << "no private session bus: dbus-daemon (package dbus) is missing or did not start";
        record_ = root_.filePath(QStringLiteral("notices.txt"));
    }
    void TearDown() override {
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.kill();
            recorder_.waitForFinished();
        }
        WindowTest::TearDown();
    }
    void startRecorder() {
        // This environment already holds the DBUS_SESSION_BUS_ADDRESS set for the suite, which
        // puts the recorder on the private bus.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        recorder_.setProcessEnvironment(env);
        recorder_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/notification-recorder"),
                        {record_});
        ASSERT_TRUE(recorder_.waitForStarted(10000));
        ASSERT_TRUE(recorder_.waitForReadyRead(10000));
        // The recorder prints this only after it owns the service name, so a run started
        // afterwards finds a server.
        ASSERT_EQ(recorder_.readLine().trimmed(), QByteArray("ready"));
    }
    // A round trip to the server: every notice sent before it was recorded.
    void roundTrip() {
        QDBusInterface server(QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"),
                              QStringLiteral("org.freedesktop.Notifications"));
        // The recorder flushes each line before it returns from Notify, so its answer to this
        // later call shows that earlier ones are in the file. Without it, an empty list would not
        // prove that nothing was sent.
        QDBusReply<QStringList> reply = server.call(QStringLiteral("GetCapabilities"));
        ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
    }
    QStringList notices() const {
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Three archives, the second failing, extracted by Trivo解凍.
    void runThree(frmMain &w) {
        ScriptedLibrary &lzh = scriptedLibraries().lzh();
        // Sets the result on each extraction, so the failure of b.lzh does not stick to c.lzh.
        lzh.onExtract = [&lzh](const QByteArray &cmdLine) {
            lzh.extractResult = cmdLine.contains("b.lzh") ? ARC_ERROR_DAMAGED : 0;
        };
        const QString in = makeFolder(QStringLiteral("in"));
        makeFiles(in, {QStringLiteral("a.lzh"), QStringLiteral("b.lzh"), QStringLiteral("c.lzh")});
        for (const char *name : {"a.lzh", "b.lzh", "c.lzh"})
            w.ltbKaitouIn->addItem(in + u'/' + QLatin1String(name));
        w.dlbDirOut->setPath(makeFolder(QStringLiteral("out")));
        w.RunButton_Check();
        w.btnTrivo_Click(0);
    }
    // The user at another window: one of the test's own becomes the active one.
    bool activateElsewhere() {
        // The widget is a fixture member, so it is still there as the other window while the run
        // goes on.
        elsewhere_.show();
        elsewhere_.activateWindow();
        return QTest::qWaitForWindowActive(&elsewhere_);
    }
    QWidget elsewhere_;
    static inline QProcess *bus_ = nullptr;
    static inline QByteArray address_;
    QProcess recorder_;
    QString record_;
};

TEST_F(RunNoticeTest, AnInactiveWindowTellsTheCountsOnTheDesktop) {
    startRecorder();
    scriptedLibraries();
    frmMain &w = startWindow();
    ASSERT_TRUE(activateElsewhere());
    ASSERT_FALSE(w.isActiveWindow());
    runThree(w);
    roundTrip();
    // Of three archives b.lzh fails, which leaves 3 - 1 = 2 extracted. The final tab is followed
    // by an empty body.
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Pelimoor\t3 件中 2 件を解凍しました（1 件失敗）\t")});
}

TEST_F(RunNoticeTest, AnActiveWindowSendsNothing) {
    startRecorder();
    scriptedLibraries();
    frmMain &w = startWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    runThree(w);
    roundTrip();
    EXPECT_EQ(notices(), QStringList());
}

// No recorder is started here, so nothing on the private bus owns the notification name.
TEST_F(RunNoticeTest, WithoutANotificationServerTheRunEndsAsUsual) {
    scriptedLibraries();
    frmMain &w = startWindow();
    ASSERT_TRUE(activateElsewhere());
    runThree(w);
    EXPECT_EQ(w.lstExec->line(w.lstExec->count() - 1), QStringLiteral("全て終了しました"));
    // One of the three queued entries is left, as many as there were failures.
    EXPECT_EQ(w.queueEntries().size(), 1);
}

TEST(RunSummary, CountsInOneLine) {
    struct SummaryCase {
        RunCounts counts;
        const char *text;
    };
    // The counts are total, extracted, failed, and whether the run was stopped. With {10, 3, 1,
    // true}, 3 + 1 = 4 archives were handled and the other 6 are not mentioned; a failure count of
    // zero is left out of the text.
    const SummaryCase cases[] = {
        {{10, 10, 0, false}, "10 件中 10 件を解凍しました"},
        {{10, 9, 1, false}, "10 件中 9 件を解凍しました（1 件失敗）"},
        {{10, 3, 1, true}, "10 件中 3 件を解凍しました（1 件失敗、中断）"},
        {{4, 0, 0, true}, "4 件中 0 件を解凍しました（中断）"},
    };
    for (const SummaryCase &c : cases)
        EXPECT_EQ(RunSummary_Text(c.counts), QString::fromUtf8(c.text));
}

} // namespace
} // namespace pelimoor::testing
