// The progress callback of a library (ArchiverProgressCallback) and the
// counters of the extraction call in flight.
//
// The registration is per library, as the busy flag is. The extraction call
// (library_exports.h) starts each call's counters; readers that know how many
// bytes their entries hold announce it with expectTotal(); the writer reports every
// chunk with reportChunk() and gives the entry up when the caller asked to
// stop. Once asked, the stop holds for the rest of the call, so parallel
// workers stop at their next chunk too.
#pragma once

#include "archivers/include/archiver_api.h"

#include <cstdint>
#include <string>

namespace archcore {

int32_t setProgressCallback(ArchiverProgressCallback callback, void *context);

// Starts the counters of a new extraction call (done and total 0, no stop).
void beginProgress();

// The bytes the archive's entries hold in all, when the reader knows them.
void expectTotal(uint64_t total);

// Reports that entryName is being written and bytes more of it arrived
// (0 before its first chunk). True when the caller asked to stop.
bool reportChunk(uint64_t bytes, const std::string &entryName);

// Whether the caller asked this call to stop (without a new report).
bool stopRequested();

} // namespace archcore

// The sixth export of a library: UnZipSetProgress and its kin.
#define ARCHCORE_EXPORT_PROGRESS(ProgressName)                                                               \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL ProgressName(ArchiverProgressCallback callback,         \
                                                                  void *context) {                           \
        return archcore::setProgressCallback(callback, context);                                             \
    }
