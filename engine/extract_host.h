// What Archive_Extract and the batch loop need from their caller.
//
// The log lines and the busy message box are always written on the caller's
// thread. Only the raw library calls (check and extraction) go through
// runLibraryCall, so that a window can run them on a worker thread and keep
// painting meanwhile: the function must run `call` once, wait for it, and
// return its value. Left empty, the call runs directly.
#pragma once

#include "engine/archiver_library.h"
#include "engine/extract_progress.h"
#include "engine/log_sink.h"
#include "engine/message_box.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pelimoor {

using LibraryCall = std::function<std::optional<int32_t>()>;
using LibraryCallRunner = std::function<std::optional<int32_t>(const LibraryCall &call)>;

struct ExtractHost {
    LogSink &log;
    MessageBoxHost &messageBox;
    ArchiverLibraries &libraries = archiverLibraries();
    LibraryCallRunner runLibraryCall = {};
    // When set, each extraction call reports into it and stops at its next
    // chunk once progress->requestStop() was called.
    ExtractProgress *progress = nullptr;

    std::optional<int32_t> run(const LibraryCall &call) const {
        return runLibraryCall ? runLibraryCall(call) : call();
    }
};

} // namespace pelimoor
