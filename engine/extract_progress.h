// How far the library call in flight has come, and the run's stop token that
// the library's callback answers with.
//
// The archiver library reports through callback() (registered by
// Archive_Extract when the host carries a BatchRun), from its own threads;
// the interface thread reads snapshot(). StopToken::request() only stores an
// atomic flag, so a signal handler may call it.
#pragma once

#include "archivers/include/archiver_api.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace pelimoor {

// A stop request that is never taken back: set once, read everywhere.
class StopToken {
  public:
    void request() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return stop_.load(std::memory_order_relaxed); }

  private:
    static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");
    std::atomic<bool> stop_{false};
};

class ExtractProgress {
  public:
    struct Snapshot {
        uint64_t done = 0;  // entry bytes written in this call
        uint64_t total = 0; // what the archive's entries hold, 0 when not known
        QString entry;      // the entry being written
    };

    // The callback answers "stop" once stop is requested.
    explicit ExtractProgress(const StopToken &stop) : stop_(stop) {}

    // A new library call: nothing done yet.
    void beginCall();
    Snapshot snapshot() const;

    // The library's progress callback; context is the ExtractProgress.
    static int32_t ARCHIVER_CALL callback(void *context, uint64_t done, uint64_t total,
                                          const char *entryName);

  private:
    const StopToken &stop_;
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    mutable std::mutex nameMutex_;
    std::string entry_;
};

} // namespace pelimoor
