// 1. The cost of the progress callback: the 144 MB archives of
//    bench_archivers (tar.gz, ZIP, LZH -lh5-, 60 files of text) extracted
//    through the libraries' exports with no callback and with the engine's
//    own (ExtractProgress::callback), alternately; medians; bar 2 %.
// 2. How soon 解凍中断 takes effect: a 2 GB .tar, .tar.gz and ZIP of text
//    (the compressed ones hold 4 GB) through the main window (offscreen); the button is pressed once a
//    quarter of the archive is written; from the press to the end of the
//    run (the last log line written, the window unlocked); bar 0.5 s.
//
//   bench_progress [--work DIR] [--runs N] [--skip-cost] [--skip-cancel]
// The work folder (default build/bench-archivers, shared with
// bench_archivers) keeps the archives between runs; extraction goes to the
// same disk.
#include "bench/archivers/corpus.h"
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "engine/extract_progress.h"
#include "mainwin/frmMain.h"
#include "mainwin/run_progress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace pelimoor;

namespace {

// A fraction of the extraction time, so 0.02 is 2 %. A cost exactly on it still passes, while
// kCancelBar, in seconds, has to be undercut.
constexpr double kCostBar = 0.02;
constexpr double kCancelBar = 0.5;

// Goes by the running executable, not the current folder, so the libraries beside it are still
// found after main has changed the current folder to the work folder.
fs::path binFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper of the
// two middle values: of four it takes v[2]. An empty list gives -1.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Returns true when the archive is there, built now or by an earlier run. A missing tool or a
// failed command gives false, which the callers treat as a case to skip, not as a missed bar. An
// existing archive is not compared with its source, so a changed corpus or command takes effect
// only once the old archive is deleted.
bool buildOnce(const fs::path &work, const std::string &archive, const std::string &source,
               const std::string &command, const std::string &tool) {
    if (fs::exists(work / archive))
        return true;
    if (!bench::haveProgram(tool)) {
        std::printf("%s: skipped, %s is not installed\n", archive.c_str(), tool.c_str());
        return false;
    }
    std::printf("building %s...\n", archive.c_str());
    std::fflush(stdout);
    // The tool writes under another name and the file is renamed only when finished, so an
    // interrupted build is not taken for a complete archive by the next run.
    const fs::path partial = work / (archive + ".part");
    fs::remove(partial);
    std::string line = command;
    // Replaces the one {a} of the command, three characters, by the quoted path, so a work folder
    // with spaces stays one argument. A command without {a} would make replace throw, since find
    // then gives npos.
    line.replace(line.find("{a}"), 3, "'" + partial.string() + "'");
    if (!bench::runIn(work / source, line + " >/dev/null") || !fs::exists(partial))
        return false;
    fs::rename(partial, work / archive);
    return true;
}

// Owns the dlopen handle and closes it at the end of its scope. A missing file or export leaves
// null pointers, so ok() has to be asked before either function is called. Pass it by reference: a
// copy would close the same handle a second time.
struct Library {
    void *handle = nullptr;
    ArchiverExtractFn extract = nullptr;
    ArchiverSetProgressFn setProgress = nullptr;
    Library(const std::string &file, const char *extractName, const char *progressName) {
        // RTLD_NOW binds the library's functions at load, so that work does not fall into the
        // first timed extraction.
        handle = dlopen((binFolder() / file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            extract = reinterpret_cast<ArchiverExtractFn>(dlsym(handle, extractName));
            setProgress = reinterpret_cast<ArchiverSetProgressFn>(dlsym(handle, progressName));
        }
    }
    ~Library() {
        if (handle)
            dlclose(handle);
    }
    bool ok() const { return extract && setProgress; }
};

// Processor time of the process so far (all threads), seconds.
double processorSeconds() {
    // User and system time are added, over the threads too, so the figure can exceed the time on
    // the clock.
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The engine's callback behind a counter of its calls.
struct CountingProgress {
    StopToken stop;
    ExtractProgress progress{stop};
    std::atomic<uint64_t> calls{0};
    static int32_t ARCHIVER_CALL callback(void *context, uint64_t done, uint64_t total, const char *name) {
        auto *self = static_cast<CountingProgress *>(context);
        // Relaxed order is enough: the counter is only a number and no other data is published
        // through it.
        self->calls.fetch_add(1, std::memory_order_relaxed);
        return ExtractProgress::callback(&self->progress, done, total, name);
    }
};

// What one call of the engine's callback costs, as the library makes it
// (the same entry name for a run of chunks), in seconds.
double callbackSeconds() {
    const StopToken stop;
    ExtractProgress progress{stop};
    const std::string names[] = {"d03/text0013.txt", "d04/text0014.txt"};
    // A single call is too short to time, so the time of four million is divided by their number.
    // The name changes every 1000 calls: 0 to 999 pass the first, 1000 to 1999 the second, 2000
    // the first again.
    constexpr int kCalls = 4000000;
    const auto start = std::chrono::steady_clock::now();
    uint64_t done = 0;
    for (int i = 0; i < kCalls; ++i) {
        done += 16384;
        ExtractProgress::callback(&progress, done, 150000000, names[(i / 1000) % 2].c_str());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
}

// Gives the seconds of one extraction, or -1 when the library returns a code other than 0. Only
// the call itself lies between the clock readings; emptying the folder and both syncs stay
// outside.
double extractOnce(Library &lib, const std::string &options, const fs::path &archive, const fs::path &out,
                   double *cpu = nullptr) {
    fs::remove_all(out);
    fs::create_directories(out);
    // Writes out what earlier steps left in the cache, so that their disk traffic does not slow
    // the extraction about to be timed.
    sync();
    const std::string line = options + " \"" + archive.string() + "\" \"" + out.string() + "/\"";
    char area[256];
    const double cpuStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = lib.extract(0, line.c_str(), area, sizeof area);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu)
        *cpu = processorSeconds() - cpuStart;
    sync();
    fs::remove_all(out);
    return code == 0 ? s : -1;
}

// False when a cost is above the bar or an extraction fails, which also ends the remaining cases.
// Cases skipped for a missing tool or library do not count against the result.
bool callbackCost(const fs::path &work, int runs) {
    std::printf("\n1. progress callback cost, %d rounds each, alternating\n", runs);
    bench::makeTextFiles(work / "large", 60, 144ull << 20, 1);
    struct Case {
        const char *archive, *command, *tool, *library, *extract, *progress, *options;
    };
    const Case cases[] = {
        {"large.tar.gz", "tar -czf {a} d0*", "tar", "libtar32.so", "Tar", "TarSetProgress", "-xfo"},
        {"large.zip", "zip -q -r {a} d0*", "zip", "libunzip32.so", "UnZip", "UnZipSetProgress", "-x"},
        {"large.lzh", "jlha ao5q {a} d0*", "jlha", "libunlha32.so", "Unlha", "UnlhaSetProgress", "x -+"},
    };
    const double perCall = callbackSeconds();
    std::printf("one call of the engine's callback: %.1f ns\n", perCall * 1e9);
    bool within = true;
    for (const Case &c : cases) {
        if (!buildOnce(work, c.archive, "large", c.command, c.tool))
            continue;
        Library lib(c.library, c.extract, c.progress);
        if (!lib.ok()) {
            std::printf("%s: %s is not built\n", c.archive, c.library);
            continue;
        }
        CountingProgress counting;
        std::vector<double> without, with, cpuWithout, cpuWith;
        uint64_t reported = 0, calls = 0;
        for (int round = 0; round < runs; ++round) {
            for (int k = 0; k < 2; ++k) {
                // Swaps the order from round to round: round 0 runs without and then with the
                // callback, round 1 with and then without. Neither side always profits from going
                // second.
                const bool on = (k + round) % 2 == 1;
                lib.setProgress(on ? &CountingProgress::callback : nullptr, on ? &counting : nullptr);
                counting.progress.beginCall();
                counting.calls = 0;
                double cpu = 0;
                const double s = extractOnce(lib, c.options, work / c.archive, work / "out-progress", &cpu);
                if (s < 0) {
                    std::printf("%s: extraction failed\n", c.archive);
                    return false;
                }
                (on ? with : without).push_back(s);
                (on ? cpuWith : cpuWithout).push_back(cpu);
                if (on) {
                    // Overwritten in each round with the callback, so the figures printed below
                    // come from the last one.
                    reported = counting.progress.snapshot().done;
                    calls = counting.calls;
                }
            }
        }
        // counting is declared after lib and so is destroyed first; the library must not keep a
        // pointer to it beyond this point.
        lib.setProgress(nullptr, nullptr);
        const double a = median(without), b = median(with);
        const double ca = median(cpuWithout), cb = median(cpuWith);
        // The figure that other load on the machine cannot blur: the calls
        // made times what one costs, against the extraction's time.
        const double cost = calls * perCall / a;
        within = within && cost <= kCostBar;
        std::printf("%-13s %llu calls (%.1f MB reported): %.3f %% of the extraction (bar %.0f %%); measured: "
                    "without %.3f s, with %.3f s (%+.1f %%), processor %.3f s / %.3f s (%+.1f %%)\n",
                    c.archive, static_cast<unsigned long long>(calls), reported / 1048576.0, cost * 100,
                    kCostBar * 100, a, b, (b - a) / a * 100, ca, cb, (cb - ca) / ca * 100);
    }
    return within;
}

struct StopFigures {
    // Stays -1 when the window does not load or the run ends before enough is written for the
    // press.
    double pressToEnd = -1; // seconds from the press to the end of the run
    double written = 0;     // MB written when pressed
    QString last;           // the last log line
    int queued = 0;
};

// Runs one extraction in a window of its own and stops it once pressAt bytes are reported. It
// relies on the start button's click() returning only when the run is over, and on the run
// handling events meanwhile, or the timer could not fire.
StopFigures stopInWindow(const QString &archive, const QString &out, uint64_t pressAt) {
    StopFigures f;
    resetAppSettings();
    setArchiverLibraries(nullptr);
    frmMain win;
    if (!win.Form_Load(QString()))
        return f;
    win.dlbDirOut->setPath(out);
    win.Queue_Add(archive);
    win.RunButton_Check();
    QElapsedTimer sincePress;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null as long as no extraction has its progress object yet; the timer simply tries again
        // a millisecond later.
        const ExtractProgress *progress = win.runProgress->extractProgress();
        if (!progress)
            return;
        const ExtractProgress::Snapshot s = progress->snapshot();
        if (s.done < pressAt)
            return;
        // Stopped before the click, so that events handled during it cannot press the button a
        // second time.
        poll.stop();
        f.written = s.done / 1048576.0;
        // Started before the click, so the time the button's own handler takes is part of the
        // latency.
        sincePress.start();
        win.btnCancel->click();
    });
    poll.start();
    win.btnTrivo[0]->click();
    // The timer is valid only if the press took place; otherwise pressToEnd keeps its -1.
    if (sincePress.isValid())
        f.pressToEnd = sincePress.nsecsElapsed() / 1e9;
    f.last = win.lstExec->lines().value(win.lstExec->count() - 1);
    f.queued = win.ltbKaitouIn->count();
    return f;
}

bool cancelLatency(const fs::path &work, int runs) {
    std::printf("\n2. 解凍中断 on 2 GB archives through the window, %d rounds each\n", runs);
    // 4 GB of text in 8 files: the .tar holds half of them (2 GB), the
    // compressed archives all of them (about 2 GB each).
    bench::makeTextFiles(work / "stop-2gb", 8, 4096ull << 20, 3);
    struct Case {
        const char *archive, *command, *tool;
    };
    // The parentheses around the gzip pipeline matter: buildOnce appends " >/dev/null" to the
    // command, and without them that redirection would replace gzip's own and leave the archive
    // empty.
    const Case cases[] = {
        {"stop-2gb.tar", "tar -cf {a} d00 d01 d02 d03", "tar"},
        {"stop-2gb.tar.gz", "(tar -cf - d0* | gzip -1 > {a})", "gzip"},
        {"stop-2gb.zip", "zip -q -1 -r {a} d0*", "zip"},
    };
    bool within = true;
    for (const Case &c : cases) {
        if (!buildOnce(work, c.archive, "stop-2gb", c.command, c.tool))
            continue;
        std::vector<double> times;
        StopFigures f;
        for (int round = 0; round < runs; ++round) {
            const fs::path out = work / "out-stop";
            fs::remove_all(out);
            fs::create_directories(out);
            sync();
            // 512 MB is a quarter of the 2 GB in the .tar, which leaves plenty of the run to be
            // cut short.
            f = stopInWindow(QString::fromStdString((work / c.archive).string()),
                             QString::fromStdString(out.string()), 512ull << 20);
            fs::remove_all(out);
            if (f.pressToEnd < 0) {
                std::printf("%s: the run ended before the press\n", c.archive);
                break;
            }
            times.push_back(f.pressToEnd);
        }
        if (times.empty())
            continue;
        // The slowest round has to meet the bar, not the median: one late stop is enough to miss
        // it.
        const double worst = *std::max_element(times.begin(), times.end());
        within = within && worst < kCancelBar;
        std::printf(
            "%-12s %.1f GB: pressed at %.0f MB written; press to end of run: median %.3f s, worst %.3f s "
            "(bar %.1f s); last line \"%s\", %d queued\n",
            c.archive, fs::file_size(work / c.archive) / 1e9, f.written, median(times), worst, kCancelBar,
            qPrintable(f.last), f.queued);
    }
    return within;
}

} // namespace

