/*
 * Keeps one static set of counters and a stop flag that all reporting threads share. The
 * registered callback waits behind a mutex until beginProgress() copies it into atomics, so one
 * registered during a call takes effect at the next beginProgress(). reportChunk() adds to the
 * byte count, passes the totals to the callback and latches its wish to stop, which
 * stopRequested() reads.
 */
#include "archivers/core/progress.h"

#include <atomic>
#include <mutex>

namespace archcore {
namespace {

struct Registration {
    ArchiverProgressCallback callback = nullptr;
    void *context = nullptr;
};

struct CallProgress {
    std::mutex mutex; // guards registered
    Registration registered;
    // The registration as the current call took it at its start.
    std::atomic<ArchiverProgressCallback> callback{nullptr};
    std::atomic<void *> context{nullptr};
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> stop{false};
};

CallProgress &state() {
    static CallProgress progress;
    return progress;
}

} // namespace

int32_t setProgressCallback(ArchiverProgressCallback callback, void *context) {
    CallProgress &p = state();
    std::lock_guard lock(p.mutex);
    p.registered = {callback, context};
    return 1;
}

void beginProgress() {
    CallProgress &p = state();
    Registration r;
    {
        std::lock_guard lock(p.mutex);
        r = p.registered;
    }
    p.done.store(0, std::memory_order_relaxed);
    p.total.store(0, std::memory_order_relaxed);
    p.stop.store(false, std::memory_order_relaxed);
    p.context.store(r.context, std::memory_order_relaxed);
    // Stored last with release: a thread whose acquire load in reportChunk() sees this callback
    // also sees the context stored above.
    p.callback.store(r.callback, std::memory_order_release);
}

void expectTotal(uint64_t total) {
    state().total.store(total, std::memory_order_relaxed);
}

bool reportChunk(uint64_t bytes, const std::string &entryName) {
    CallProgress &p = state();
    const uint64_t done = p.done.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (p.stop.load(std::memory_order_relaxed))
        return true;
    const ArchiverProgressCallback callback = p.callback.load(std::memory_order_acquire);
    if (!callback)
        return false;
    // Zero means go on; a nonzero answer sets stop, and reports that see it return true without
    // calling back.
    if (callback(p.context.load(std::memory_order_relaxed), done, p.total.load(std::memory_order_relaxed),
                 entryName.c_str()) == 0)
        return false;
    p.stop.store(true, std::memory_order_relaxed);
    return true;
}

bool stopRequested() {
    return state().stop.load(std::memory_order_relaxed);
}

} // namespace archcore
