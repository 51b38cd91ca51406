#include "mainwin/library_worker.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimoor {

LibraryWorker::LibraryWorker()
{
    pool_.setMaxThreadCount(1);
    // Keep the thread between archives: a batch makes one call after another.
    pool_.setExpiryTimeout(-1);
}

LibraryWorker::~LibraryWorker()
{
    pool_.waitForDone();
}

std::optional<int32_t> LibraryWorker::run(const LibraryCall &call)
{
    busy_ = true;
    QFuture<std::optional<int32_t>> future = QtConcurrent::run(&pool_, call);
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<std::optional<int32_t>> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    busy_ = false;
    return future.result();
}

LibraryCallRunner LibraryWorker::runner()
{
    return [this](const LibraryCall &call) { return run(call); };
}

LibraryWorker &libraryWorker()
{
    static LibraryWorker worker;
    return worker;
}

} // namespace pelimoor
