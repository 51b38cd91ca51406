// pelimoor-batch: the batch run of the main window without a window.
#include "cli/batch_options.h"
#include "cli/console_host.h"
#include "cli/console_passphrases.h"
#include "cli/progress_line.h"
#include "cli/terminal_text.h"
#include "engine/batch_run.h"
#include "engine/dll_check.h"
#include "engine/local_time_zone.h"
#include "engine/names/file_names.h"
#include "engine/report_text.h"
#include "engine/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The run that SIGINT and SIGTERM stop: the current archive at its next chunk,
// then the run. Only atomic loads and stores: safe in a signal handler.
std::atomic<pelimoor::BatchRun *> runToStop{nullptr};
// An atomic that used a lock could deadlock when the signal lands while the interrupted code holds
// that lock, so such a platform fails to compile.
static_assert(std::atomic<pelimoor::BatchRun *>::is_always_lock_free);

// Does nothing while runToStop is null. It only records the request; the run and the passphrase
// prompt notice it themselves.
extern "C" void onInterrupt(int) {
    if (pelimoor::BatchRun *run = runToStop.load())
        run->requestStop();
}

// Adds no newline and does not flush; the caller does both where needed.
void print(std::FILE *out, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

class ConsoleHooks : public pelimoor::BatchHooks {
  public:
    ConsoleHooks(const QStringList &archives, bool verbose, pelimoor::ProgressLine *line)
        : archives_(archives), verbose_(verbose), line_(line) {}
    void beforeArchive(int index) override {
        if (line_)
            line_->setArchive(index);
    }
    void afterArchive(int index, const pelimoor::ExtractResult &result) override {
        // An archive with code 0 is still reported when kept is set. Without --verbose, or with an
        // empty report, nothing is printed.
        if (!verbose_ || (result.code == 0 && !result.kept) || result.report.isEmpty())
            return;
        // A default unique_lock owns nothing, so without a progress line there is no locking.
        // Otherwise the lock lasts to the end of the function and covers the whole report.
        std::unique_lock<std::mutex> hold;
        if (line_)
            hold = line_->hold();
        // Output still buffered for standard output goes first, so the report follows the log
        // lines when both reach the same terminal.
        std::fflush(stdout);
        QString text =
            pelimoor::terminalText(pelimoor::Path_Shown(archives_.value(index))) + QStringLiteral("\n");
        // Split before escaping, so the report's own line breaks survive while control characters
        // within a line are made visible.
        for (const QString &reportLine : pelimoor::Report_Text(result.report).split(u'\n'))
            text += QStringLiteral("  ") + pelimoor::terminalText(reportLine) + QStringLiteral("\n");
        print(stderr, text);
        std::fflush(stderr);
    }

  private:
    // A reference, not a copy: the list must outlive this object. In main it belongs to parsed.
    const QStringList &archives_;
    bool verbose_;
    pelimoor::ProgressLine *line_;
};

// The log on standard output, keeping clear of the progress line.
class HeldLog : public pelimoor::LogSink {
  public:
    HeldLog(pelimoor::LogSink &log, pelimoor::ProgressLine *line) : log_(log), line_(line) {}
    void AddExec(const QString &strData) override {
        if (!line_) {
            log_.AddExec(strData);
            return;
        }
        // Held until the line is written. The lock is on a std::mutex, which is not recursive, so
        // the wrapped log must not call hold() itself.
        auto hold = line_->hold();
        log_.AddExec(strData);
    }

  private:
    pelimoor::LogSink &log_;
    pelimoor::ProgressLine *line_;
};

// The prompt keeps clear of the progress line.
class HeldPassphrases : public pelimoor::PassphraseSource {
  public:
    HeldPassphrases(pelimoor::PassphraseSource &source, pelimoor::ProgressLine *line)
        : source_(source), line_(line) {}
    bool ask(const QString &archive, bool retry, SecretText &answer) override {
        if (!line_)
            return source_.ask(archive, retry, answer);
        // Kept for the whole wait for typing, not just while the prompt is printed.
        auto hold = line_->hold();
        return source_.ask(archive, retry, answer);
    }

  private:
    pelimoor::PassphraseSource &source_;
    pelimoor::ProgressLine *line_;
};

} // namespace

