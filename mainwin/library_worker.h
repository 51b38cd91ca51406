// Runs the raw archiver-library calls of a batch run on one worker thread
// while the calling (interface) thread keeps handling its events: painting,
// resizing, the cancel button, a close request. There is one worker thread,
// and a call waits for the one before it, so two library calls never run at
// once.
#pragma once

#include "engine/extract_host.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QEventLoop;

namespace pelimoor {

class LibraryWorker {
  public:
    LibraryWorker() = default;
    ~LibraryWorker();
    LibraryWorker(const LibraryWorker &) = delete;
    LibraryWorker &operator=(const LibraryWorker &) = delete;

    // Runs the call on the worker and returns its value. A call that is not
    // done within a couple of milliseconds is waited for in a local event
    // loop, so the calling thread goes on painting and taking input.
    std::optional<int32_t> run(const LibraryCall &call);
    // The runner to put into ExtractHost::runLibraryCall.
    LibraryCallRunner runner();
    // True while a call runs on the worker. A call made meanwhile (from the
    // event loop of the waiting one) is refused as a call that cannot be made.
    bool busy() const { return busy_; }

  private:
    void serve();

    // job_, done_ and stop_ are written under mutex_ and read either under it
    // or, while spinning, without it.
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable jobDone_;
    std::thread thread_;
    std::atomic<const LibraryCall *> job_ = nullptr;
    std::optional<int32_t> result_;
    std::atomic<bool> done_ = false;
    std::atomic<bool> stop_ = false;
    QEventLoop *waiting_ = nullptr; // the caller's loop while it waits in one
    bool busy_ = false;
};

// The one worker of the process.
LibraryWorker &libraryWorker();

} // namespace pelimoor
