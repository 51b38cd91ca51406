// Start-up time of the main window against a bare Qt window.
//
// A folder of 5000 files, 1000 of them LZH archives, is the current directory
// of both. Each start is a process of its own, timed from its launch to the
// end of its first event-loop pass after the window was shown:
//   pelimoor  the main window's load handler with an empty settings store
//             (both panes open on the folder, the file list shows the 1000)
//   bare      a QListWidget window listing the same 1000 files of the folder
// The two kinds run alternately; the medians and their ratio are printed.
// Usage: bench_startup [rounds]   (QT_QPA_PLATFORM=offscreen for a headless run)
#include "controls/font_fallback.h"
#include "mainwin/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kFiles = 5000;
constexpr int kArchives = 1000;
constexpr double kBar = 1.5;

void makeFolder(const QString &folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        const QString name = i < kArchives ? QStringLiteral("archive%1.lzh").arg(i, 4, 10, QLatin1Char('0'))
                                           : QStringLiteral("note%1.txt").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write("-lh0-");
    }
}

int runPelimoor(QApplication &app) {
    pelimoor::installJapaneseFontFallbacks();
    pelimoor::frmMain form;
    if (!form.Form_Load(QString()))
        return 1;
    QTimer::singleShot(0, &app, [&] {
        std::printf("%d\n", form.flbFileIn->count());
        QCoreApplication::exit(0); // no close events: the shut-down is not timed
    });
    return app.exec();
}

int runBare(QApplication &app) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(
        QDir::current().entryList({QStringLiteral("*.LZH")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    list.resize(416, 331);
    list.show();
    QTimer::singleShot(0, &app, [&] {
        std::printf("%d\n", list.count());
        QCoreApplication::exit(0); // no close events: the shut-down is not timed
    });
    return app.exec();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double childrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Launches this program in one of the child modes; the wall time in ms, or
// -1 when the child failed or listed the wrong number of files. cpuMs gets
// the processor time the child used (user and system).
double timeChild(const QString &mode, const QString &folder, const QString &config, double *cpuMs = nullptr) {
    const double cpuBefore = childrenCpuMs();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    if (cpuMs)
        *cpuMs = childrenCpuMs() - cpuBefore;
    const int listed = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toInt();
    if (listed != kArchives) {
        std::fprintf(stderr, "%s listed %d files, not %d\n", qPrintable(mode), listed, kArchives);
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return QByteArray(argv[2]) == "bare" ? runBare(app) : runPelimoor(app);
    }

    QCoreApplication app(argc, argv);
    const int rounds = argc >= 2 ? std::max(3, std::atoi(argv[1])) : 21;
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("in"));
    const QString config = work.filePath(QStringLiteral("config"));
    makeFolder(folder);
    QDir().mkpath(config);

    // One start of each to warm the file cache and the font cache.
    if (timeChild(QStringLiteral("pelimoor"), folder, config) < 0 ||
        timeChild(QStringLiteral("bare"), folder, config) < 0)
        return 2;
    std::vector<double> pelimoorMs, bareMs, pelimoorCpu, bareCpu;
    for (int i = 0; i < rounds; ++i) {
        double pc = 0, bc = 0;
        const double p = timeChild(QStringLiteral("pelimoor"), folder, config, &pc);
        const double b = timeChild(QStringLiteral("bare"), folder, config, &bc);
        if (p < 0 || b < 0)
            return 2;
        pelimoorMs.push_back(p);
        bareMs.push_back(b);
        pelimoorCpu.push_back(pc);
        bareCpu.push_back(bc);
    }
    const double p = median(pelimoorMs);
    const double b = median(bareMs);
    std::printf("start to window shown, %d files (%d match), median of %d:\n", kFiles, kArchives, rounds);
    std::printf("  main window   %8.1f ms\n", p);
    std::printf("  bare window   %8.1f ms\n", b);
    std::printf("  ratio         %8.2f (bar %.2f)\n", p / b, kBar);
    // Processor time, less disturbed by other load on the machine; for information.
    std::printf("  cpu time      %8.1f ms vs %.1f ms (ratio %.2f)\n", median(pelimoorCpu), median(bareCpu),
                median(pelimoorCpu) / median(bareCpu));
    return p / b <= kBar ? 0 : 1;
}
