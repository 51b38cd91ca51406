#include "mainwin/library_worker.h"

#include <QEventLoop>
#include <chrono>

namespace pelimoor {

namespace {
// Below a frame: a call that ends within this time is waited for without
// running the event loop, which costs more than a small archive's extraction.
constexpr std::chrono::milliseconds kQuickWait{2};
} // namespace

LibraryWorker::~LibraryWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    jobReady_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void LibraryWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        if (stop_)
            return;
        const LibraryCall *job = job_;
        lock.unlock();
        std::optional<int32_t> result = (*job)();
        lock.lock();
        job_ = nullptr;
        result_ = result;
        done_ = true;
        if (waiting_)
            QMetaObject::invokeMethod(waiting_, &QEventLoop::quit, Qt::QueuedConnection);
        jobDone_.notify_one();
    }
}

std::optional<int32_t> LibraryWorker::run(const LibraryCall &call) {
    std::unique_lock lock(mutex_);
    // A call from inside the event loop of a call still running cannot be
    // made: it would run beside the first, or wait for it forever.
    if (busy_)
        return std::nullopt;
    if (!thread_.joinable())
        thread_ = std::thread([this] { serve(); });
    busy_ = true;
    done_ = false;
    job_ = &call;
    jobReady_.notify_one();
    if (!jobDone_.wait_for(lock, kQuickWait, [this] { return done_; })) {
        QEventLoop loop;
        waiting_ = &loop;
        lock.unlock();
        loop.exec();
        lock.lock();
        // The loop can also end because the application quits: wait plainly then.
        jobDone_.wait(lock, [this] { return done_; });
        waiting_ = nullptr;
    }
    busy_ = false;
    return result_;
}

LibraryCallRunner LibraryWorker::runner() {
    return [this](const LibraryCall &call) { return run(call); };
}

LibraryWorker &libraryWorker() {
    static LibraryWorker worker;
    return worker;
}

} // namespace pelimoor