int main(int argc, char **argv) {
    fs::path work = binFolder().parent_path() / "bench-archivers";
    int runs = 5;
    bool cost = true, cancel = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--work") && i + 1 < argc)
            work = argv[++i];
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--skip-cost"))
            cost = false;
        else if (!std::strcmp(argv[i], "--skip-cancel"))
            cancel = false;
        else {
            std::fprintf(stderr, "usage: %s [--work DIR] [--runs N] [--skip-cost] [--skip-cancel]\n",
                         argv[0]);
            return 2;
        }
    }
    fs::create_directories(work);
    const fs::path config = work / "config";
    fs::create_directories(config);
    // Keeps the settings of the windows opened here apart from the user's own. It has to be set
    // before any settings are read.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    // Qt picks its platform while QApplication is constructed, so this has to come first. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each round has its own main window; closing one must not ask the application to quit before
    // the next.
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(QString::fromStdString(work.string()));
    std::printf("work folder %s\n", work.c_str());
    bool ok = true;
    // The call stands before "&& ok" so that it is made whatever ok holds; the other way round, a
    // missed bar in the first part would skip the second.
    if (cost)
        ok = callbackCost(work, runs) && ok;
    // About half the rounds, as these archives are large: 5 becomes 3, and 1 stays 1.
    if (cancel)
        ok = cancelLatency(work, std::max(1, runs / 2 + 1)) && ok;
    return ok ? 0 : 1;
}