int main(int argc, char *argv[]) {
    pelimoor::cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    // The raw argv: an archive named in CP932 bytes stays that file.
    const QStringList args = pelimoor::Path_Arguments(argc, argv);
    const pelimoor::BatchOptionsResult parsed =
        pelimoor::parseBatchOptions(args, pelimoor::Path_CurrentFolder());
    // Tested before the error and the folder checks matter: the help text goes to standard output
    // with status 0, and a bad line gets it on standard error with 64.
    if (parsed.options.help) {
        print(stdout, pelimoor::batchUsage());
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        print(stderr, QStringLiteral("pelimoor-batch: ") + parsed.error + QStringLiteral("\n\n") +
                          pelimoor::batchUsage());
        return 64;
    }
    const pelimoor::BatchOptions &o = parsed.options;

    pelimoor::BatchRun run;
    // The lambda refers to run, which is declared first and so outlives passphrases. Through it an
    // interrupt also ends a waiting prompt, which polls the flag.
    pelimoor::ConsolePassphrases passphrases([&run] { return run.stopRequested(); });
    if (!o.passphraseFile.isEmpty()) {
        QString why;
        if (!passphrases.readFile(o.passphraseFile, why)) {
            print(stderr, QStringLiteral("pelimoor-batch: ") + why + QStringLiteral("\n"));
            return 64;
        }
    }

    pelimoor::Setting_Load(); // read only: nothing is ever written back
    pelimoor::Dll_Check();

    // Stored before the handlers are installed, so the first signal they catch already finds the
    // run. Until then a signal has its previous effect.
    runToStop.store(&run);
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    std::unique_ptr<pelimoor::ProgressLine> line;
    // When standard output is no terminal, line stays null and the hooks, the log and the
    // passphrase wrapper pass straight through.
    if (o.progress && ::isatty(STDOUT_FILENO))
        line = std::make_unique<pelimoor::ProgressLine>(stdout, run.progress(),
                                                        static_cast<int>(o.archives.size()));
    pelimoor::StreamLog streamLog(stdout);
    HeldLog log(streamLog, line.get());
    pelimoor::StreamMessageBox box(stderr);
    qint64 libraryNs = 0;
    pelimoor::ExtractHost host{log, box, pelimoor::archiverLibraries()};
    HeldPassphrases heldPassphrases(passphrases, line.get());
    // With neither a passphrase file nor a terminal on standard input, the host is given no source
    // at all.
    if (passphrases.available())
        host.passphrases = &heldPassphrases;
    if (o.stats) {
        // Wraps each call handed to it: the result is returned unchanged and the elapsed time is
        // added to libraryNs, which lives outside the lambda and sums over the run.
        host.runLibraryCall = [&libraryNs](const pelimoor::LibraryCall &call) {
            QElapsedTimer t;
            t.start();
            const std::optional<int32_t> r = call();
            libraryNs += t.nsecsElapsed();
            return r;
        };
    }
    ConsoleHooks hooks(o.archives, o.verbose, line.get());
    QElapsedTimer total;
    total.start();
    run.run(o.archives, QDir::toNativeSeparators(o.outDir), o.mode, host, hooks);
    const qint64 totalNs = total.nsecsElapsed();
    // run is a local of main, so the handler's pointer must be cleared before it goes away.
    runToStop.store(nullptr); // the run is over: a late signal stops nothing
    // Ends the progress line before the statistics are printed. The log, hooks and passphrase
    // wrapper still hold its raw pointer and must not be used from here on.
    line.reset();

    const int tried = static_cast<int>(run.results().size());
    if (o.stats) {
        // Avoids dividing by zero when the run ended before any archive. For example, 3.0 s in all
        // with 2.4 s in the libraries over 4 archives gives 0.6 s / 4, or 150000.0 us each.
        const int n = qMax(1, tried);
        std::fprintf(stderr,
                     "pelimoor-batch: %d archives, %.3f s in all, %.3f s in the archiver libraries, "
                     "engine %.1f us per archive\n",
                     tried, static_cast<double>(totalNs) / 1e9, static_cast<double>(libraryNs) / 1e9,
                     static_cast<double>(totalNs - libraryNs) / 1e3 / n);
    }
    // Tested before the failures, because a stopped archive also counts as failed and would
    // otherwise give 1 instead of 2.
    if (run.stopRequested())
        return 2;
    return run.failed() > 0 ? 1 : 0;
}
