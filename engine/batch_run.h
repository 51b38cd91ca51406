// One batch run over a queue of archives, shared by the main window and the
// command-line program. The run owns its one stop token: the stop button,
// Escape, the close box and SIGINT/SIGTERM set it (requestStop), the loop
// reads it between archives and the library's progress callback at every
// chunk of the archive in flight. It collects each archive's result.
//
// run() goes over the archives in order; for each archive i:
//   hooks.beforeArchive(i)          scroll/repaint the queue
//   hooks.processPendingEvents()    a stop click is handled here
//   stop requested?                 then hooks.showFreeSpace() and stop
//   Archive_Extract(archive i, outDir, mode), its result collected
//   hooks.afterArchive(i, result)   0: deselect the entry
//   result -1: the stop token is set, hooks.showFreeSpace(), stop
//   hooks.showFreeSpace(); hooks.refreshOutputFolder()
// At the end "中断しました" (stop requested) or "全て終了しました" goes to the log.
// Removing the extracted entries from a queue is the caller's.
#pragma once

#include "engine/archive_extract.h"
#include "engine/extract_host.h"
#include "engine/extract_progress.h"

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
    virtual void afterArchive(int /*index*/, const ExtractResult & /*result*/) {}
    virtual void showFreeSpace() {}
    virtual void refreshOutputFolder() {}
};

class BatchRun {
  public:
    BatchRun() = default;
    BatchRun(const BatchRun &) = delete;
    BatchRun &operator=(const BatchRun &) = delete;

    // Runs the archives once; host.batch is this run. outDir gets a trailing
    // separator when it lacks one.
    void run(const QStringList &archives, const QString &outDir, int16_t mode, const ExtractHost &host,
             BatchHooks &hooks);

    // Asks the run to stop: the archive in flight at its next chunk, the run
    // before the next archive. An atomic store: a signal handler may call it.
    void requestStop() noexcept { stop_.request(); }
    // True once a stop was asked for, or an archive's result -1 stopped the run.
    bool stopRequested() const noexcept { return stop_.requested(); }

    // How far the library call in flight has come.
    ExtractProgress &progress() { return progress_; }
    const ExtractProgress &progress() const { return progress_; }

    // One result per archive handed to Archive_Extract, in queue order.
    const QList<ExtractResult> &results() const { return results_; }
    int failed() const;

  private:
    StopToken stop_;
    ExtractProgress progress_{stop_};
    QList<ExtractResult> results_;
};

} // namespace pelimoor
