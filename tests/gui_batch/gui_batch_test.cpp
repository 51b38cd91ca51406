// The batch run, the cancel button, the close box during a run and the two log
// commands, on the real main window (offscreen) with scripted libraries.
#include "archivers/include/archiver_api.h"
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "mainwin/frmMain.h"
#include "mainwin/library_worker.h"
#include "tests/gui_batch/batch_window_fixture.h"
#include "tests/support/main_window_start.h"
#include "tests/support/scripted_archivers.h"
#include "tests/support/window_test_main.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace pelimoor;
using namespace pelimoor::testing;

namespace {

// Last log line of a run that got through the whole queue, also when some of its archives failed
// and stay queued.
const QString kAllDone = QStringLiteral("全て終了しました");
// Last log line of a run that ended early, either by a cancel or by an error such as a full disk
// that stops the whole run.
const QString kStopped = QStringLiteral("中断しました");

// init() deletes this file before each test, so a test that finds it later knows that the window
// of that same test wrote it.
QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/TRIVO.ini");
}

// A file that is missing or cannot be opened reads as empty, so a comparison with non-empty
// content also proves that the file exists.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY returns from this helper alone: the test is recorded as failed while its caller
// runs on. The content reaches the disk when the QFile closes at the end of the function.
void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Each test gets its own folder, scripted libraries and main window from init(). A click on a run
// button comes back only after the run has ended, so whatever must happen during a run is
// registered beforehand, through onExtract, a LibraryGate or a handler for the next modal dialog.
class BatchWindowTest : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so that init() can give every test a new, empty folder and cleanup() can
    // delete it at a chosen moment.
    std::unique_ptr<QTemporaryDir> root_;
    QString in_, out_;
    // Owned here and lent to the program as a raw pointer, so it has to stay alive until
    // setArchiverLibraries(nullptr) has been called.
    std::unique_ptr<ScriptedArchivers> libs_;
    std::unique_ptr<frmMain> win_;

    // Archives a.lzh, b.lzh, ... in the input folder, queued in that order.
    QStringList queueArchives(int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            // The index becomes a letter, so n = 3 gives a.lzh, b.lzh and c.lzh; names stay within
            // the alphabet up to n = 26. The content is no real archive, because the scripted
            // library decides the outcome.
            const QString path = in_ + u'/' + QChar(u'a' + i) + QStringLiteral(".lzh");
            writeFile(path, "archive");
            win_->ltbKaitouIn->addItem(path);
            paths.append(path);
        }
        // The items were put straight into the list, so the run buttons must be brought up to date
        // here: a disabled button ignores the mouse click that should start the run.
        win_->RunButton_Check();
        return paths;
    }
    // The library answers `code` for the archive whose name is in the command line.
    void failOn(const QString &name, int32_t code) {
        ScriptedLibrary &lzh = libs_->lzh();
        // The hook runs long after failOn() has returned, hence the copies of name and code. It
        // sets the result at every call, back to 0 for other names; otherwise one failure would
        // carry over to the archives after it.
        lzh.onExtract = [&lzh, name, code](const QByteArray &cmdLine) {
            lzh.extractResult = cmdLine.contains(name.toLocal8Bit()) ? code : 0;
        };
    }
    // The state expected after every run, however it ended: panels and menus usable, cancel button
    // off, cancel flag cleared and no queue entry selected. It is the counterpart of isLocked().
    void checkUnlocked() {
        QVERIFY(win_->pnlLeft->isEnabled());
        QVERIFY(win_->pnlRight->isEnabled());
        QVERIFY(!win_->btnCancel->isEnabled());
        // Every menu entry as outside a run: a dialog that is not part of the
        // program keeps its entry disabled.
        for (QAction *entry : {win_->mnuExit, win_->mnuHelp, win_->mnuLog->menuAction()})
            QVERIFY(entry->isEnabled());
        QVERIFY(win_->mnuFont->isEnabled());
        QVERIFY(win_->mnuDefault->isEnabled());
        QVERIFY(win_->mnuOption->isEnabled());
        QVERIFY(win_->mnuMkdir->isEnabled());
        QVERIFY(win_->mnuAbout->isEnabled());
        QVERIFY(!win_->cancelRequested());
        QVERIFY(win_->ltbKaitouIn->selectedItems().isEmpty());
    }
    // Returns a bool instead of using QVERIFY because it is called from a callback in the middle
    // of a run. A failed check there would leave the callback early and skip the rest of its
    // steps, so the caller stores the answer and judges it after the run.
    bool isLocked() const {
        bool locked =
            !win_->pnlLeft->isEnabled() && !win_->pnlRight->isEnabled() && win_->btnCancel->isEnabled();
        // A single enabled button, or menu entry in the loop below, is enough to turn the result
        // to false.
        for (QPushButton *button : win_->btnTrivo)
            locked = locked && !button->isEnabled();
        for (QAction *entry : {win_->mnuFont, win_->mnuAbout, win_->mnuDefault, win_->mnuOption,
                               win_->mnuExit, win_->mnuHelp, win_->mnuMkdir, win_->mnuLog->menuAction()})
            locked = locked && !entry->isEnabled();
        return locked;
    }
    // Counts from init() onwards, not per run: a second run in the same test adds to the calls of
    // the first.
    int extractCalls() const { return static_cast<int>(libs_->lzh().extractCalls.size()); }

  private slots:
    // The order matters: the old settings file is gone, the settings are reset and the scripted
    // libraries are installed before the window starts, so nothing from an earlier test or from
    // real libraries is there at start-up.
    void init() {
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
        in_ = root_->path() + QStringLiteral("/in");
        out_ = root_->path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(in_));
        QVERIFY(QDir().mkpath(out_));
        QDir::setCurrent(root_->path());
        QFile::remove(settingsFile());
        resetAppSettings();
        libs_ = std::make_unique<ScriptedArchivers>();
        setArchiverLibraries(libs_.get());
        win_ = startMainWindow();
        QVERIFY(win_);
        // Sends the output below the temporary folder; the tests look for this path in the command
        // lines and in the saved settings.
        QVERIFY(win_->dlbDirOut->setPath(out_));
    }
    // Takes things down in reverse order of use: first the window, then the lent pointer, then the
    // libraries it pointed to, and last the folder. Freeing the libraries earlier would leave the
    // program with a dangling pointer. Qt Test calls this after a failed test too.
    void cleanup() {
        win_.reset();
        setArchiverLibraries(nullptr);
        libs_.reset();
        root_.reset();
    }

    // The mode is the index into btnTrivo. For a.lzh with upper-case folders, modes 0 and 2
    // extract to /A/, mode 3 keeps the extension and gives /A.LZH/, and mode 1 uses the output
    // folder itself.
    void allSucceed_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target"); // folder the first archive goes to
        QTest::newRow("Trivo") << 0 << "/A/";
        QTest::newRow("normal") << 1 << "/";
        QTest::newRow("digit cut") << 2 << "/A/";
        QTest::newRow("file name") << 3 << "/A.LZH/";
    }
    void allSucceed() {
        QFETCH(int, mode);
        QFETCH(QString, target);
        // Needed for the expected targets: they spell the folder made from a.lzh with a capital A.
        appSettings().extract.upperCaseFolders = true;
        queueArchives(3);
        QVERIFY(win_->btnTrivo[mode]->isEnabled());
        QTest::mouseClick(win_->btnTrivo[mode], Qt::LeftButton);

        QCOMPARE(extractCalls(), 3);
        // The library receives its command line as local 8-bit bytes, so the expected path is
        // converted the same way. The second argument prints the actual command line if the check
        // fails.
        QVERIFY2(libs_->lzh().extractCalls.first().contains((out_ + target).toLocal8Bit()),
                 libs_->lzh().extractCalls.first().constData());
        QCOMPARE(win_->ltbKaitouIn->count(), 0);
        // Every archive has left the queue, and with an empty queue there is nothing to run, so
        // all run buttons must be off.
        for (QPushButton *button : win_->btnTrivo)
            QVERIFY(!button->isEnabled());
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        checkUnlocked();
    }

    // Which archives stay queued, and how the run ends.
    void outcomes_data() {
        QTest::addColumn<int>("archives");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("tried");
        QTest::addColumn<QString>("lastLine");
        // A damaged archive costs only itself: b.lzh stays, but c.lzh is still tried, which makes
        // 3 calls and a normal end.
        QTest::newRow("second of three fails")
            << 3 << "b.lzh" << int(ARC_ERROR_DAMAGED) << QStringList{"b.lzh"} << 3 << kAllDone;
        // A full disk would hit the following archives as well, so the run stops there: a and b
        // are done, c was tried, d and e were not. That gives 3 calls and 3 archives left out of
        // five.
        QTest::newRow("third of five: disk full") << 5 << "c.lzh" << int(ARC_ERROR_DISK_FULL)
                                                  << QStringList{"c.lzh", "d.lzh", "e.lzh"} << 3 << kStopped;
        QTest::newRow("third of five: not writable")
            << 5 << "c.lzh" << int(ARC_ERROR_CANNOT_WRITE) << QStringList{"c.lzh", "d.lzh", "e.lzh"} << 3
            << kStopped;
        // The positive code 3 is not treated as a failure, so a.lzh leaves the queue like b.lzh.
        QTest::newRow("skipped entries count as extracted")
            << 2 << "a.lzh" << 3 << QStringList{} << 2 << kAllDone;
    }
    void outcomes() {
        QFETCH(int, archives);
        QFETCH(QString, failing);
        QFETCH(int, code);
        QFETCH(QStringList, left);
        QFETCH(int, tried);
        QFETCH(QString, lastLine);
        queueArchives(archives);
        failOn(failing, code);
        QTest::mouseClick(win_->btnTrivo[1], Qt::LeftButton);

        QCOMPARE(extractCalls(), tried);
        QStringList queued;
        // Reduced to file names because the temporary folder differs from test to test.
        for (const QString &entry : win_->queueEntries())
            queued.append(QFileInfo(entry).fileName());
        QCOMPARE(queued, left);
        // The run buttons follow the queue: on if something is left to retry, off if it is empty.
        QCOMPARE(win_->btnTrivo[0]->isEnabled(), !left.isEmpty());
        QCOMPARE(win_->lstExec->lines().last(), lastLine);
        checkUnlocked();
    }

    // A long queue of which every third archive fails: exactly those stay, in order.
    void longQueueWithFailures() {
        QStringList paths;
        for (int i = 0; i < 1000; ++i) {
            // The number is padded to four digits, so i = 7 gives n0007.lzh and the hook below can
            // cut out a fixed width.
            const QString path = in_ + QStringLiteral("/n%1.lzh").arg(i, 4, 10, QChar(u'0'));
            writeFile(path, "archive");
            win_->ltbKaitouIn->addItem(path);
            paths.append(path);
        }
        win_->RunButton_Check();
        ScriptedLibrary &lzh = libs_->lzh();
        lzh.onExtract = [&lzh](const QByteArray &cmdLine) {
            // Skips the two characters of "/n" and reads the four digits after them: 0007 becomes
            // 7, and 7 % 3 is 1, so that archive succeeds, while 0009 fails.
            const int number = cmdLine.mid(cmdLine.indexOf("/n") + 2, 4).toInt();
            lzh.extractResult = number % 3 == 0 ? int32_t(ARC_ERROR_DAMAGED) : 0;
        };
        QTest::mouseClick(win_->btnTrivo[3], Qt::LeftButton);
        QStringList expected;
        // The same rule as in the hook: indexes 0, 3, 6 up to 999, which are 334 archives. The
        // comparison below also checks their order.
        for (int i = 0; i < paths.size(); i += 3)
            expected.append(paths[i]);
        QCOMPARE(extractCalls(), 1000);
        QCOMPARE(win_->queueEntries(), expected);
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        checkUnlocked();
    }

    // A cancel click while the first archive is being extracted: that archive
    // finishes, no other is tried; a new run then starts afresh.
    void cancelDuringFirstArchive() {
        queueArchives(3);
        LibraryGate gate;
        ScriptedLibrary &lzh = libs_->lzh();
        // A call is already recorded when the hook runs, so a size of 1 means the first archive.
        // Only that one is held; any later call would pass straight through and show up in the
        // count.
        lzh.onExtract = [&gate, &lzh](const QByteArray &) {
            if (lzh.extractCalls.size() == 1)
                gate.enterAndWait();
        };
        QSize resized;
        bool locked = false, busy = false, cancelSeen = false;
        // Registered before the click that starts the run, since that click does not return until
        // the run is over. The callback stores what it sees and the checks follow after the run.
        gate.whenHeld([&] {
            // The window is alive while the library works: it lays itself out
            // again and takes the cancel click; everything else stays locked.
            locked = isLocked();
            busy = libraryWorker().busy();
            win_->resize(win_->width() + 60, win_->height() + 40);
            // The new size reaches the child widgets through layout events, so these have to be
            // processed before the log's size is read.
            QCoreApplication::processEvents();
            resized = win_->lstExec->size();
            QTest::mouseClick(win_->btnCancel, Qt::LeftButton);
            cancelSeen = win_->cancelRequested();
        });
        const QSize logBefore = win_->lstExec->size();
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);

        QVERIFY(gate.heldSeen);
        QVERIFY(locked);
        QVERIFY(busy);
        QVERIFY(cancelSeen);
        QVERIFY(resized != logBefore);
        // One call although three archives were queued: a.lzh was finished and removed, b.lzh and
        // c.lzh were not touched.
        QCOMPARE(extractCalls(), 1);
        QCOMPARE(win_->ltbKaitouIn->count(), 2);
        QCOMPARE(QFileInfo(win_->queueEntries().first()).fileName(), QStringLiteral("b.lzh"));
        QCOMPARE(win_->lstExec->lines().last(), kStopped);
        checkUnlocked();

        // A new run: the flag is clear and the log starts empty.
        lzh.onExtract = {};
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QCOMPARE(extractCalls(), 3);
        QCOMPARE(win_->ltbKaitouIn->count(), 0);
        const QStringList secondLog = win_->lstExec->lines();
        QCOMPARE(secondLog.last(), kAllDone);
        QVERIFY(!secondLog.contains(kStopped));
        QCOMPARE(secondLog.count(kAllDone), 1);
    }

    // The worker waits in an event loop; a library call made from there is
    // refused rather than run beside the first one.
    void workerRefusesNestedCall() {
        LibraryWorker worker;
        LibraryGate gate;
        // Starts with a value because a refusal is reported as an empty optional: if the callback
        // did not run, the 7 would remain and the test would fail.
        std::optional<int32_t> nested = 7;
        bool busyMeanwhile = false;
        gate.whenHeld([&] {
            busyMeanwhile = worker.busy();
            nested = worker.run([] { return std::optional<int32_t>(1); });
        });
        const std::optional<int32_t> outer = worker.run([&gate] {
            gate.enterAndWait();
            return std::optional<int32_t>(5);
        });
        QVERIFY(gate.heldSeen);
        QVERIFY(busyMeanwhile);
        QCOMPARE(outer, std::optional<int32_t>(5));
        QVERIFY(!nested.has_value());
        QVERIFY(!worker.busy());
        // The refused call must leave no trace: once the outer call is over, the worker accepts
        // work again.
        QCOMPARE(worker.run([] { return std::optional<int32_t>(3); }), std::optional<int32_t>(3));
    }

    // The close box during a run: the run ends as cancelled after the running
    // archive, then the window closes and shut-down saves the settings.
    void closeBoxDuringRun() {
        queueArchives(3);
        LibraryGate gate;
        ScriptedLibrary &lzh = libs_->lzh();
        lzh.onExtract = [&gate, &lzh](const QByteArray &) {
            if (lzh.extractCalls.size() == 1)
                gate.enterAndWait();
        };
        // Both flags start with the value that fails the test, so a callback that does not run
        // cannot pass for a good result.
        bool visibleAfterClose = false;
        bool savedDuringRun = true;
        gate.whenHeld([&] {
            win_->close();
            // Gives the close request every chance to take effect while the library is still held;
            // the window must stay visible and the settings unsaved even so.
            QCoreApplication::processEvents();
            visibleAfterClose = win_->isVisible();
            savedDuringRun = QFile::exists(settingsFile());
        });
        QTest::mouseClick(win_->btnTrivo[1], Qt::LeftButton);
        QVERIFY(gate.heldSeen);
        QVERIFY(visibleAfterClose);
        QVERIFY(!savedDuringRun);
        QCOMPARE(extractCalls(), 1);
        QCOMPARE(win_->lstExec->lines().last(), kStopped);
        QCOMPARE(win_->ltbKaitouIn->count(), 2);
        // The deferred close runs once the run has ended.
        QTRY_VERIFY(!win_->isVisible());
        QVERIFY(QFile::exists(settingsFile()));
        // The output folder set in init() must appear in the saved file, which shows that the
        // regular shut-down saving took place and not just that some file was created.
        const QByteArray stored = readAll(settingsFile());
        QVERIFY2(stored.contains(QDir::toNativeSeparators(out_).toUtf8()), stored.constData());
    }

    void logCopy_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("clipboard");
        // With the old clipboard text set to "stale", this row shows that copying an empty log
        // empties the clipboard instead of leaving it alone.
        QTest::newRow("empty log") << QStringList{} << QString();
        // Every line ends with CR LF, the last one included.
        QTest::newRow("two lines") << QStringList{"一行目", "second"}
                                   << QStringLiteral("一行目\r\nsecond\r\n");
    }
    void logCopy() {
        QFETCH(QStringList, lines);
        QFETCH(QString, clipboard);
        QGuiApplication::clipboard()->setText(QStringLiteral("stale"));
        for (const QString &line : lines)
            win_->lstExec->AddExec(line);
        win_->mnuLogCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // Log Save through the save dialog onto an existing file.
    void logSaveOntoExistingFile_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("No keeps the file") << false << QByteArray("keep me");
        QTest::newRow("Yes replaces it") << true << QByteArray("解凍\r\nline 2\r\n");
    }
    void logSaveOntoExistingFile() {
        QFETCH(bool, yes);
        QFETCH(QByteArray, expected);
        const QString path = out_ + QStringLiteral("/old.LOG");
        writeFile(path, "keep me");
        win_->lstExec->AddExec(QStringLiteral("解凍"));
        win_->lstExec->AddExec(QStringLiteral("line 2"));

        QString question;
        QStringList filters;
        QString suffix;
        // Registered before the menu entry is triggered, because the save dialog blocks that call
        // until it is closed.
        onNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog) {
                // An unexpected dialog is closed, so the test fails on its comparisons instead of
                // waiting for input that nobody gives.
                modal->close();
                return;
            }
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            // The overwrite question appears as a result of accept(), so its answer has to be
            // arranged first.
            answerNextMessageBox(yes ? QMessageBox::Yes : QMessageBox::No, &question);
            enterFileName(dialog, path);
            // accept() is protected in QFileDialog but public in QDialog; through the base class
            // the virtual call still reaches the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        });
        win_->mnuLogSave->trigger();

        QCOMPARE(filters, (QStringList{"LogFile(*.LOG)", "全てのファイル(*.*)"}));
        QCOMPARE(suffix, QStringLiteral("LOG"));
        QCOMPARE(question, QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。"));
        QCOMPARE(readAll(path), expected);
    }

    // A name without an extension gets ".LOG"; an empty log writes nothing.
    void logSaveNewFile_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("written");
        QTest::newRow("two lines") << QStringList{"a", "b"} << true;
        QTest::newRow("empty log") << QStringList{} << false;
    }
    void logSaveNewFile() {
        QFETCH(QStringList, lines);
        QFETCH(bool, written);
        for (const QString &line : lines)
            win_->lstExec->AddExec(line);
        onNextModal([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // Typed without an extension: the dialog's default suffix turns "run" into
                // run.LOG, the name checked below.
                enterFileName(dialog, out_ + QStringLiteral("/run"));
                static_cast<QDialog *>(dialog)->accept();
            } else {
                modal->close();
            }
        });
        win_->mnuLogSave->trigger();
        QCOMPARE(QFile::exists(out_ + QStringLiteral("/run.LOG")), written);
        if (written)
            QCOMPARE(readAll(out_ + QStringLiteral("/run.LOG")), QByteArray("a\r\nb\r\n"));
    }

    void emptyLogAsksNothing() {
        const QString path = out_ + QStringLiteral("/old.LOG");
        writeFile(path, "keep me");
        // Called directly and with no answer arranged: an empty log must return false before the
        // overwrite question would come up.
        QVERIFY(!win_->Log_Write(path));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(readAll(path), QByteArray("keep me"));
    }

    // Places that cannot be written report the failure; nothing is destroyed.
    void logWriteFailure_data() {
        QTest::addColumn<QString>("relative");
        // Says whether the overwrite question comes before the failure message. Nothing exists
        // under the missing folder, so only the failure is shown; folder.LOG exists, so the
        // question comes first.
        QTest::addColumn<bool>("asked");
        QTest::newRow("missing folder") << "/no/such/folder/x.LOG" << false;
        QTest::newRow("a folder of that name") << "/folder.LOG" << true;
    }
    void logWriteFailure() {
        QFETCH(QString, relative);
        QFETCH(bool, asked);
        // The subfolder makes folder.LOG non-empty, and the last check finds it still there:
        // confirming the overwrite must not remove a folder.
        QVERIFY(QDir().mkpath(out_ + QStringLiteral("/folder.LOG/inside")));
        win_->lstExec->AddExec(QStringLiteral("line"));
        QString first, second;
        if (asked) {
            onNextModal([&](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                first = box ? box->text() : QString();
                // The failure message follows the click on Yes, so its answer must be waiting
                // before the button is pressed.
                answerNextMessageBox(QMessageBox::Ok, &second);
                if (box)
                    box->button(QMessageBox::Yes)->click();
            });
        } else {
            answerNextMessageBox(QMessageBox::Ok, &second);
        }
        QVERIFY(!win_->Log_Write(out_ + relative));
        if (asked)
            QCOMPARE(first, QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。"));
        QCOMPARE(second, QStringLiteral("セーブできませんでした"));
        QVERIFY(QFileInfo(out_ + QStringLiteral("/folder.LOG/inside")).isDir());
    }

    // A save that fails part-way leaves the file it was to replace as it was:
    // a full disk (a small tmpfs, as root) or a folder that cannot be written.
    void logWriteKeepsReplacedFile() {
        const QString dir = root_->path() + QStringLiteral("/small");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/kept.LOG");
        // Root is not held back by folder permissions, so a full volume is used for root and a
        // read-only folder for other users.
        const bool root = ::geteuid() == 0;
        if (root) {
            if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("a small tmpfs cannot be mounted here");
        }
        // Runs on every way out, also after a failed check. Without it the mount would stay
        // behind, or the read-only folder would keep the temporary folder from being deleted. It
        // is set up after the mount, so a skipped test has nothing to undo.
        auto restore = qScopeGuard([&] {
            if (root)
                ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
            else
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        writeFile(path, "keep me");
        if (root) {
            // Fill the rest of the volume.
            QFile filler(dir + QStringLiteral("/filler"));
            // Unbuffered, so that a write that no longer fits is noticed at once by its short
            // count; a buffer would hide it until later. The 64k volume takes at most sixteen
            // blocks of 4096 bytes, so the loop ends quickly.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
        } else {
            // Takes away the right to create or rename entries in the folder; kept.LOG itself
            // keeps its own permissions.
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Each line takes at least 49 bytes with its line end, so 2000 lines come to more than
        // 98,000 bytes, which is above the 65,536 of the whole volume.
        for (int i = 0; i < 2000; ++i)
            win_->lstExec->AddExec(QStringLiteral("line %1 of a log that does not fit on the volume").arg(i));

        QString question, failure;
        onNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            question = box ? box->text() : QString();
            answerNextMessageBox(QMessageBox::Ok, &failure);
            if (box)
                box->button(QMessageBox::Yes)->click();
        });
        QVERIFY(!win_->Log_Write(path));
        QCOMPARE(question, QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。"));
        QCOMPARE(failure, QStringLiteral("セーブできませんでした"));
        QCOMPARE(readAll(path), QByteArray("keep me"));
        // For root these are kept.LOG and the filler, otherwise kept.LOG alone; one more would be
        // a leftover of the failed save.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), root ? 2 : 1); // no temporary left
    }

    // The log keeps the newest 30002 lines, the last one current and shown.
    void logRollOver_data() {
        QTest::addColumn<int>("appended");
        QTest::addColumn<int>("kept");
        QTest::newRow("30002") << 30002 << 30002;
        // One line over the limit: line "0" is dropped and "1" becomes the first.
        QTest::newRow("30003") << 30003 << 30002;
        QTest::newRow("31000") << 31000 << 30002;
    }
    void logRollOver() {
        QFETCH(int, appended);
        QFETCH(int, kept);
        ExecLog *log = win_->lstExec;
        for (int i = 0; i < appended; ++i)
            log->AddExec(QString::number(i));
        QCOMPARE(log->count(), kept);
        // As many lines are dropped from the front as went over the limit: 31000 - 30002 = 998, so
        // the first line kept reads "998".
        QCOMPARE(log->line(0), QString::number(appended - kept));
        QCOMPARE(log->line(kept - 1), QString::number(appended - 1));
        QCOMPARE(log->currentRow(), kept - 1);
        // count() and line() are right at once, but the model behind the view catches up later, so
        // its row count is waited for before the selection is checked.
        QTRY_COMPARE(log->model()->rowCount(), kept);
        QCOMPARE(log->selectionModel()->currentIndex().row(), kept - 1);
        QVERIFY(log->selectionModel()->isRowSelected(kept - 1));
    }

    // The current line set by the user is where the next line continues from.
    void logContinuesFromCurrentLine() {
        ExecLog *log = win_->lstExec;
        for (int i = 0; i < 5; ++i)
            log->AddExec(QString::number(i));
        // The model must hold the five lines first; before that, index(1, 0) could be invalid and
        // setCurrentIndex() would not select the line.
        log->flush();
        log->setCurrentIndex(log->model()->index(1, 0));
        log->AddExec(QStringLiteral("next"));
        QCOMPARE(log->count(), 6);
        // Current row 1 moves on by one to 2, not to the end of the log at row 5. After clear()
        // the same step leads from -1 to 0.
        QCOMPARE(log->currentRow(), 2);
        log->clear();
        QCOMPARE(log->count(), 0);
        QCOMPARE(log->currentRow(), -1);
        log->AddExec(QStringLiteral("first"));
        QCOMPARE(log->currentRow(), 0);
    }

    // Every run begins with an empty log, even after a long one.
    void runEmptiesTheLog() {
        for (int i = 0; i < 100; ++i)
            win_->lstExec->AddExec(QStringLiteral("old %1").arg(i));
        queueArchives(1);
        QTest::mouseClick(win_->btnTrivo[1], Qt::LeftButton);
        for (const QString &line : win_->lstExec->lines())
            QVERIFY(!line.startsWith(QStringLiteral("old ")));
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
    }
};

int main(int argc, char **argv) {
    return runWindowTests<BatchWindowTest>(argc, argv);
}

#include "gui_batch_test.moc"
