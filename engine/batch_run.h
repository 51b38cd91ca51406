// The batch loop over a queue of archives, shared by the main window and the
// command-line program. For each archive i in order:
//   hooks.beforeArchive(i)          scroll/repaint the queue
//   hooks.processPendingEvents()    a cancel click is handled here
//   hooks.cancelRequested()?        then hooks.showFreeSpace() and stop
//   Archive_Extract(archive i, outDir, mode)
//   hooks.afterArchive(i, result)   0: deselect the entry
//   result -1: hooks.showFreeSpace(), the run counts as cancelled, stop
//   hooks.showFreeSpace(); hooks.refreshOutputFolder()
// At the end "中断しました" (cancelled or stopped) or "全て終了しました" goes to the log.
// Removing the extracted entries from a queue is the caller's (result.succeeded).
#pragma once

#include "engine/extract_host.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace pelimoor {

class BatchHooks {
  public:
    virtual ~BatchHooks() = default;
    virtual void beforeArchive(int /*index*/) {}
    virtual void processPendingEvents() {}
    virtual bool cancelRequested() { return false; }
    virtual void afterArchive(int /*index*/, int16_t /*result*/) {}
    virtual void showFreeSpace() {}
    virtual void refreshOutputFolder() {}
};

struct BatchResult {
    QList<bool> succeeded;            // one per archive: extracted (result 0)
    int tried = 0;                    // archives handed to Archive_Extract
    int failed = 0;                   // tried and not extracted
    bool cancelled = false;           // a cancel request or a result -1 stopped the run
    bool stoppedByExtraction = false; // the stop came from a result -1
};

// outDir gets a trailing separator when it lacks one.
BatchResult runBatch(const QStringList &archives, const QString &outDir, int16_t mode,
                     const ExtractHost &host, BatchHooks &hooks);

} // namespace pelimoor
