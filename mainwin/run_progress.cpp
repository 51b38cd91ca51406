/*
 * Polls a batch run's progress on a timer and mirrors it in the bar, its tooltip and the window
 * title. begin() comes first, because it saves the title that refresh() extends and end() puts
 * back. In between, setArchive() moves the archive number and requestStop() switches the texts to
 * stopping. Outside a run run_ is null, which turns refresh() and requestStop() into no-ops.
 */
#include "mainwin/run_progress.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

namespace pelimoor {

namespace {

constexpr int kRefreshMs = 100;
constexpr int kScale = 1000; // the bar counts per mille
// Below this height the bar shows no text (the thin strip under the buttons).
constexpr int kTextHeightPx = 14;

// A total of 0 stands for an unknown size and must not reach the division. done is capped at
// total, so an overshoot gives 1000; 45 of 200 gives 225.
int perMille(const ExtractProgress::Snapshot &s) {
    if (s.total == 0)
        return 0;
    return static_cast<int>(std::min(s.done, s.total) * kScale / s.total);
}

} // namespace

RunProgress::RunProgress(QMainWindow *window, QWidget *buttonBar, QPushButton *cancel)
    : QObject(window), window_(window), bar_(new QProgressBar(buttonBar)), cancel_(cancel),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window)) {
    bar_->setObjectName(QStringLiteral("prgRun"));
    bar_->setAccessibleName(QStringLiteral("解凍の進み具合"));
    bar_->setRange(0, kScale);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setAlignment(Qt::AlignCenter);
    bar_->hide();
    // Escape presses the cancel button during a run (and only then).
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (cancel_->isEnabled())
            cancel_->click();
    });
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &RunProgress::refresh);
}

void RunProgress::place(const TwipsRect &rect, double perPixel) {
    bar_->setGeometry(twipsToPixels(rect, perPixel));
    // Reads the height just set, so it has to follow setGeometry().
    bar_->setTextVisible(bar_->height() >= kTextHeightPx);
}

void RunProgress::begin(BatchRun &run, int archives) {
    run_ = &run;
    run_->progress().beginCall();
    caption_ = window_->windowTitle();
    archives_ = archives;
    // No archive has started yet; the texts clamp this to 0 and so show archive 1.
    index_ = -1;
    bar_->setRange(0, kScale);
    bar_->setValue(0);
    bar_->setFormat(QString());
    bar_->show();
    escape_->setEnabled(true);
    timer_.start();
}

void RunProgress::setArchive(int index) {
    index_ = index;
    if (run_)
        run_->progress().beginCall(); // no library call is in flight between archives
}

void RunProgress::requestStop() {
    if (!run_)
        return;
    // Read before the token is set, so that only the first request repaints at once instead of
    // waiting for the next tick.
    const bool first = !run_->stopRequested();
    run_->requestStop();
    cancel_->setEnabled(false);
    if (first)
        refresh();
}

void RunProgress::end() {
    timer_.stop();
    escape_->setEnabled(false);
    run_ = nullptr;
    bar_->hide();
    window_->setWindowTitle(caption_);
}

// index counts from 0 and the percentage is rounded down: index 2 of 10 archives with 459 of 1000
// done appends " - 3/10 45%".
QString RunProgress::captionText(const QString &caption, int index, int archives,
                                 const ExtractProgress::Snapshot &s, bool stopping) {
    QString text = caption + QStringLiteral(" - ");
    if (stopping)
        return text + QStringLiteral("中断しています…");
    text += QStringLiteral("%1/%2").arg(std::max(index, 0) + 1).arg(archives);
    if (s.total > 0)
        text += QStringLiteral(" %1%").arg(perMille(s) / 10);
    return text;
}

void RunProgress::refresh() {
    if (!run_)
        return;
    const ExtractProgress::Snapshot s = run_->progress().snapshot();
    const bool stopping = run_->stopRequested();
    const bool known = s.total > 0;
    // With no total and nothing done the bar stays scaled and empty; it turns busy only once
    // something is done without a total.
    if (known || s.done == 0) {
        if (bar_->maximum() != kScale)
            bar_->setRange(0, kScale);
        bar_->setValue(perMille(s));
    } else if (bar_->maximum() != 0) {
        bar_->setRange(0, 0); // size not known before the end: a busy bar
    }
    // %p is appended after arg() has run and stays in the format for QProgressBar to fill in.
    QString format = QStringLiteral("%1/%2").arg(std::max(index_, 0) + 1).arg(archives_);
    if (stopping)
        format = QStringLiteral("中断しています…");
    else if (known)
        format += QStringLiteral("  %p%");
    bar_->setFormat(format);
    bar_->setToolTip(s.entry);
    const QString caption = captionText(caption_, index_, archives_, s, stopping);
    if (window_->windowTitle() != caption)
        window_->setWindowTitle(caption);
}

} // namespace pelimoor
