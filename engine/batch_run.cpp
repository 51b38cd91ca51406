// The batch loop: every archive in order, stop on a cancel or a result -1.
#include "engine/batch_run.h"

#include "engine/archive_extract.h"
#include "engine/path_rules.h"

namespace pelimoor {

// Takes the queue in order, hands each archive to Archive_Extract and tells the caller's hooks
// what happened, while the counts and flags gather in one BatchResult. A cancel is looked for
// before each archive, so a running extraction is not interrupted from here.
BatchResult runBatch(const QStringList &archives, const QString &outDir, int16_t mode,
                     const ExtractHost &host, BatchHooks &hooks) {
    const QChar separator = PathSyntax::native().separator;
    const QString out = outDir.endsWith(separator) ? outDir : outDir + separator;
    BatchResult result;
    // All entries start as false, so archives not reached after a stop count as not extracted.
    result.succeeded = QList<bool>(archives.size(), false);
    for (int i = 0; i < archives.size(); ++i) {
        hooks.beforeArchive(i);
        hooks.processPendingEvents();
        if (hooks.cancelRequested()) {
            hooks.showFreeSpace();
            result.cancelled = true;
            break;
        }
        const int16_t r = Archive_Extract(archives[i], out, mode, host);
        ++result.tried;
        hooks.afterArchive(i, r);
        if (r == 0) {
            result.succeeded[i] = true;
        } else {
            // A result of -1 is a failure as well: results 0, 1, -1 give tried 3 and failed 2.
            ++result.failed;
            if (r == -1) {
                hooks.showFreeSpace();
                result.cancelled = true;
                result.stoppedByExtraction = true;
                break;
            }
        }
        hooks.showFreeSpace();
        hooks.refreshOutputFolder();
    }
    // A cancel asked for during the last archive counts as well.
    if (!result.cancelled && hooks.cancelRequested())
        result.cancelled = true;
    host.log.AddExec(result.cancelled ? QStringLiteral("中断しました") : QStringLiteral("全て終了しました"));
    return result;
}

} // namespace pelimoor
