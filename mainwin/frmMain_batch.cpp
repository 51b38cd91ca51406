// frmMain: the batch run of the four run buttons, the cancel button, and the
// two log commands Log Copy and Log Save.
#include "mainwin/frmMain.h"

#include "controls/message_box.h"
#include "engine/batch_run.h"
#include "engine/path_rules.h"
#include "engine/report_text.h"
#include "mainwin/library_worker.h"
#include "mainwin/run_notice.h"
#include "mainwin/run_progress.h"
#include "mainwin/run_summary.h"
#include "mainwin/window_message_box.h"
#include "mainwin/window_passphrases.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace pelimoor {

namespace {

// The log as the engine writes it: the window's lstExec.
class WindowLog : public LogSink {
  public:
    explicit WindowLog(ExecLog *log) : log_(log) {}
    void AddExec(const QString &strData) override { log_->AddExec(strData); }

  private:
    ExecLog *log_;
};

// The queue's selection marks record the run's progress: selected entries
// are still to do or failed.
//
// The library runs on the worker while this thread keeps painting, and a
// small archive takes less time than a paint of the window. So what the user
// sees follows the run at a frame rate: the queue's scroll position and the
// deselection of extracted entries at most every kQueueIntervalMs, the free
// space and the output folder list (reading the volume, listing a folder of
// many subfolders) at most every kFolderIntervalMs. What is due is shown by a
// timer while the next archive runs, and all of it when the loop has ended,
// before the queue's marks are read.
class WindowBatchHooks : public BatchHooks {
  public:
    explicit WindowBatchHooks(frmMain &form) : form_(form) {
        queueTimer_.setSingleShot(true);
        folderTimer_.setSingleShot(true);
        QObject::connect(&queueTimer_, &QTimer::timeout, [this] { showQueue(); });
        QObject::connect(&folderTimer_, &QTimer::timeout, [this] { showFolder(); });
    }

    void beforeArchive(int index) override {
        current_ = index;
        form_.runProgress->setArchive(index);
        queueDue();
    }
    // Events (a stop click, Escape, paints) are handled before an archive at
    // most every kEventsIntervalMs: a small archive takes less time than a
    // paint of the window, and a stop still takes effect within a frame.
    void processPendingEvents() override {
        if (eventsClock_.isValid() && eventsClock_.elapsed() < kEventsIntervalMs)
            return;
        QCoreApplication::processEvents();
        eventsClock_.start();
    }
    void afterArchive(int index, const ExtractResult &result) override {
        if (result.code != 0 || result.kept) {
            // A failed archive stays queued, and so does one that was kept
            // because some entry is only in it; hovering it shows why.
            if (QListWidgetItem *entry = form_.ltbKaitouIn->item(index))
                entry->setToolTip(Report_Text(result.report));
            return;
        }
        extracted_.append(index);
        queueDue();
    }
    void showFreeSpace() override {
        freeSpaceDue_ = true;
        folderDue();
    }
    void refreshOutputFolder() override {
        listDue_ = true;
        folderDue();
    }
    // Shows everything still due.
    void finish() {
        showQueue();
        showFolder();
    }

  private:
    static constexpr qint64 kEventsIntervalMs = 16;
    static constexpr qint64 kQueueIntervalMs = 30;
    static constexpr qint64 kFolderIntervalMs = 200;

    static bool due(QElapsedTimer &clock, QTimer &timer, qint64 interval) {
        if (!clock.isValid() || clock.elapsed() >= interval)
            return true;
        if (!timer.isActive())
            timer.start(static_cast<int>(interval - clock.elapsed()));
        return false;
    }
    void queueDue() {
        if (due(queueClock_, queueTimer_, kQueueIntervalMs))
            showQueue();
    }
    void folderDue() {
        if (due(folderClock_, folderTimer_, kFolderIntervalMs))
            showFolder();
    }
    void showQueue() {
        queueTimer_.stop();
        queueClock_.start();
        QListWidget *queue = form_.ltbKaitouIn;
        for (int index : std::as_const(extracted_)) {
            if (QListWidgetItem *entry = queue->item(index))
                entry->setSelected(false);
        }
        extracted_.clear();
        if (QListWidgetItem *entry = queue->item(current_))
            queue->scrollToItem(entry, QAbstractItemView::PositionAtTop);
        queue->viewport()->update();
    }
    void showFolder() {
        folderTimer_.stop();
        folderClock_.start();
        if (freeSpaceDue_) {
            freeSpaceDue_ = false;
            form_.FreeSpace_Show();
        }
        if (listDue_) {
            listDue_ = false;
            form_.dlbDirOut->refresh();
        }
    }

    frmMain &form_;
    int current_ = -1;
    QList<int> extracted_;
    QTimer queueTimer_, folderTimer_;
    QElapsedTimer queueClock_, folderClock_, eventsClock_;
    bool freeSpaceDue_ = false;
    bool listDue_ = false;
};

const QString kOverwriteQuestion = QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。");
const QString kSaveFailed = QStringLiteral("セーブできませんでした");

} // namespace

