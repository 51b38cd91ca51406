// The settings store with 480,000 keys that are none of the program's.
//
// A settings file whose section holds the program's 60 keys and 480,000 junk
// keys (an edit gone wrong, or another program's keys in the same section)
// is loaded, saved, and the main window started and closed on it, each in a
// process of its own; the same junk in another section of the file is the
// reference: what reading the file once costs. Prints the times, the peak
// memory of the load, and ratios against that reference (bar 3.00 for the
// load, exit 1 above it).
// Usage: bench_settings [junk keys]   (QT_QPA_PLATFORM=offscreen for a headless run)
#include "controls/font_fallback.h"
#include "engine/settings_store.h"
#include "mainwin/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kLoadBar = 3.0;

// The file as QSettings writes it: the section name with "%20", the junk in
// it (own) or in a section of its own.
void writeStore(const QString &config, int junk, bool ownSection) {
    QDir().mkpath(config);
    QFile file(config + QStringLiteral("/TRIVO.ini"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray text = "[Pelimoor%20Win32]\nLzh=True\nZip=True\nLzh_Opt=x -+\nMain_Left=1200\nMain_Top=900\n"
                      "Main_Width=6400\nMain_Height=6400\nFont_Size=10\n";
    if (!ownSection)
        text += "\n[Other]\n";
    file.write(text);
    QByteArray block;
    for (int i = 0; i < junk; ++i) {
        block += "Junk_Key_" + QByteArray::number(i) + "=some value of an unknown key " +
                 QByteArray::number(i) + '\n';
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: load and save, printing "load_ms save_ms peak_kb".
int runStore() {
    QElapsedTimer clock;
    clock.start();
    pelimoor::Setting_Load();
    const double load = clock.nsecsElapsed() / 1e6;
    const long peak = peakKb();
    clock.restart();
    const bool saved = pelimoor::Setting_Save();
    const double save = clock.nsecsElapsed() / 1e6;
    std::printf("%.1f %.1f %ld\n", load, save, peak);
    return saved ? 0 : 1;
}

// Child: the main window from its load handler to its first event-loop pass
// after the show, then its close (dialogs, geometry, Setting_Save): "start_ms close_ms".
int runWindow(QApplication &app) {
    pelimoor::installJapaneseFontFallbacks();
    QElapsedTimer clock;
    clock.start();
    auto *form = new pelimoor::frmMain;
    if (!form->Form_Load(QString()))
        return 1;
    QTimer::singleShot(0, &app, [&] {
        const double start = clock.nsecsElapsed() / 1e6;
        clock.restart();
        form->close();
        const double close = clock.nsecsElapsed() / 1e6;
        std::printf("%.1f %.1f\n", start, close);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

QList<double> child(const QString &mode, const QString &config) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QList<double> figures;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(mode), p.readAllStandardError().constData());
        return figures;
    }
    for (const QByteArray &f : p.readAllStandardOutput().trimmed().split(' '))
        figures.append(f.toDouble());
    return figures;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return QByteArray(argv[2]) == "store" ? runStore() : runWindow(app);
    }
    QCoreApplication app(argc, argv);
    const int junk = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 480000;
    QTemporaryDir work;
    const QString own = work.path() + QStringLiteral("/own"), other = work.path() + QStringLiteral("/other");
    std::printf("settings file with %d junk keys\n", junk);
    QList<double> rows[2][2];
    for (int k = 0; k < 2; ++k) {
        const QString config = k == 0 ? own : other;
        writeStore(config, junk, k == 0);
        const qint64 size = QFileInfo(config + QStringLiteral("/TRIVO.ini")).size();
        rows[k][0] = child(QStringLiteral("store"), config);
        writeStore(config, junk, k == 0);
        rows[k][1] = child(QStringLiteral("window"), config);
        if (rows[k][0].size() != 3 || rows[k][1].size() != 2)
            return 2;
        const qint64 after = QFileInfo(config + QStringLiteral("/TRIVO.ini")).size();
        std::printf(
            "junk %-17s file %6.1f MB (%.1f MB after close): load %8.1f ms, peak %6ld MB, save %8.1f ms, "
            "window start %8.1f ms, close %8.1f ms\n",
            k == 0 ? "in the section," : "in another section,", size / 1e6, after / 1e6, rows[k][0][0],
            static_cast<long>(rows[k][0][2]) / 1024, rows[k][0][1], rows[k][1][0], rows[k][1][1]);
    }
    const double load = rows[0][0][0] / rows[1][0][0];
    std::printf(
        "in the section / in another section: load %.2f (bar %.2f), save %.2f, start %.2f, close %.2f\n",
        load, kLoadBar, rows[0][0][1] / rows[1][0][1], rows[0][1][0] / rows[1][1][0],
        rows[0][1][1] / rows[1][1][1]);
    return load > kLoadBar ? 1 : 0;
}
