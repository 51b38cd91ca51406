// The batch loop: every archive in order, stop on a stop request or a result -1.
#include "engine/batch_run.h"

#include "engine/path_rules.h"

#include <algorithm>

namespace pelimoor {

void BatchRun::run(const QStringList &archives, const QString &outDir, int16_t mode, const ExtractHost &host,
                   BatchHooks &hooks) {
    const QChar separator = PathSyntax::native().separator;
    const QString out = outDir.endsWith(separator) ? outDir : outDir + separator;
    ExtractHost runHost = host;
    runHost.batch = this;
    results_.reserve(archives.size());
    for (int i = 0; i < archives.size(); ++i) {
        hooks.beforeArchive(i);
        hooks.processPendingEvents();
        if (stopRequested()) {
            hooks.showFreeSpace();
            break;
        }
        results_.append(Archive_Extract(archives[i], out, mode, runHost));
        const ExtractResult &result = results_.last();
        hooks.afterArchive(i, result);
        if (result.code == -1) {
            requestStop();
            hooks.showFreeSpace();
            break;
        }
        hooks.showFreeSpace();
        hooks.refreshOutputFolder();
    }
    // A stop asked for during the last archive counts as well.
    host.log.AddExec(stopRequested() ? QStringLiteral("中断しました") : QStringLiteral("全て終了しました"));
}

int BatchRun::failed() const {
    return static_cast<int>(
        std::count_if(results_.begin(), results_.end(), [](const ExtractResult &r) { return r.code != 0; }));
}

} // namespace pelimoor
