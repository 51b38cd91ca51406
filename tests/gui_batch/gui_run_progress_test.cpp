// What the main window shows and does while a run goes on, with the real
// archiver libraries (offscreen): the progress bar and caption, a stop by
// 解凍中断, Escape or the close box at the next chunk of a long archive, and
// the library's report on a failed archive in the queue.
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "mainwin/frmMain.h"
#include "mainwin/run_progress.h"
#include "mainwin/stop_signals.h"
#include "tests/support/folder_tree.h"
#include "tests/support/long_tar_gz.h"
#include "tests/support/main_window_start.h"
#include "tests/support/window_test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <unistd.h>

using namespace pelimoor;

namespace {

const QString kCaption = QStringLiteral("Pelimoor for Win32");
const QString kFail = QStringLiteral("　解凍できませんでした");
const QString kStopped = QStringLiteral("中断しました");
const QString kAllDone = QStringLiteral("全て終了しました");

QString dataPath(const char *relative) {
    return QStringLiteral(PELIMOOR_TESTDATA "/") + QString::fromUtf8(relative);
}

QStringList logLines(const frmMain &win) {
    QStringList lines;
    for (int row = 0; row < win.lstExec->count(); ++row)
        lines.append(win.lstExec->line(row));
    return lines;
}

// Runs `action` on the interface thread once the current library call has
// written `bytes`, while the run waits for the worker.
void whenWritten(frmMain &win, uint64_t bytes, std::function<void()> action) {
    auto *timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [&win, bytes, timer, action] {
        const ExtractProgress *progress = win.runProgress->extractProgress();
        if (!progress || progress->snapshot().done < bytes)
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

} // namespace

class RunProgressTest : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString in, out;

    // The real window on the real libraries, the output pane on a fresh
    // folder; nullptr when the TAR or LZH library is not built.
    std::unique_ptr<frmMain> startWindow() {
        in = root.path() + QStringLiteral("/in");
        out = root.path() + QStringLiteral("/out");
        QDir(out).removeRecursively();
        if (!QDir().mkpath(in) || !QDir().mkpath(out))
            return nullptr;
        QDir::setCurrent(root.path());
        resetAppSettings();
        setArchiverLibraries(nullptr);
        std::unique_ptr<frmMain> win = testing::startMainWindow();
        if (!win || !win->dlbDirOut->setPath(out) || !appSettings().extract.tar.available ||
            !appSettings().extract.lzh.available)
            return nullptr;
        return win;
    }

  private slots:
    // A stop during a long archive: the button is disabled and the caption
    // says so at once; the archive stops at its next chunk, leaves no file
    // for the entry being written, keeps the one completed before it, stays
    // queued, and no later archive is tried.
    void stopDuringALongArchive_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("解凍中断") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
    }
    void stopDuringALongArchive() {
        QFETCH(QString, how);
        const std::unique_ptr<frmMain> started = startWindow();
        if (!started)
            QSKIP("the TAR or LZH library is not built");
        frmMain &win = *started;
        const QString longArchive = in + QStringLiteral("/long.tar.gz");
        testutil::writeLongTarGz(longArchive.toStdString(), 48);
        const QString later = in + QStringLiteral("/later.lzh");
        QFile::remove(later);
        QVERIFY(QFile::copy(dataPath("lzh/h1_tree.lzh"), later));
        win.Queue_Add(longArchive);
        win.Queue_Add(later);
        win.RunButton_Check();
        QCOMPARE(win.ltbKaitouIn->count(), 2);
        QCOMPARE(win.windowTitle(), kCaption);
        win.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win));

        QProgressBar *bar = win.runProgress->bar();
        bool barShown = false, cancelEnabled = false, disabledAtOnce = false;
        QString runningCaption, stoppingCaption;
        whenWritten(win, uint64_t(128) << 20, [&] {
            QTest::qWait(150); // a refresh of the bar and the caption
            barShown = bar->isVisible();
            runningCaption = win.windowTitle();
            cancelEnabled = win.btnCancel->isEnabled();
            if (how == u"button")
                QTest::mouseClick(win.btnCancel, Qt::LeftButton);
            else if (how == u"escape")
                QTest::keyClick(&win, Qt::Key_Escape);
            else
                win.close();
            disabledAtOnce = !win.btnCancel->isEnabled();
            stoppingCaption = win.windowTitle();
        });
        win.btnTrivo[0]->click(); // returns when the run has ended

        QVERIFY(barShown);
        QVERIFY(cancelEnabled);
        QVERIFY2(runningCaption.startsWith(kCaption + QStringLiteral(" - 1/2")), qPrintable(runningCaption));
        QVERIFY(disabledAtOnce);
        QCOMPARE(stoppingCaption, kCaption + QStringLiteral(" - 中断しています…"));

        const QStringList lines = logLines(win);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("　ＴＡＲ解凍中です"), kFail, kStopped}));
        QCOMPARE(treeOf(out), (QStringList{"LONG", "LONG/first.txt"}));
        QCOMPARE(win.queueEntries(), (QStringList{longArchive, later}));
        QVERIFY(!bar->isVisible());
        QVERIFY(!win.btnCancel->isEnabled());
        if (how == u"close") {
            QTRY_VERIFY(!win.isVisible()); // the close that waited for the run
        } else {
            QCOMPARE(win.windowTitle(), kCaption);
            QVERIFY(win.btnTrivo[0]->isEnabled());
        }
    }

    // SIGTERM and SIGINT during a long archive: a clean stop, as the close
    // box during a run: the archive stops at its next chunk and leaves no
    // file for its entry, the run ends as cancelled, the window closes.
    void stopSignalClosesTheWindowCleanly_data() {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalClosesTheWindowCleanly() {
        QFETCH(int, sig);
        const std::unique_ptr<frmMain> started = startWindow();
        if (!started)
            QSKIP("the TAR or LZH library is not built");
        frmMain &win = *started;
        StopSignals stopSignals(&win);
        const QString longArchive = in + QStringLiteral("/long.tar.gz");
        testutil::writeLongTarGz(longArchive.toStdString(), 48);
        win.Queue_Add(longArchive);
        win.RunButton_Check();
        QString stoppingCaption;
        whenWritten(win, uint64_t(128) << 20, [&] {
            ::kill(::getpid(), sig);
            QTRY_VERIFY(stopSignals.received());
            stoppingCaption = win.windowTitle();
        });
        win.btnTrivo[0]->click();
        QVERIFY(stopSignals.received());
        QCOMPARE(stoppingCaption, kCaption + QStringLiteral(" - 中断しています…"));
        QCOMPARE(logLines(win).mid(1), (QStringList{QStringLiteral("　ＴＡＲ解凍中です"), kFail, kStopped}));
        QCOMPARE(treeOf(out), (QStringList{"LONG", "LONG/first.txt"}));
        QCOMPARE(win.queueEntries(), (QStringList{longArchive}));
        QTRY_VERIFY(!win.isVisible());
    }

    // Outside a run Escape does nothing.
    void escapeOutsideARunDoesNothing() {
        const std::unique_ptr<frmMain> started = startWindow();
        if (!started)
            QSKIP("the TAR or LZH library is not built");
        frmMain &win = *started;
        win.show();
        QTest::keyClick(&win, Qt::Key_Escape);
        QVERIFY(!win.cancelRequested());
        QCOMPARE(win.windowTitle(), kCaption);
    }

    // A failed archive stays queued and shows the library's report, or the
    // engine's reason when no library was called, when hovered; the log lines
    // are those of the run as before.
    void failedArchiveShowsTheLibraryReport() {
        const std::unique_ptr<frmMain> started = startWindow();
        if (!started)
            QSKIP("the TAR or LZH library is not built");
        frmMain &win = *started;
        const QString good = in + QStringLiteral("/good.lzh");
        const QString bad = in + QStringLiteral("/bad.lzh");
        const QString unknown = in + QStringLiteral("/notes.xyz");
        for (const QString &f : {good, bad, unknown})
            QFile::remove(f);
        QVERIFY(QFile::copy(dataPath("lzh/h1_tree.lzh"), good));
        QVERIFY(QFile::copy(dataPath("lzh/corrupt_crc.lzh"), bad));
        QFile text(unknown);
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("x") == 1);
        text.close();
        win.Queue_Add(good);
        win.Queue_Add(bad);
        win.Queue_Add(unknown);
        win.RunButton_Check();
        win.btnTrivo[0]->click();

        QCOMPARE(win.queueEntries(), (QStringList{bad, unknown}));
        const QString report = win.ltbKaitouIn->item(0)->toolTip();
        QVERIFY2(report.startsWith(QStringLiteral("failed (32787, damaged data)")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("CRC")), qPrintable(report));
        // No library was called: the engine's own reason.
        QCOMPARE(win.ltbKaitouIn->item(1)->toolTip(),
                 QStringLiteral("no archive format is known for files ending in .XYZ"));
        const QStringList lines = logLines(win);
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.mid(4, 2), (QStringList{QStringLiteral("　ＬＺＨ解凍中です"), kFail}));
        QCOMPARE(lines.mid(7), (QStringList{kFail, kAllDone}));
        QCOMPARE(win.windowTitle(), kCaption);
    }

    // An archive that the delete action leaves in place, because an entry
    // was skipped, stays queued with a report of why; the one whose entries
    // are all on disk goes, and is deleted.
    void keptArchiveStaysQueuedWithItsReport() {
        const std::unique_ptr<frmMain> started = startWindow();
        if (!started)
            QSKIP("the TAR or LZH library is not built");
        frmMain &win = *started;
        const QString good = in + QStringLiteral("/good.lzh");
        const QString devices = in + QStringLiteral("/devices.tar");
        for (const QString &f : {good, devices})
            QFile::remove(f);
        QVERIFY(QFile::copy(dataPath("lzh/h1_tree.lzh"), good));
        QVERIFY(QFile::copy(dataPath("tar/device_entries.tar"), devices));
        appSettings().extract.postAction = PostDelete;
        win.Queue_Add(good);
        win.Queue_Add(devices);
        win.RunButton_Check();
        win.btnTrivo[0]->click();

        QCOMPARE(win.queueEntries(), QStringList{devices});
        QVERIFY(!QFile::exists(good));
        QVERIFY(QFile::exists(devices));
        const QString report = win.ltbKaitouIn->item(0)->toolTip();
        QVERIFY2(report.startsWith(QStringLiteral("kept: 3 entries are not on disk")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("skipped chardev: devices, FIFOs and sockets are not made")),
                 qPrintable(report));
        const QStringList lines = logLines(win);
        QCOMPARE(lines.mid(lines.size() - 4),
                 (QStringList{QStringLiteral("　スキップされたファイルが 3あります"),
                              QStringLiteral("　削除できませんでした"),
                              QStringLiteral("　解凍正常終了しました"), kAllDone}));
    }
};

int main(int argc, char **argv) {
    return runWindowTests<RunProgressTest>(argc, argv);
}

#include "gui_run_progress_test.moc"
