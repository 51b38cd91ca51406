// Runs the raw archiver-library calls of a batch run on one worker thread
// while the calling (interface) thread keeps handling its events: painting,
// resizing, the cancel button, a close request. The worker has a single
// thread, so two library calls never run at once.
#pragma once

#include "engine/extract_host.h"

#include <QThreadPool>

namespace pelimoor {

class LibraryWorker {
public:
    LibraryWorker();
    ~LibraryWorker();
    LibraryWorker(const LibraryWorker &) = delete;
    LibraryWorker &operator=(const LibraryWorker &) = delete;

    // Runs the call on the worker and returns its value. Until then the
    // calling thread runs a local event loop.
    std::optional<int32_t> run(const LibraryCall &call);
    // The runner to put into ExtractHost::runLibraryCall.
    LibraryCallRunner runner();
    // True while a call runs on the worker.
    bool busy() const { return busy_; }

private:
    QThreadPool pool_;
    bool busy_ = false;
};

// The one worker of the process.
LibraryWorker &libraryWorker();

} // namespace pelimoor
