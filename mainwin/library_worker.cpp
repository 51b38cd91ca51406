#include "mainwin/library_worker.h"

#include <QEventLoop>
#include <chrono>

namespace pelimoor {

namespace {

// Below a frame: a call that ends within this time is waited for without
// running the event loop, which costs more than a small archive's extraction.
constexpr std::chrono::microseconds kQuickWait{2000};
// How long the worker keeps looking for the next call before it sleeps. The
// calls of a batch run come a few microseconds apart (the check, then the
// extraction, then the next archive), and a sleeping thread takes longer to
// wake than such a call takes to run.
constexpr std::chrono::microseconds kNextCallWait{1000};

// Watches `ready` for up to `limit` without sleeping, giving the processor
// away on every turn so that the thread watched for can run even on a single
// core. Returns whether it became true. Handing a call over this way costs
// well under a microsecond; a wait on a condition variable costs a thread
// wake-up, tens of microseconds, at each side of every call.
template <typename Ready> bool watchFor(std::chrono::microseconds limit, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
}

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
    for (;;) {
        watchFor(kNextCallWait, [this] { return stop_.load() || job_.load() != nullptr; });
        std::unique_lock lock(mutex_);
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
        lock.unlock();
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
    lock.unlock();
    jobReady_.notify_one();
    const bool quick = watchFor(kQuickWait, [this] { return done_.load(); });
    lock.lock();
    if (!quick && !done_) {
        QEventLoop loop;
        waiting_ = &loop;
        lock.unlock();
        loop.exec();
        lock.lock();
        // The loop can also end because the application quits: wait plainly then.
        jobDone_.wait(lock, [this] { return done_.load(); });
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
