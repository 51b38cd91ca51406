// pelimoor-batch: the batch run of the main window without a window.
#include "cli/batch_options.h"
#include "cli/console_host.h"
#include "engine/batch_run.h"
#include "engine/dll_check.h"
#include "engine/local_time_zone.h"
#include "engine/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

// Ctrl-C lets the current archive finish and then stops the run.
class ConsoleHooks : public pelimoor::BatchHooks {
  public:
    bool cancelRequested() override { return interrupted.load(); }
};

void print(std::FILE *out, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
}

} // namespace

int main(int argc, char *argv[]) {
    pelimoor::cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const pelimoor::BatchOptionsResult parsed = pelimoor::parseBatchOptions(args, QDir::currentPath());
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

    pelimoor::Setting_Load(); // read only: nothing is ever written back
    pelimoor::Dll_Check();

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);

    pelimoor::StreamLog log(stdout);
    pelimoor::StreamMessageBox box(stderr);
    qint64 libraryNs = 0;
    pelimoor::ExtractHost host{log, box, pelimoor::archiverLibraries(), {}};
    if (o.stats) {
        host.runLibraryCall = [&libraryNs](const pelimoor::LibraryCall &call) {
            QElapsedTimer t;
            t.start();
            const std::optional<int32_t> r = call();
            libraryNs += t.nsecsElapsed();
            return r;
        };
    }
    ConsoleHooks hooks;
    QElapsedTimer total;
    total.start();
    const pelimoor::BatchResult r =
        pelimoor::runBatch(o.archives, QDir::toNativeSeparators(o.outDir), o.mode, host, hooks);
    const qint64 totalNs = total.nsecsElapsed();

    if (o.stats) {
        const int n = qMax(1, r.tried);
        std::fprintf(stderr,
                     "pelimoor-batch: %d archives, %.3f s in all, %.3f s in the archiver libraries, "
                     "engine %.1f us per archive\n",
                     r.tried, totalNs / 1e9, libraryNs / 1e9, (totalNs - libraryNs) / 1e3 / n);
    }
    if (r.cancelled)
        return 2;
    return r.failed > 0 ? 1 : 0;
}
