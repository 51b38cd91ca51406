// What Archive_Extract and the batch loop need from their caller.
//
// The log lines and the busy message box are always written on the caller's
// thread. Only the raw library calls (check and extraction) go through
// runLibraryCall, so that a window can run them on a worker thread and keep
// painting meanwhile: the function must run `call` once, wait for it, and
// return its value. Left empty, the call runs directly.
#pragma once

#include "engine/archiver_library.h"
#include "engine/log_sink.h"
#include "engine/message_box.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace pelimoor {

class BatchRun;
class PassphraseSource;

using LibraryCall = std::function<std::optional<int32_t>()>;
using LibraryCallRunner = std::function<std::optional<int32_t>(const LibraryCall &call)>;

struct ExtractHost {
    LogSink &log;
    MessageBoxHost &messageBox;
    ArchiverLibraries &libraries = archiverLibraries();
    LibraryCallRunner runLibraryCall = {};
    // The run this archive belongs to, when there is one: each extraction
    // call reports into its progress and stops at its next chunk once the
    // run's stop token is set.
    BatchRun *batch = nullptr;
    // Asked for the passphrases of encrypted entries, when set; without it
    // such entries fail as before.
    PassphraseSource *passphrases = nullptr;

    std::optional<int32_t> run(const LibraryCall &call) const {
        return runLibraryCall ? runLibraryCall(call) : call();
    }
};

} // namespace pelimoor
