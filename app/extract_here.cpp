/*
 * Extracts the archives named on the command line behind a small progress window.
 * ExtractHere_Main() builds the list, shows the window and calls run(), which gives consecutive
 * archives of one folder to a BatchRun and adds up the counts. While a batch works, run_ points at
 * it, and stop(), refresh() and closeEvent() reach it through that pointer; null means that
 * nothing is running. The hooks let events be handled during the batch, so the button and the
 * timer work although run() has not returned. What failed ends up in report_, which
 * ExtractHere_Main() shows before it returns the status.
 */
#include "app/extract_here.h"

#include "controls/message_box.h"
#include "dialogs/form_font.h"
#include "engine/batch_run.h"
#include "engine/cmdline_queue.h"
#include "engine/dll_check.h"
#include "engine/names/file_names.h"
#include "engine/path_rules.h"
#include "engine/report_text.h"
#include "engine/settings_store.h"
#include "mainwin/command_line_join.h"
#include "mainwin/library_worker.h"
#include "mainwin/run_notice.h"
#include "mainwin/run_summary.h"
#include "mainwin/window_message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimoor {

namespace {

constexpr qsizetype kReasonLines = 3;

// The log of the run is not shown; what failed is reported from the results.
class QuietLog : public LogSink {
  public:
    void AddExec(const QString &) override {}
};

class HereHooks : public BatchHooks {
  public:
    explicit HereHooks(std::function<void(int)> beforeArchive) : before_(std::move(beforeArchive)) {}
    void beforeArchive(int index) override { before_(index); }
    void processPendingEvents() override { QCoreApplication::processEvents(); }

  private:
    std::function<void(int)> before_;
};

// Consecutive archives of one folder make one batch run into that folder.
QList<QStringList> byFolder(const QStringList &archives) {
    // The order is kept and separated runs of one folder are not merged: /a/1, /a/2, /b/3, /a/4
    // give the groups {1, 2}, {3} and {4}. run() relies on that order when it counts on from group
    // to group.
    QList<QStringList> groups;
    QString folder;
    for (const QString &archive : archives) {
        const QString parent = Parent_Get(archive);
        // The isEmpty() test opens the first group even when the first parent equals the still
        // empty folder; without it last() would be called on an empty list.
        if (groups.isEmpty() || parent != folder)
            groups.append(QStringList());
        folder = parent;
        groups.last().append(archive);
    }
    return groups;
}

} // namespace

ExtractHereWindow::ExtractHereWindow() {
    setWindowTitle(QString::fromUtf8(messageBoxCaption));
    lblArchive = new QLabel(this);
    // Plain text, so that a file name that looks like HTML is shown letter for letter.
    lblArchive->setTextFormat(Qt::PlainText);
    prgRun = new QProgressBar(this);
    prgRun->setRange(0, 1000);
    btnCancel = new QPushButton(QStringLiteral("解凍中断"), this);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblArchive);
    layout->addWidget(prgRun);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The user's font, as every form of the program has it.
    Font_Apply({this, lblArchive, prgRun, btnCancel});
    // Measured after Font_Apply(), so the width follows the applied font: at an average of 8
    // pixels a character it is 384.
    lblArchive->setMinimumWidth(lblArchive->fontMetrics().averageCharWidth() * 48);
    connect(btnCancel, &QPushButton::clicked, this, &ExtractHereWindow::stop);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &ExtractHereWindow::stop);
}

void ExtractHereWindow::stop() {
    if (!run_)
        return;
    run_->requestStop();
    btnCancel->setEnabled(false);
    lblArchive->setText(QStringLiteral("中断しています"));
}

// During a batch, run() is still on the stack below this event and goes on using the widgets, so
// the window has to stay; ExtractHere_Main() hides it later.
void ExtractHereWindow::closeEvent(QCloseEvent *event) {
    // The close box stops the run; the window goes when the run has ended.
    if (run_) {
        stop();
        event->ignore();
        return;
    }
    event->accept();
}

