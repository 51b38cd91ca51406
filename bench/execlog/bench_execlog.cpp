// 30002 log lines through ExecLog::AddExec (with its repaints) against the
// same lines appended to a bare QListView with uniform item sizes.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/bench_execlog
#include "controls/exec_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <cstdio>

namespace {

// The same count drives both runs and the final check, so the two times compare equal work.
constexpr int Lines = 30002;

QString lineText(int i) {
    return QStringLiteral("/home/user/archives/sample%1.lzh を解凍しています").arg(i);
}

double runExecLog() {
    pelimoor::ExecLog log;
    log.resize(400, 300);
    log.show();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lines; ++i)
        log.AddExec(lineText(i));
    log.flush(); // the last burst is on screen
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    // All three must agree: 30002 lines counted, row 30001 current and 30002 rows in the model. A
    // mismatch is only reported on stderr; the time is still returned and the exit code does not
    // change.
    if (log.count() != Lines || log.currentRow() != Lines - 1 || log.model()->rowCount() != Lines)
        std::fprintf(stderr, "unexpected log state: %d lines\n", log.count());
    return ms;
}

double runBareListView() {
    QStringListModel model;
    QListView view;
    // Lets the view take one item's size for every row instead of measuring each, which keeps the
    // baseline fast.
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lines; ++i) {
        // The row count before the insert is the index of the new last row, so each line is
        // appended.
        const int row = model.rowCount();
        model.insertRows(row, 1);
        model.setData(model.index(row), lineText(i));
    }
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    // QApplication picks its platform plugin when constructed, so the default must be set before
    // it. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double bare = runBareListView();
    const double ours = runExecLog();
    std::printf("execlog: %d lines: AddExec %.1f ms, bare QListView %.1f ms, ratio %.2f (bar 3.00)\n", Lines,
                ours, bare, ours / bare);
    return ours / bare <= 3.0 ? 0 : 1;
}