void frmMain::Batch_Lock(bool locked) {
    const bool enabled = !locked;
    if (locked) {
        for (QPushButton *button : btnTrivo)
            button->setEnabled(false);
    }
    pnlLeft->setEnabled(enabled);
    pnlRight->setEnabled(enabled);
    if (enabled) {
        Menu_Idle();
        return;
    }
    for (QAction *entry : {mnuFont, mnuAbout, mnuDefault, mnuOption, mnuExit, mnuHelp, mnuMkdir})
        entry->setEnabled(false);
    mnuLog->setEnabled(false);
    mnuLog->menuAction()->setEnabled(false);
}

void frmMain::btnTrivo_Click(int index) {
    if (batchRunning_)
        return;
    batchRunning_ = true;

    Batch_Lock(true);
    lstExec->clear();
    flbFileIn->deselectAll();
    btnCancel->setEnabled(true);

    const QChar separator = PathSyntax::native().separator;
    QString outDir = QDir::toNativeSeparators(dlbDirOut->path());
    if (!outDir.endsWith(separator))
        outDir += separator;

    ltbKaitouIn->selectAll();
    QStringList archives;
    archives.reserve(ltbKaitouIn->count());
    for (int i = 0; i < ltbKaitouIn->count(); ++i)
        archives.append(queuePath(i));

    WindowLog log(lstExec);
    WindowMessageBox messageBox(this);
    BatchRun run;
    batchRun_ = &run;
    runProgress->begin(run, static_cast<int>(archives.size()));
    WindowPassphrases passphrases(this, run);
    ExtractHost host{log, messageBox, archiverLibraries(), libraryWorker().runner()};
    host.passphrases = &passphrases;
    WindowBatchHooks hooks(*this);
    run.run(archives, outDir, static_cast<int16_t>(index), host, hooks);
    hooks.finish();
    // A run that ended while the user was elsewhere is told on the desktop.
    if (!isActiveWindow() && !closeAfterBatch_)
        RunNotice::send(RunSummary_Text(RunCounts_Of(run, static_cast<int>(archives.size()))));

    // Drop the extracted (deselected) entries, keeping the order of the rest.
    for (int i = 0; i < ltbKaitouIn->count();) {
        if (ltbKaitouIn->item(i)->isSelected())
            ++i;
        else
            delete ltbKaitouIn->takeItem(i);
    }
    ltbKaitouIn->clearSelection();

    btnCancel->setEnabled(false);
    runProgress->end();
    batchRun_ = nullptr;
    Batch_Lock(false);
    Path_Check();
    RunButton_Check();
    lstExec->flush();

    batchRunning_ = false;
    // Archives handed over during the run join the queue now, unless the
    // window is about to close.
    const auto handed = std::exchange(handedDuringRun_, {});
    if (!closeAfterBatch_) {
        for (const auto &[commandLine, folder] : handed)
            CommandLine_Receive(commandLine, folder);
    }
    if (closeAfterBatch_) {
        closeAfterBatch_ = false;
        // The close that waited for the run: shut down as usual, after this
        // handler has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

bool frmMain::cancelRequested() const {
    return batchRun_ && batchRun_->stopRequested();
}

void frmMain::btnCancel_Click() {
    // The archive being extracted stops at its next chunk.
    runProgress->requestStop();
}

bool frmMain::Batch_DeferClose() {
    if (!batchRunning_)
        return false;
    // The running archive stops at its next chunk, the run ends as
    // cancelled, then the window closes again and saves everything.
    closeAfterBatch_ = true;
    runProgress->requestStop();
    return true;
}

void frmMain::mnuLogCopy_Click() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (lstExec->count() == 0)
        return;
    QString text;
    for (int row = 0; row < lstExec->count(); ++row) {
        text += lstExec->line(row);
        text += QStringLiteral("\r\n");
    }
    clipboard->setText(text);
}

void frmMain::mnuLogSave_Click() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("LOG"));
    dialog.setNameFilters({QStringLiteral("LogFile(*.LOG)"), QStringLiteral("全てのファイル(*.*)")});
    // The overwrite question is ours (Log_Write), asked once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setObjectName(QStringLiteral("cdgTriVo"));
    dialog.selectFile(QString());
    // No larger than the screen (a large scale factor, a small screen).
    if (const QScreen *screen = this->screen())
        dialog.resize(dialog.sizeHint().boundedTo(screen->availableGeometry().size() * 0.9));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    Log_Write(chosen.first());
}

bool frmMain::Log_Write(const QString &path) {
    if (lstExec->count() == 0)
        return false;
    if (QFileInfo::exists(path) && !MsgBox_YesNo(this, kOverwriteQuestion))
        return false;
    // Written under a temporary name and renamed when complete, so a failure
    // leaves a file that was there untouched.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (int row = 0; written && row < lstExec->count(); ++row) {
        QByteArray bytes = lstExec->line(row).toLocal8Bit();
        bytes += "\r\n";
        written = file.write(bytes) == bytes.size();
    }
    written = written && file.commit();
    if (!written) {
        file.cancelWriting();
        MsgBox_Ok(this, kSaveFailed);
    }
    return written;
}

} // namespace pelimoor