void ExtractHereWindow::refresh() {
    // After a stop request the bar stays where it is.
    if (!run_ || run_->stopRequested())
        return;
    const ExtractProgress::Snapshot s = run_->progress().snapshot();
    const double within = s.total > 0 ? qMin(1.0, double(s.done) / double(s.total)) : 0.0;
    // Thousandths of the whole run, with the same share for each archive: with 4 archives, index_
    // 1 and half of that archive done, 1000 * 1.5 / 4 gives 375.
    prgRun->setValue(archives_ > 0 ? int(1000.0 * (index_ + within) / archives_) : 0);
}

int ExtractHereWindow::run(const QStringList &archives, int16_t mode) {
    archives_ = static_cast<int>(archives.size());
    report_.clear();
    QuietLog log;
    WindowMessageBox messageBox(this);
    const ExtractHost base{log, messageBox, archiverLibraries(), libraryWorker().runner()};
    QTimer timer;
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, &ExtractHereWindow::refresh);
    timer.start();

    RunCounts counts;
    QStringList failures;
    int done = 0;
    for (const QStringList &group : byFolder(archives)) {
        BatchRun batch;
        run_ = &batch;
        HereHooks hooks([&](int i) {
            // The place in the whole list, not in the group: after a first group of 3, i = 1 gives
            // index_ 4, shown as 5.
            index_ = done + i;
            // The path is filled in last, so a %1 in a file name is not taken for a placeholder.
            lblArchive->setText(QStringLiteral("%1/%2  %3")
                                    .arg(index_ + 1)
                                    .arg(archives_)
                                    .arg(Path_Shown(QDir::toNativeSeparators(group.at(i)))));
            refresh();
        });
        ExtractHost host = base;
        batch.run(group, Parent_Get(group.first()), mode, host, hooks);
        RunCounts groupCounts = RunCounts_Of(batch, static_cast<int>(group.size()));
        // Result i belongs to group.at(i).
        for (qsizetype i = 0; i < batch.results().size(); ++i) {
            const ExtractResult &result = batch.results().at(i);
            if (result.code == 0)
                continue;
            QString line = Path_Shown(QDir::toNativeSeparators(group.at(i)));
            // The reason: the report's first lines, in the user's language.
            const QStringList reasons = Report_Text(result.report.trimmed()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString &reason : reasons.mid(0, kReasonLines))
                line += QStringLiteral("\n    ") + reason;
            failures.append(line);
        }
        // batch ends with this pass of the loop, so the pointer is cleared first; a later click or
        // close then finds no run.
        run_ = nullptr;
        done += static_cast<int>(group.size());
        // done already includes this group, so its size is taken off again: with groups of 3, 4
        // and 3 and a stop in the second, 10 - (7 - 4) = 7, the 4 of this group and the 3 never
        // started.
        if (groupCounts.stopped) {
            // The archives of the groups not started count as not extracted.
            groupCounts.archives = archives_ - (done - static_cast<int>(group.size()));
            counts += groupCounts;
            break;
        }
        counts += groupCounts;
    }
    timer.stop();
    prgRun->setValue(prgRun->maximum());

    const QString summary = RunSummary_Text(counts);
    if (!isActiveWindow())
        RunNotice::send(summary);
    // report_ stays empty when nothing failed or was stopped, and then no message is shown.
    if (counts.failed > 0 || counts.stopped) {
        report_ = summary;
        if (!failures.isEmpty())
            report_ += QStringLiteral("\n\n") + failures.join(u'\n');
    }
    // A stop outranks failures: a run with both returns 2.
    return counts.stopped ? 2 : counts.failed > 0 ? 1 : 0;
}

int ExtractHere_Main(const QStringList &files, int16_t mode) {
    Setting_Load(); // read only: the window's process is the one that writes
    Dll_Check();
    QStringList archives;
    CmdLine_Queue(CommandLine_Join(files), archives, Path_CurrentFolder());
    if (archives.isEmpty()) {
        MsgBox_Ok(nullptr, QStringLiteral("解凍できる圧縮ファイルがありません"));
        return 1;
    }
    ExtractHereWindow window;
    window.show();
    const int status = window.run(archives, mode);
    if (!window.report().isEmpty())
        MsgBox_Ok(&window, window.report());
    window.hide();
    RunNotice::flush();
    return status;
}

} // namespace pelimoor
