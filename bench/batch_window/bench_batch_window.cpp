// 1000 small archives through the main window (offscreen, a run button) against
// pelimoor-batch on the same archives, each into a fresh output folder.
// Run: build/bin/bench_batch_window [count]
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "engine/local_time_zone.h"
#include "mainwin/frmMain.h"
#include "mainwin/run_progress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace pelimoor;

namespace {

const char *const kSample = PELIMOOR_TESTDATA "/lzh/h1_tree.lzh";

// Copies the one sample under numbered names, such as sample0007.lzh for i = 7. Numbers above 9999
// simply get longer.
QStringList makeArchives(const QString &folder, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/sample%1.lzh").arg(i, 4, 10, QChar(u'0'));
        QFile::copy(QString::fromUtf8(kSample), path);
        paths.append(path);
    }
    return paths;
}

// Runs all archives through one new window in this process and returns the milliseconds of the
// button click, or -1 when the form does not load; the output parameters then keep their old
// values.
double runWindow(const QStringList &archives, const QString &out, int *left, QString *last,
                 bool *progressShown) {
    resetAppSettings();
    setArchiverLibraries(nullptr);
    frmMain win;
    if (!win.Form_Load(QString()))
        return -1;
    win.dlbDirOut->setPath(out);
    win.ltbKaitouIn->addItems(archives);
    win.RunButton_Check();
    // The progress bar and caption are shown as in every run; check that they were.
    QTimer watch;
    // The timer can tick only while the click below processes events, and a run shorter than 50 ms
    // may end before the first tick.
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Both signs must be there at the same tick. The flag is only ever set, so one sighting in
        // any round is enough for the final report.
        if (win.runProgress->bar()->isVisible() && win.windowTitle().contains(u'/'))
            *progressShown = true;
    });
    watch.start();
    // Started after the form is loaded and the list filled, so neither is part of the figure.
    QElapsedTimer timer;
    timer.start();
    // click() runs the connected handlers before it returns, so the time below spans all that they
    // do.
    win.btnTrivo[0]->click();
    const double ms = timer.nsecsElapsed() / 1e6;
    *left = win.ltbKaitouIn->count();
    *last = win.lstExec->lines().value(win.lstExec->count() - 1);
    return ms;
}

// Times the batch program from its start to its end, process start-up included. The arguments go
// to it as a list, without a shell, so paths need no quoting.
double runBatchProgram(const QString &program, const QStringList &archives, const QString &out,
                       int *exitCode) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(
        QStringList{QStringLiteral("--mode"), QStringLiteral("0"), QStringLiteral("--out"), out} + archives);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    // -1 waits without a time limit; the default would give up after 30 seconds.
    process.waitForFinished(-1);
    const double ms = timer.nsecsElapsed() / 1e6;
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at start-up (app/main.cpp), before any thread.
    cacheLocalTimeZone();
    // A memory file system where there is one: the figures are then about the
    // program, not about the disk.
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // Removed with all archives and outputs when main returns.
    QTemporaryDir work(base + QStringLiteral("/bench_batch_window-XXXXXX"));
    // Set before the application exists, so that settings found through this variable stay apart
    // from the user's own.
    qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/config")).toLocal8Bit());
    // Qt picks its platform when QApplication is constructed, so this has to come first. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each round ends by destroying its window, and that must not ask the application to quit
    // while rounds remain.
    QApplication::setQuitOnLastWindowClosed(false);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    constexpr int rounds = 3;

    const QString in = work.path() + QStringLiteral("/in");
    QDir().mkpath(in);
    QDir::setCurrent(work.path());
    const QStringList archives = makeArchives(in, count);

    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelimoor-batch");
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "batch_window: %s is not built\n", qPrintable(program));
        return 2;
    }
    // Alternate the two, each into a fresh output folder; the best round of each counts.
    double window = 0, batch = 0;
    // The exit code, the number left and the last line are overwritten in each round, so the
    // report shows those of the last one.
    int exitCode = 0, left = 0;
    bool progressShown = false;
    QString last;
    for (int round = 0; round < rounds; ++round) {
        const QString outWindow = work.path() + QStringLiteral("/out-window-%1").arg(round);
        const QString outBatch = work.path() + QStringLiteral("/out-batch-%1").arg(round);
        QDir().mkpath(outWindow);
        QDir().mkpath(outBatch);
        const double b = runBatchProgram(program, archives, outBatch, &exitCode);
        const double w = runWindow(archives, outWindow, &left, &last, &progressShown);
        // The first round is taken as it is, since the minimum with the initial 0 would stay 0.
        // Rounds of 910, 880 and 895 ms give 880.
        batch = round == 0 ? b : std::min(batch, b);
        window = round == 0 ? w : std::min(window, w);
        QDir(outWindow).removeRecursively();
        QDir(outBatch).removeRecursively();
    }
    std::printf("batch_window: %d archives, best of %d: window %.1f ms (%d left, \"%s\", progress %s), "
                "pelimoor-batch "
                "%.1f ms (exit %d), ratio %.2f (bar 1.20)\n",
                count, rounds, window, left, qPrintable(last), progressShown ? "shown" : "NOT shown", batch,
                exitCode, window / batch);
    // 1100 ms against 1000 ms is 1.10 and passes; 1250 ms is 1.25 and gives exit code 1. A missing
    // batch program gave 2 above.
    return window / batch <= 1.2 ? 0 : 1;
}
