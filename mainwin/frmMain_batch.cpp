// frmMain: the batch run of the four run buttons, the cancel button, and the
// two log commands Log Copy and Log Save.
#include "mainwin/frmMain.h"

#include "controls/message_box.h"
#include "engine/batch_run.h"
#include "engine/path_rules.h"
#include "mainwin/library_worker.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>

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

class WindowMessageBox : public MessageBoxHost {
public:
    explicit WindowMessageBox(QWidget *parent) : parent_(parent) {}
    void showOkMessage(const QString &text) override { MsgBox_Ok(parent_, text); }

private:
    QWidget *parent_;
};

// The queue's selection marks record the run's progress: selected entries
// are still to do or failed.
class WindowBatchHooks : public BatchHooks {
public:
    explicit WindowBatchHooks(frmMain &form) : form_(form) {}

    void beforeArchive(int index) override
    {
        QListWidget *queue = form_.ltbKaitouIn;
        if (QListWidgetItem *entry = queue->item(index))
            queue->scrollToItem(entry, QAbstractItemView::PositionAtTop);
        queue->viewport()->repaint();
    }
    void processPendingEvents() override { QCoreApplication::processEvents(); }
    bool cancelRequested() override { return form_.cancelRequested; }
    void afterArchive(int index, int16_t result) override
    {
        if (result != 0)
            return;
        QListWidget *queue = form_.ltbKaitouIn;
        if (QListWidgetItem *entry = queue->item(index))
            entry->setSelected(false);
        queue->viewport()->repaint();
    }
    void showFreeSpace() override { form_.FreeSpace_Show(); }
    void refreshOutputFolder() override { form_.dlbDirOut->refresh(); }

private:
    frmMain &form_;
};

const QString kOverwriteQuestion = QStringLiteral("ファイルが存在しています。上書きしてよろしいですか。");
const QString kSaveFailed = QStringLiteral("セーブできませんでした");

} // namespace

void frmMain::Batch_Lock(bool locked)
{
    const bool enabled = !locked;
    if (locked) {
        for (QPushButton *button : btnTrivo)
            button->setEnabled(false);
    }
    pnlLeft->setEnabled(enabled);
    pnlRight->setEnabled(enabled);
    for (QAction *entry : {mnuFont, mnuAbout, mnuDefault, mnuOption, mnuExit, mnuHelp, mnuMkdir})
        entry->setEnabled(enabled);
    mnuLog->setEnabled(enabled);
    mnuLog->menuAction()->setEnabled(enabled);
}

void frmMain::btnTrivo_Click(int index)
{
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
        archives.append(ltbKaitouIn->item(i)->text());

    WindowLog log(lstExec);
    WindowMessageBox messageBox(this);
    ExtractHost host{log, messageBox, archiverLibraries(), libraryWorker().runner()};
    WindowBatchHooks hooks(*this);
    const BatchResult result = runBatch(archives, outDir, static_cast<int16_t>(index), host, hooks);
    if (result.cancelled)
        cancelRequested = true;

    // Drop the extracted (deselected) entries, keeping the order of the rest.
    for (int i = 0; i < ltbKaitouIn->count();) {
        if (ltbKaitouIn->item(i)->isSelected())
            ++i;
        else
            delete ltbKaitouIn->takeItem(i);
    }
    ltbKaitouIn->clearSelection();

    cancelRequested = false;
    btnCancel->setEnabled(false);
    Batch_Lock(false);
    Path_Check();
    RunButton_Check();
    lstExec->flush();

    batchRunning_ = false;
    if (closeAfterBatch_) {
        closeAfterBatch_ = false;
        // The close that waited for the run: shut down as usual, after this
        // handler has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void frmMain::btnCancel_Click()
{
    cancelRequested = true;
}

bool frmMain::Batch_DeferClose()
{
    if (!batchRunning_)
        return false;
    // The running archive finishes, the run ends as cancelled, then the
    // window closes again and saves everything.
    cancelRequested = true;
    closeAfterBatch_ = true;
    return true;
}

void frmMain::mnuLogCopy_Click()
{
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

void frmMain::mnuLogSave_Click()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("LOG"));
    dialog.setNameFilters({QStringLiteral("LogFile(*.LOG)"), QStringLiteral("全てのファイル(*.*)")});
    // The overwrite question is ours (Log_Write), asked once.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setObjectName(QStringLiteral("cdgTriVo"));
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    Log_Write(chosen.first());
}

bool frmMain::Log_Write(const QString &path)
{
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
